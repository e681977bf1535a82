// The stand-in's customer tickets: a test Ed25519 key made for this stand-in,
// site users, and tickets signed for them the way the maker's ticket service
// issues them.
#include "tools/cloud_standin/cloud_standin.h"

#include "tools/cloud_standin/standin_keys.h"
#include "tools/cloud_standin/standin_replies.h"

#include <QRandomGenerator>

namespace {

using json = nlohmann::json;
using namespace StandinReplies;

// This alphabet has no dot, so the dot that signTicket puts between payload and signature is the
// only one in a ticket.
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

void CloudStandin::installTicketRoutes()
{
    // Each installation makes a new key, so ticketPublicKey has to be read after this, and tickets
    // signed with an earlier key no longer verify.
    m_ticketKey = StandinKeys::newKey();

    m_http->route("POST", QStringLiteral("/brax/customer-ticket"), [this](const HttpRequest &r) {
        const json body = r.json();
        const QString gamenetId = textOf(body, "gamenetId");
        const auto user = m_siteUsers.find(textOf(body, "uid"));
        if (gamenetId.isEmpty())
            return failure(400, json::array({"gamenetId لازم است"}));
        if (user == m_siteUsers.end())
            return failure(404, "کاربری با این شناسه پیدا نشد");
        return HttpResponse::json(201, {{"ticket", utf8(mintTicket(gamenetId, user->second))}});
    });
}

QString CloudStandin::ticketPublicKey() const
{
    return QString::fromLatin1(StandinKeys::publicKey(m_ticketKey).toBase64());
}

// The signature covers the raw payload bytes, not their base64url text, so a verifier must decode
// the first part before checking.
QString CloudStandin::signTicket(const QByteArray &payload) const
{
    return QString::fromLatin1(base64Url(payload) + '.' + base64Url(StandinKeys::sign(m_ticketKey, payload)));
}

QString CloudStandin::mintTicket(const QString &gamenetId, const SiteUser &user, qint64 lifetime)
{
    const qint64 now = m_now();
    // The random 64-bit nonce sets apart two tickets minted for the same user at the same time.
    // Both iat and exp come from m_now, so lifetime must be in that clock's unit.
    json payload{{"v", 2},
                 {"kind", "cust"},
                 {"uid", utf8(user.uid)},
                 {"name", utf8(user.name)},
                 {"gid", utf8(gamenetId)},
                 {"nonce", QByteArray::number(QRandomGenerator::system()->generate64(), 16).toStdString()},
                 {"iat", now},
                 {"exp", now + lifetime}};
    // A user without a phone gets no "phone" key at all, rather than a null.
    if (user.phone)
        payload["phone"] = utf8(*user.phone);
    return signTicket(QByteArray::fromStdString(payload.dump()));
}
