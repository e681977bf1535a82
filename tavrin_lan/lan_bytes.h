#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// Byte helpers of the agent link: hex text, secure random hex, HMAC-SHA256 and
// the per-connection session key.

// Thrown by hexDecode; the message is "hex" for an odd length.
class HexFormatError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// Two lower-case hex digits per byte.
QString hexEncode(const QByteArray &bytes);
// Trims white space, then reads pairs of hex digits (either case); throws
// HexFormatError on an odd length or a pair that is not hexadecimal.
QByteArray hexDecode(const QString &text);
// hexDecode without the exception: nothing where hexDecode would fail.
std::optional<QByteArray> tryHexDecode(const QString &text);

// 2 x count lower-case hex digits of count secure random bytes.
QString randomHex(int count);

// HMAC-SHA256 under key over the UTF-8 bytes of text (32 bytes).
QByteArray hmacSha256(const QByteArray &key, const QString &text);
QByteArray hmacSha256(const QByteArray &key, std::string_view utf8);

// The four ASCII characters that start the session-key text. A protocol
// setting shared with the agent program; the environment variable
// BRAX_LAN_LABEL replaces it when it holds exactly four printable ASCII
// characters (otherwise it is ignored).
inline constexpr char kDefaultSessionKeyLabel[] = "TBX1";
QString sessionKeyLabel();

// HMAC-SHA256 keyed by the agent secret over label|challenge|agentId.
QByteArray deriveSessionKey(const QByteArray &secret, const QString &challenge,
                            const QString &agentId);
