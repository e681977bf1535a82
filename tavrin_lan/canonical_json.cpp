/*
 * Writes JSON values as text in two forms: canonical, with object members sorted by UTF-16 code
 * units at every depth, and compact, with members in their stored order. One recursive writer
 * serves both, so numbers and strings come out the same in either form. Strings are decoded and
 * repaired while they are written, and the same decoder drives the key comparison. The writer only
 * appends to the caller's string.
 */
#include "tavrin_lan/canonical_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Also a legal character in input, so a decoded U+FFFD alone does not prove that the bytes were
// malformed; appendJsonString looks at the length consumed as well.
constexpr char32_t kReplacement = 0xFFFD;

// Reads one code point from UTF-8 (surrogates encoded as three bytes, WTF-8,
// come back as themselves); a byte that starts no valid sequence answers
// U+FFFD and advances by one.
char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char b0 = *p;
    if (b0 < 0x80) {
        ++p;
        return b0;
    }
    // Checks the end before reading, so a sequence cut off by the end of the text is malformed
    // rather than read past.
    auto cont = [&](std::ptrdiff_t i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    // Lead bytes C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
        const char32_t c = (char32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F);
        p += 2;
        return c;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
        const char32_t c = (char32_t(b0 & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        // Refuses overlong forms: E0 80 80 would decode to 0. Surrogates D800 to DFFF pass on
        // purpose, since callers handle them.
        if (c >= 0x800) {
            p += 3;
            return c;
        }
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        const char32_t c = (char32_t(b0 & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12)
            | (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        // Refuses overlong forms below U+10000 and values past the Unicode limit, which lead byte
        // F4 can still reach.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            p += 4;
            return c;
        }
    }
    // Only one byte is skipped, so decoding resumes at the very next one. A truncated E2 82
    // therefore yields two replacements, one for each byte.
    ++p;
    return kReplacement;
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendHexEscape(std::string &out, unsigned unit)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\u";
    out += digits[(unit >> 12) & 0xF];
    out += digits[(unit >> 8) & 0xF];
    out += digits[(unit >> 4) & 0xF];
    out += digits[unit & 0xF];
}

// The UTF-16 code units of one code point.
int utf16Units(char32_t c, std::array<char16_t, 2> &units)
{
    if (c < 0x10000) {
        units[0] = char16_t(c);
        return 1;
    }
    // For U+1F600 the remainder is F600; its top ten bits give D83D and its low ten bits give
    // DE00.
    c -= 0x10000;
    units[0] = char16_t(0xD800 + (c >> 10));
    units[1] = char16_t(0xDC00 + (c & 0x3FF));
    return 2;
}

// Orders two UTF-8 keys by their UTF-16 code units.
bool utf16Less(const std::string &a, const std::string &b)
{
    // Byte order equals code point order, which differs from UTF-16 order only
    // where a supplementary character meets one of U+E000..U+FFFF.
    const auto *pa = reinterpret_cast<const unsigned char *>(a.data());
    const auto *pb = reinterpret_cast<const unsigned char *>(b.data());
    const auto *ea = pa + a.size();
    const auto *eb = pb + b.size();
    while (pa < ea && pb < eb) {
        // Two ASCII bytes compare directly, as each is its own single UTF-16 unit; any other
        // pairing is decoded in full.
        if (*pa < 0x80 && *pb < 0x80) {
            if (*pa != *pb)
                return *pa < *pb;
            ++pa;
            ++pb;
            continue;
        }
        const char32_t ca = nextCodePoint(pa, ea);
        const char32_t cb = nextCodePoint(pb, eb);
        if (ca == cb)
            continue;
        std::array<char16_t, 2> ua{}, ub{};
        const int na = utf16Units(ca, ua);
        const int nb = utf16Units(cb, ub);
        // The first differing character decides. U+1F600 starts with unit D83D and so sorts before
        // U+FF61, the reverse of code point order.
        return std::lexicographical_compare(ua.begin(), ua.begin() + na, ub.begin(), ub.begin() + nb);
    }
    // One key ran out without a difference, so a is less only when it is a proper prefix of b;
    // equal keys give false, as std::sort requires.
    return pa == ea && pb != eb;
}

// Appends one value and everything nested in it to the referenced string, which must outlive the
// writer. The sorted flag holds for the whole walk, so inner objects follow the same order rule as
// the outermost one.
class Writer
{
public:
    Writer(std::string &out, bool sorted) : m_out(out), m_sorted(sorted) {}

    void write(const Json &v)
    {
        switch (v.type()) {
        case Json::value_t::null:
            m_out += "null";
            break;
        case Json::value_t::boolean:
            m_out += v.get_ref<const Json::boolean_t &>() ? "true" : "false";
            break;
        case Json::value_t::number_integer:
            appendInteger(v.get_ref<const Json::number_integer_t &>());
            break;
        case Json::value_t::number_unsigned:
            appendInteger(v.get_ref<const Json::number_unsigned_t &>());
            break;
        case Json::value_t::number_float:
            appendJsonDouble(m_out, v.get_ref<const Json::number_float_t &>());
            break;
        case Json::value_t::string:
            appendJsonString(m_out, v.get_ref<const Json::string_t &>());
            break;
        case Json::value_t::array:
            writeArray(v);
            break;
        case Json::value_t::object:
            writeObject(v);
            break;
        // Neither kind has a JSON text form, so null stands in and the output stays parseable.
        case Json::value_t::binary:
        case Json::value_t::discarded:
            m_out += "null";
            break;
        }
    }

private:
    template<typename T>
    void appendInteger(T n)
    {
        // The longest 64-bit integer takes 20 characters, sign included. to_chars writes no
        // terminator, so the returned pointer marks the end.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        m_out.append(buf, r.ptr);
    }

    void writeArray(const Json &v)
    {
        m_out += '[';
        bool first = true;
        for (const Json &item : v) {
            if (!first)
                m_out += ',';
            first = false;
            write(item);
        }
        m_out += ']';
    }

    void writeObject(const Json &v)
    {
        const auto &obj = v.get_ref<const Json::object_t &>();
        m_out += '{';
        if (!m_sorted) {
            bool first = true;
            for (const auto &[key, value] : obj) {
                if (!first)
                    m_out += ',';
                first = false;
                appendJsonString(m_out, key);
                m_out += ':';
                write(value);
            }
        } else {
            using Member = const std::pair<const std::string, Json> *;
            // Pointers are sorted instead of the members, which leaves the const value untouched
            // and copies no subtree. They stay valid because the object is not changed during the
            // walk.
            std::vector<Member> members;
            members.reserve(obj.size());
            for (const auto &member : obj)
                members.push_back(&member);
            std::sort(members.begin(), members.end(),
                      [](Member x, Member y) { return utf16Less(x->first, y->first); });
            bool first = true;
            for (Member m : members) {
                if (!first)
                    m_out += ',';
                first = false;
                appendJsonString(m_out, m->first);
                m_out += ':';
                write(m->second);
            }
        }
        m_out += '}';
    }

    std::string &m_out;
    bool m_sorted;
};

} // namespace

// Appends a quoted JSON string. Valid non-ASCII characters are copied as UTF-8, not escaped;
// escapes are kept for the quote, the backslash, control characters below 0x20 and lone
// surrogates.
void appendJsonString(std::string &out, std::string_view utf8)
{
    out += '"';
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        // Copy the run of characters that need nothing.
        const auto *run = p;
        while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
            ++p;
        out.append(reinterpret_cast<const char *>(run), size_t(p - run));
        if (p >= end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            switch (b) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0D: out += "\\r"; break;
            default: appendHexEscape(out, b); break;
            }
            continue;
        }
        const auto *start = p;
        const char32_t c = nextCodePoint(p, end);
        // Joins a pair that was encoded as two three-byte sequences: ED A0 BD ED B8 80 decodes to
        // D83D and DE00 and is written as the four bytes of U+1F600.
        if (isHighSurrogate(c)) {
            // A high surrogate followed by a low one is one character.
            const auto *q = p;
            if (q < end) {
                const char32_t next = nextCodePoint(q, end);
                if (isLowSurrogate(next)) {
                    appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
                    p = q;
                    continue;
                }
            }
            // A lone surrogate has no valid UTF-8 form, so it is escaped. Only q moved during the
            // look ahead, so the character after it is handled in the next round.
            appendHexEscape(out, unsigned(c));
        } else if (isLowSurrogate(c)) {
            appendHexEscape(out, unsigned(c));
        } else if (c == kReplacement && !(p - start == 3 && start[0] == 0xEF)) {
            // Reached for a malformed byte, which p passed in a single step. A genuine U+FFFD
            // spans three bytes from EF and is copied below.
            appendUtf8(out, kReplacement);
        } else {
            out.append(reinterpret_cast<const char *>(start), size_t(p - start));
        }
    }
    out += '"';
}

// Appends a double with the fewest digits that read back to the same value. Whole numbers keep a
// ".0", so 5.0 stays distinct from the integer 5, and JSON's lack of infinities and NaN is met
// with null.
void appendJsonDouble(std::string &out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) {
        // Negative zero also equals 0, so the sign bit has to be asked for separately.
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // Shortest round-trip digits in scientific form: [-]d[.ddd]e(+|-)xx.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char *p = buf;
    const char *end = r.ptr;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    // Shortest round-trip output needs at most 17 digits, so 24 leave room.
    char digits[24];
    int k = 0;
    while (p < end && *p != 'e') {
        if (*p != '.')
            digits[k++] = *p;
        ++p;
    }
    int exponent = 0;
    if (p < end) {
        ++p; // 'e'
        const bool negative = *p == '-';
        // from_chars accepts no plus sign, so the sign is stepped over and applied afterwards.
        if (*p == '-' || *p == '+')
            ++p;
        std::from_chars(p, end, exponent);
        if (negative)
            exponent = -exponent;
    }
    // value = 0.d1d2...dk x 10^n
    const int n = exponent + 1;
    // Whole numbers are padded with zeros: 1500 has digits 15 and n = 4, giving 1500.0.
    if (k <= n && n <= 21) {
        out.append(digits, size_t(k));
        out.append(size_t(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        // Here k is greater than n, since the branch above took the rest, so at least one digit
        // follows the point.
        out.append(digits, size_t(n));
        out += '.';
        out.append(digits + n, size_t(k - n));
    } else if (-6 < n && n <= 0) {
        // 0.000001 has n = -5, giving five zeros and then the 1; 1e-7 has n = -6 and falls to the
        // exponent form.
        out += "0.";
        out.append(size_t(-n), '0');
        out.append(digits, size_t(k));
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits + 1, size_t(k - 1));
        }
        out += 'e';
        // The exponent is written without padding, so 1e-07 becomes 1e-7. On the large side this
        // form starts at 1e+21, where n is 22.
        out += n - 1 >= 0 ? '+' : '-';
        char eb[8];
        const auto er = std::to_chars(eb, eb + sizeof eb, n - 1 >= 0 ? n - 1 : 1 - n);
        out.append(eb, er.ptr);
    }
}

// Member order in the value does not affect the result, so two objects built in different orders
// give the same text.
void appendCanonicalJson(std::string &out, const nlohmann::ordered_json &value)
{
    Writer(out, true).write(value);
}

void appendCompactJson(std::string &out, const nlohmann::ordered_json &value)
{
    Writer(out, false).write(value);
}

std::string canonicalJson(const nlohmann::ordered_json &value)
{
    std::string out;
    appendCanonicalJson(out, value);
    return out;
}

std::string compactJson(const nlohmann::ordered_json &value)
{
    std::string out;
    appendCompactJson(out, value);
    return out;
}
