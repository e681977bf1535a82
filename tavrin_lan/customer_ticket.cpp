/*
 * Turns a signed customer ticket into its data, or into nothing if a check fails. A ticket is two
 * base64url parts joined by a dot: a JSON payload and an Ed25519 signature over the decoded
 * payload bytes. The signature is verified before the JSON is parsed, then come the fields, the
 * gamenet and the times. The key readers return an empty array for an unusable key, and verify
 * refuses every ticket under such a key.
 */
#include "tavrin_lan/customer_ticket.h"

#include "base/crypto.h"
#include "tavrin_lan/json_read.h"

#include <QList>

namespace {

using Json = nlohmann::ordered_json;

std::optional<QByteArray> base64Url(const QByteArray &part)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Seconds held to a range in which their milliseconds cannot overflow.
qint64 clampSeconds(qint64 s)
{
    // The limit in milliseconds is 10^18, below the qint64 maximum of about 9.2 * 10^18, which
    // leaves room for the skew added by the callers.
    constexpr qint64 limit = 1000000000000000; // far beyond any real time
    return std::clamp(s, -limit, limit);
}

} // namespace

std::optional<CustomerTicketData> CustomerTicketData::verify(const QString &ticket, const QString &gamenetId,
                                                             qint64 nowMs, const QByteArray &publicKey) noexcept
{
    // The method is noexcept, so an exception leaving it would end the program.
    try {
        if (publicKey.size() != 32)
            return std::nullopt;
        const QList<QByteArray> parts = ticket.toUtf8().split('.');
        if (parts.size() != 2)
            return std::nullopt;
        const auto payload = base64Url(parts[0]);
        const auto signature = base64Url(parts[1]);
        if (!payload || !signature)
            return std::nullopt;
        if (!Crypto::ed25519Verify(publicKey, *payload, *signature))
            return std::nullopt;

        const Json j = Json::parse(payload->begin(), payload->end(), nullptr, false);
        if (!j.is_object())
            return std::nullopt;
        using namespace JsonRead;
        const auto v = integer(member(j, "v"));
        const auto kind = text(member(j, "kind"));
        const auto uid = text(member(j, "uid"));
        const auto name = text(member(j, "name"));
        const auto gid = text(member(j, "gid"));
        const auto nonce = text(member(j, "nonce"));
        const auto iat = integer(member(j, "iat"));
        const auto exp = integer(member(j, "exp"));
        if (v != 2 || kind != QStringLiteral("cust") || !uid || !name || !gid || !nonce || !iat || !exp)
            return std::nullopt;
        std::optional<QString> phone;
        // The phone may be absent, but one that is present and not readable as text refuses the
        // ticket.
        if (const Json *p = member(j, "phone")) {
            phone = text(p);
            if (!phone)
                return std::nullopt;
        }
        if (*gid != gamenetId)
            return std::nullopt;
        // The skew widens both ends. If it were 60, a ticket with iat 1000 and exp 2000 would hold
        // from 940000 ms up to, but not including, 2060000 ms.
        if (nowMs >= (clampSeconds(*exp) + kSkewSeconds) * 1000)
            return std::nullopt;
        if (clampSeconds(*iat) * 1000 > nowMs + kSkewSeconds * 1000)
            return std::nullopt;
        return CustomerTicketData{ticket, *uid, *name, phone, *nonce, *exp};
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray readTicketPublicKey(const QByteArray &base64)
{
    if (base64.size() != 44)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // A 32-byte key takes 44 characters with one "=" of padding, but 44 characters can also decode
    // to 31 or 33 bytes, so the length alone is not enough.
    if (!decoded || decoded.decoded.size() != 32)
        return {};
    return *decoded;
}

QByteArray ticketPublicKeyFromEnvironment()
{
    return readTicketPublicKey(qgetenv("BRAX_TICKET_PUBLIC_KEY").trimmed());
}
