#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The JSON text forms of the agent link. Both writers never throw and write no
// white space. Numbers: integers in decimal; floating-point values in the
// shortest form that reads back to the same value, an integral value keeping
// ".0", exponent notation from 1e21 up and below 1e-6 ("1e+21", "1e-7"); a
// non-finite value, which JSON cannot carry, as null. Strings: the quotation
// mark and the backslash escaped, \b \t \n \f \r, other control characters as
// \u00xx, an unpaired surrogate (WTF-8 bytes) as \udxxx, every other character
// unchanged; bytes that are not UTF-8 become U+FFFD.

// Members of every object sorted by the UTF-16 code units of their keys: the
// text that frame signatures cover. UTF-8.
std::string canonicalJson(const nlohmann::ordered_json &value);

// The same forms with members in their stored order: the wire text. UTF-8.
std::string compactJson(const nlohmann::ordered_json &value);

// Appending variants, for writers that build a larger text.
void appendCanonicalJson(std::string &out, const nlohmann::ordered_json &value);
void appendCompactJson(std::string &out, const nlohmann::ordered_json &value);
void appendJsonString(std::string &out, std::string_view utf8);
void appendJsonDouble(std::string &out, double value);
