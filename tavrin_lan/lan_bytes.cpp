/*
 * Supplies the hex and HMAC steps that frame signing rests on, with the cryptography itself left
 * to Crypto. Text is hashed as its UTF-8 bytes, so the QString and string_view overloads agree on
 * the same content. The session key is itself an HMAC result, used afterwards as the key for
 * frames.
 */
#include "tavrin_lan/lan_bytes.h"

#include "base/crypto.h"

#include <algorithm>

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString hexEncode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QByteArray hexDecode(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() % 2 != 0)
        throw HexFormatError("hex");
    // The array starts uninitialized; the loop writes each byte, and a bad digit throws before the
    // array can be returned.
    QByteArray out(t.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < t.size(); i += 2) {
        const int hi = hexValue(t[i]);
        const int lo = hexValue(t[i + 1]);
        if (hi < 0 || lo < 0)
            throw HexFormatError("hex digit");
        // For "a7", 10 * 16 + 7 gives 167.
        out[i / 2] = char(hi * 16 + lo);
    }
    return out;
}

std::optional<QByteArray> tryHexDecode(const QString &text)
{
    try {
        return hexDecode(text);
    } catch (const HexFormatError &) {
        return std::nullopt;
    }
}

QString randomHex(int count)
{
    return hexEncode(Crypto::randomBytes(count));
}

QByteArray hmacSha256(const QByteArray &key, const QString &text)
{
    return Crypto::hmacSha256(key, text.toUtf8());
}

QByteArray hmacSha256(const QByteArray &key, std::string_view utf8)
{
    return Crypto::hmacSha256(key, QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

QString sessionKeyLabel()
{
    const QByteArray env = qgetenv("BRAX_LAN_LABEL");
    if (env.size() == 4
        && std::all_of(env.begin(), env.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
        return QString::fromLatin1(env);
    return QString::fromLatin1(kDefaultSessionKeyLabel);
}

// The order and the "|" separators are part of the key: the agent has to join the same label,
// challenge and id, or no signature matches.
QByteArray deriveSessionKey(const QByteArray &secret, const QString &challenge,
                            const QString &agentId)
{
    return hmacSha256(secret, sessionKeyLabel() + u'|' + challenge + u'|' + agentId);
}
