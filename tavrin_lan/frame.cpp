/*
 * Turns agent-link messages into Frame values and back, and signs and checks them. Incoming text
 * passes a size and depth scan, then the JSON parser, then a type check of the members it needs.
 * decode leaves the signature unjudged, so a decoded frame counts as authentic only after verify
 * has returned true under the session key. sign and verify both hash the text from signingBytes,
 * which holds the payload in canonical form, while encode writes the payload compactly for the
 * wire.
 */
#include "tavrin_lan/frame.h"

#include "tavrin_lan/canonical_json.h"
#include "tavrin_lan/lan_bytes.h"

#include <charconv>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

QString qstr(const Json &v)
{
    const auto &s = v.get_ref<const Json::string_t &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Reads an optional text member: absent or null is nothing; text is kept;
// any other type makes the frame unreadable.
bool optionalText(const Json &obj, const char *key, std::optional<QString> &out)
{
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
        out.reset();
        return true;
    }
    if (!it->is_string())
        return false;
    out = qstr(*it);
    return true;
}

void appendText(std::string &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    appendJsonString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace

// One pass without allocation, run before the parser so that a deeply nested text never reaches
// it. Quotes and backslashes are tracked because brackets inside a string are plain text:
// {"y":"[[["} reaches depth 1, not 4. Depth 32 passes and 33 fails. Unbalanced brackets are not
// judged here; the parser refuses them.
bool Frame::withinLimits(std::string_view utf8) noexcept
{
    if (utf8.size() > size_t(kMaxMessageBytes))
        return false;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth)
                return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

std::optional<Frame> Frame::decode(const QString &message) noexcept
{
    try {
        const QByteArray utf8 = message.toUtf8();
        return decode(std::string_view(utf8.constData(), size_t(utf8.size())));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Frame> Frame::decode(std::string_view utf8) noexcept
{
    try {
        if (!withinLimits(utf8))
            return std::nullopt;
        // With exceptions turned off, a syntax error gives a discarded value. That is not an
        // object either, so the next test covers both cases.
        const Json j = Json::parse(utf8.begin(), utf8.end(), nullptr, false);
        if (!j.is_object())
            return std::nullopt;

        Frame frame;
        const auto f = j.find("f");
        if (f == j.end() || !f->is_string())
            return std::nullopt;
        const auto &sender = f->get_ref<const Json::string_t &>();
        if (sender != "a" && sender != "h")
            return std::nullopt;
        frame.f = QString::fromLatin1(sender.data(), qsizetype(sender.size()));

        const auto s = j.find("s");
        if (s == j.end())
            return std::nullopt;
        // The unsigned test comes first because is_number_integer is also true for unsigned
        // values, and one above 2^63-1 would turn negative in a qint64. A real such as 1.0 matches
        // neither branch and is refused.
        if (s->is_number_unsigned()) {
            const auto n = s->get<Json::number_unsigned_t>();
            if (n > Json::number_unsigned_t(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            frame.s = qint64(n);
        } else if (s->is_number_integer()) {
            frame.s = s->get<Json::number_integer_t>();
        } else {
            return std::nullopt;
        }

        const auto y = j.find("y");
        if (y == j.end() || !y->is_string())
            return std::nullopt;
        frame.y = qstr(*y);

        if (!optionalText(j, "r", frame.r))
            return std::nullopt;

        // A missing or non-object payload does not fail the frame; d keeps its default, the empty
        // object.
        const auto d = j.find("d");
        if (d != j.end() && d->is_object())
            frame.d = *d;

        if (!optionalText(j, "a", frame.a))
            return std::nullopt;

        std::optional<QString> g;
        if (!optionalText(j, "g", g))
            return std::nullopt;
        // An absent signature becomes "", which verify answers with false.
        frame.g = g.value_or(QString());
        return frame;
    } catch (...) {
        return std::nullopt;
    }
}

std::string Frame::encode() const
{
    std::string out;
    out.reserve(128);
    out += '{';
    if (a) {
        out += "\"a\":";
        appendText(out, *a);
        out += ',';
    }
    out += "\"f\":";
    appendText(out, f);
    out += ",\"s\":";
    char buf[24];
    // The longest qint64 has 20 characters with its sign, so the buffer always suffices and the
    // result's error code needs no check.
    const auto n = std::to_chars(buf, buf + sizeof buf, s);
    out.append(buf, n.ptr);
    out += ",\"y\":";
    appendText(out, y);
    if (r) {
        out += ",\"r\":";
        appendText(out, *r);
    }
    out += ",\"d\":";
    if (d.is_object())
        appendCompactJson(out, d);
    else
        out += "{}";
    out += ",\"g\":";
    appendText(out, g);
    out += '}';
    return out;
}

QString Frame::encodeText() const
{
    const std::string utf8 = encode();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The separators stay even when r is absent: f "h", s 7, y "x" without r gives h|7|x|| and then
// the payload. Both ends must build exactly these bytes, so any change here breaks every signature
// exchanged with the agent.
std::string Frame::signingBytes() const
{
    std::string out;
    out.reserve(96);
    out += f.toStdString();
    out += '|';
    char buf[24];
    const auto n = std::to_chars(buf, buf + sizeof buf, s);
    out.append(buf, n.ptr);
    out += '|';
    out += y.toStdString();
    out += '|';
    if (r)
        out += r->toStdString();
    out += '|';
    if (d.is_object())
        appendCanonicalJson(out, d);
    else
        out += "{}";
    return out;
}

QString Frame::signingText() const
{
    const std::string utf8 = signingBytes();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// g is not part of the signed text, so signing an already signed frame again with the same key
// gives the same result.
Frame Frame::sign(const QByteArray &key) const
{
    Frame signed_ = *this;
    signed_.g = hexEncode(hmacSha256(key, signingBytes()));
    return signed_;
}

bool Frame::verify(const QByteArray &key) const noexcept
{
    try {
        if (g.isEmpty())
            return false;
        const QString expected = hexEncode(hmacSha256(key, signingBytes()));
        if (g.size() != expected.size())
            return false;
        // The length test above keeps e[i] in range. XOR of equal characters is 0, so acc ends at
        // 0 only when every position matches, and the loop has no early exit that would reveal the
        // first difference.
        char16_t acc = 0;
        const QChar *x = g.constData();
        const QChar *e = expected.constData();
        for (qsizetype i = 0; i < g.size(); ++i)
            acc |= char16_t(x[i].unicode() ^ e[i].unicode());
        return acc == 0;
    } catch (...) {
        return false;
    }
}
