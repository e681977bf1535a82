/*
 * Converts UTF-16 to UTF-8 strictly: surrogate pairs are joined into one code point, and a lone
 * surrogate makes the whole result empty. The zero-terminated form measures the text and passes it
 * to the form with a length.
 */
#include "runner/win32_host.h"

namespace win32_host {

namespace {

bool isHigh(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLow(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

std::string utf8FromUtf16(const char16_t *text, std::size_t length)
{
    if (!text || length == 0)
        return {};
    if (length > kMaxUtf16Units) {
        length = kMaxUtf16Units;
        // Reading text[length] stays in bounds, because the given length was larger than the cut.
        if (isHigh(text[length - 1]) && isLow(text[length]))
            --length;
    }
    std::string out;
    // Enough for the worst case: a single unit gives at most three bytes, and a pair of units
    // gives four.
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t u = text[i];
        char32_t cp = u;
        if (isHigh(u)) {
            if (i + 1 >= length || !isLow(text[i + 1]))
                return {};
            // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98
            // 80.
            cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (isLow(u)) {
            return {};
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string utf8FromUtf16(const char16_t *text)
{
    if (!text)
        return {};
    std::size_t n = 0;
    // Stop looking one past the longest text converted: it is cut there anyway.
    while (n <= kMaxUtf16Units && text[n] != 0)
        ++n;
    // An overlong text arrives with n one above the limit, which triggers the cut there.
    return utf8FromUtf16(text, n);
}

} // namespace win32_host
