/*
 * Makes the stored form of the admin login and moves it to and from JSON. Both create forms
 * normalise the user name before hashing, so a login typed as " Admin " gives the same hash as
 * "admin" when salt and password are equal.
 */
#include "tavrin_lan/admin_config.h"

#include "base/crypto.h"
#include "tavrin_lan/json_read.h"
#include "tavrin_lan/lan_bytes.h"

QString normalizeAdminUser(const QString &text)
{
    return text.trimmed().toLower();
}

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt)
{
    return Crypto::pbkdf2Sha256(password, salt, AdminConfig::kIterations, 32);
}

AdminConfig AdminConfig::create(const QString &userName, const QString &password)
{
    return create(userName, password, randomHex(16));
}

AdminConfig AdminConfig::create(const QString &userName, const QString &password,
                                const QString &saltHex)
{
    AdminConfig c;
    c.user = normalizeAdminUser(userName);
    c.salt = saltHex;
    // The user name goes in after normalisation, so c.user must be set first. The same password
    // under another user name hashes differently.
    const QByteArray saltInput = hexDecode(c.salt) + '|' + c.user.toUtf8();
    c.hash = hexEncode(pbkdf2Sha256(password.toUtf8(), saltInput));
    c.iter = kIterations;
    return c;
}

nlohmann::ordered_json AdminConfig::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["user"] = JsonRead::str(user);
    j["salt"] = JsonRead::str(salt);
    j["hash"] = JsonRead::str(hash);
    j["iter"] = iter;
    return j;
}

// The catch-all keeps the noexcept promise: an exception that escaped would end the process, so it
// becomes an empty result instead.
std::optional<AdminConfig> AdminConfig::fromJson(const nlohmann::ordered_json &value) noexcept
{
    try {
        using namespace JsonRead;
        const auto u = text(member(value, "user"));
        const auto s = text(member(value, "salt"));
        const auto h = text(member(value, "hash"));
        const auto i = integer(member(value, "iter"));
        // One missing or wrongly typed member refuses the whole value.
        if (!u || !s || !h || !i)
            return std::nullopt;
        return AdminConfig{*u, *s, *h, *i};
    } catch (...) {
        return std::nullopt;
    }
}
