// The stand-in's customer tickets: a test Ed25519 key made for this stand-in,
// site users, and tickets signed for them the way the maker's ticket service
// issues them.
#include "tools/cloud_standin/cloud_standin.h"

#include "tools/cloud_standin/standin_replies.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {

using json = nlohmann::json;
using namespace StandinReplies;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

KeyPtr privateKey(const QByteArray &seed)
{
    KeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char *>(seed.constData()),
                                            size_t(seed.size())),
               &EVP_PKEY_free);
    if (!key)
        throw std::runtime_error("ed25519 key");
    return key;
}

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

void CloudStandin::installTicketRoutes()
{
    m_ticketKey.resize(32);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_ticketKey.data()), 8);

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
    const KeyPtr key = privateKey(m_ticketKey);
    QByteArray raw(32, '\0');
    size_t size = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()), &size) != 1)
        throw std::runtime_error("ed25519 public key");
    return QString::fromLatin1(raw.toBase64());
}

QString CloudStandin::signTicket(const QByteArray &payload) const
{
    const KeyPtr key = privateKey(m_ticketKey);
    MdPtr ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                          reinterpret_cast<const unsigned char *>(payload.constData()), size_t(payload.size()))
               != 1)
        throw std::runtime_error("ed25519 signature");
    return QString::fromLatin1(base64Url(payload) + '.' + base64Url(signature));
}

QString CloudStandin::mintTicket(const QString &gamenetId, const SiteUser &user, qint64 lifetime)
{
    const qint64 now = m_now();
    json payload{{"v", 2},
                 {"kind", "cust"},
                 {"uid", utf8(user.uid)},
                 {"name", utf8(user.name)},
                 {"gid", utf8(gamenetId)},
                 {"nonce", QByteArray::number(QRandomGenerator::system()->generate64(), 16).toStdString()},
                 {"iat", now},
                 {"exp", now + lifetime}};
    if (user.phone)
        payload["phone"] = utf8(*user.phone);
    return signTicket(QByteArray::fromStdString(payload.dump()));
}
