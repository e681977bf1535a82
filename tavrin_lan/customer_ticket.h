#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A customer's login ticket as the hall accepted it. The ticket is
// base64url(payload) "." base64url(Ed25519 signature of the payload bytes),
// signed by the maker's ticket service; the payload is UTF-8 JSON {"v": 2,
// "kind": "cust", "uid", "name", "gid", "nonce", "iat", "exp", "phone"?}.
struct CustomerTicketData
{
    // How far the site's clock may differ from the hall's.
    static constexpr qint64 kSkewSeconds = 180;

    QString ticket; // the raw text as received
    QString uid;
    QString name;
    std::optional<QString> phone;
    QString nonce;
    qint64 exp = 0; // seconds since the epoch (UTC)

    // Checks the signature with the 32-byte public key, the payload's members,
    // the gamenet and the times at nowMs; nothing on any failure. Never throws.
    static std::optional<CustomerTicketData> verify(const QString &ticket, const QString &gamenetId,
                                                    qint64 nowMs, const QByteArray &publicKey) noexcept;

    bool operator==(const CustomerTicketData &) const = default;
};

// The ticket public key from the environment variable BRAX_TICKET_PUBLIC_KEY
// (44 characters of base64 giving 32 bytes); empty when it is unset or not
// such a key, and then every ticket fails.
QByteArray ticketPublicKeyFromEnvironment();
// 44 characters of base64 as 32 key bytes, or empty.
QByteArray readTicketPublicKey(const QByteArray &base64);
