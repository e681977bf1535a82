#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// One message of the agent link: a JSON object per WebSocket text message,
// signed with HMAC-SHA256 under the connection's session key.
class Frame
{
public:
    // Messages longer than this, or nested deeper, are refused unread.
    static constexpr qsizetype kMaxMessageBytes = 1 << 20;
    static constexpr int kMaxDepth = 32;

    QString f;                     // sender: "a" agent, "h" hall
    qint64 s = 0;                  // sequence number on the connection
    QString y;                     // frame type
    std::optional<QString> r;      // request id
    nlohmann::ordered_json d = nlohmann::ordered_json::object(); // payload
    std::optional<QString> a;      // agent id
    QString g;                     // signature: 64 hex digits, "" when unsigned

    // The wire text: members a, f, s, y, r, d, g, absent ones left out.
    std::string encode() const;
    QString encodeText() const;

    // Reads one received text message; nothing for anything malformed.
    // Never throws.
    static std::optional<Frame> decode(std::string_view utf8) noexcept;
    static std::optional<Frame> decode(const QString &message) noexcept;

    // Whether a text is small and shallow enough to be parsed at all.
    static bool withinLimits(std::string_view utf8) noexcept;

    // f|s|y|r|canonicalJson(d), UTF-8.
    std::string signingBytes() const;
    QString signingText() const;

    // A copy with g set to the hex HMAC-SHA256 of the signing text.
    Frame sign(const QByteArray &key) const;
    // Checks g against key in time independent of where they differ; an
    // empty, shorter, longer or upper-case signature is false. Never throws.
    bool verify(const QByteArray &key) const noexcept;

    bool operator==(const Frame &other) const = default;
};
