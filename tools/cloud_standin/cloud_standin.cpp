#include "tools/cloud_standin/cloud_standin.h"

#include "tools/cloud_standin/standin_replies.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

using json = nlohmann::json;
using namespace StandinReplies;

const QString otpPath = QStringLiteral("/auth/otp/request");

// The URL alphabet without padding, as JWTs use it: 32 bytes give 43 characters. authorize()
// compares signatures in this text form, so issuing and checking must share this encoding.
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The count must be a multiple of four, because the generator fills whole 32-bit words; the calls
// here ask for 8 and 32 bytes.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

bool isMobile(const QString &phone)
{
    // Matches 09 and nine more ASCII digits, so 09120000000 passes, while a number in Persian
    // digits or with a country code does not. The expression is built once and reused.
    static const QRegularExpression mobile(QStringLiteral("^09[0-9]{9}$"));
    return mobile.match(phone).hasMatch();
}

} // namespace

CloudStandin::CloudStandin(QObject *parent)
    : QObject(parent),
      m_http(new HttpStandinServer(this)),
      m_now([] { return QDateTime::currentSecsSinceEpoch(); }),
      m_signingKey(randomBytes(32))
{
    installRoutes();
    installWalletRoutes();
    installWeatherRoutes();
    installAvatarRoutes();
    installTicketRoutes();
    installArtRoutes();
    installFeedRoutes();
    installUpdateRoutes();
}

bool CloudStandin::listen(quint16 port)
{
    return m_http->listen(port);
}

void CloudStandin::setClock(std::function<qint64()> nowSeconds)
{
    // An empty function brings back the system clock, so m_now can be called without a check.
    m_now = nowSeconds ? std::move(nowSeconds) : [] { return QDateTime::currentSecsSinceEpoch(); };
}

void CloudStandin::seedDemo()
{
    Account demo;
    demo.id = QStringLiteral("demo");
    demo.email = QString::fromLatin1(demoEmail);
    demo.phone = QString::fromLatin1(demoPhone);
    demo.password = QString::fromLatin1(demoPassword);
    demo.username = QStringLiteral("demo");
    demo.displayName = QStringLiteral("مدیر نمایشی");
    addAccount(demo);
    // The account has to be added first: addGamenet() drops a gamenet whose account it cannot
    // find.
    addGamenet(demo.id, {{"id", demoGamenetId},
                         {"name", "گیمنت نمایشی"},
                         {"city", "تهران"},
                         {"avatarUrl", nullptr},
                         {"status", "APPROVED"},
                         {"address", "خیابان نمونه، پلاک ۱"},
                         {"lat", 35.7},
                         {"lon", 51.4}});
    // A customer of the site with tokens in the site wallet, for logins at an agent PC.
    addSiteUser(SiteUser{QString::fromLatin1(demoSiteUser), QStringLiteral("مشتری نمایشی"),
                         QStringLiteral("09121111111")});
    setWalletTokens(QString::fromLatin1(demoSiteUser), 2000);
    setGames(demoGames());
    // The settlement dates are worked out from the clock at this moment, so a test clock has to be
    // set before seeding.
    setAccounting(QString::fromLatin1(demoGamenetId), demoAccounting(8));
    setFeed(demoFeedContent(), demoFeedStories(), demoFeedBanners());
}

json CloudStandin::demoAccounting(int settlements) const
{
    json list = json::array();
    for (int i = 0; i < settlements; ++i) {
        // Amounts fall by 90000 with each older entry: 1250000, 1160000, 1070000 and so on. The
        // first is dated six days before now, the second twelve. The product is taken in 64 bits
        // so that a long list does not overflow an int.
        json s = {{"netToman", 1250000 - i * 90000},
                  {"createdAt", QDateTime::fromSecsSinceEpoch(nowSeconds() - qint64(i + 1) * 6 * 86400, Qt::UTC)
                                    .toString(Qt::ISODate)
                                    .toStdString()}};
        // Leaves out the reference at indices 2, 5, 8 and so on; with eight settlements, two have
        // none.
        if (i % 3 != 2)
            s["reference"] = "TRX-" + std::to_string(884120 + i * 17);
        list.push_back(s);
    }
    // The totals are fixed and not summed from the list. They agree among themselves: 10 percent
    // of 18450000 is 1845000, and taking that and the settled 12000000 away leaves 4605000
    // outstanding.
    return {{"walletGrossToman", 18450000},
            {"commissionToman", 1845000},
            {"cashToman", 3200000},
            {"settledToman", 12000000},
            {"outstandingToman", 4605000},
            {"commissionPercent", 10},
            {"settlements", list}};
}

void CloudStandin::addAccount(Account account)
{
    m_accounts.push_back(std::move(account));
}

// The pointer leads into m_accounts, so adding an account may invalidate it; use it at once and do
// not keep it. An unknown id gives null, and of two accounts with one id the first is found.
CloudStandin::Account *CloudStandin::account(const QString &id)
{
    for (auto &a : m_accounts) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

void CloudStandin::addGamenet(const QString &accountId, json gamenet)
{
    if (Account *a = account(accountId))
        a->gamenets.push_back(std::move(gamenet));
}

// The code is returned as long as it is stored, even past its expiry; a successful verification
// removes it.
QString CloudStandin::sentOtp(const QString &phone) const
{
    const auto it = m_otps.find(phone);
    return it == m_otps.end() ? QString() : it->second.code;
}

bool CloudStandin::reservationEnabled(const QString &gamenetId) const
{
    const auto it = m_reservation.find(gamenetId);
    // A gamenet without an entry counts as enabled, so reservations are on until a request turns
    // them off.
    return it == m_reservation.end() || it->second;
}

// Builds a JWT: header and claims are each encoded, joined by a dot and signed with HMAC-SHA256.
// The signature covers the encoded text, which lets authorize() check it without rebuilding the
// JSON. The expiry is taken as given, so a token that has already expired can be made too.
QString CloudStandin::issueAccessToken(const QString &accountId, qint64 exp)
{
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const json claims{{"sub", utf8(accountId)},
                      {"iat", m_now()},
                      {"exp", exp},
                      {"jti", randomBytes(8).toHex().toStdString()}};
    const QByteArray payload = base64Url(QByteArray::fromStdString(claims.dump()));
    const QByteArray signingInput = header + '.' + payload;
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, m_signingKey, QCryptographicHash::Sha256);
    return QString::fromLatin1(signingInput + '.' + base64Url(signature));
}

// Unlike an access token this one carries no data: it is valid only while the map holds it, and it
// has no expiry.
QString CloudStandin::issueRefreshToken(const QString &accountId)
{
    const QString token = QString::fromLatin1(base64Url(randomBytes(32)));
    m_refreshTokens[token] = accountId;
    return token;
}

// Continues from the iterator that erase() returns, since the erased one is no longer usable.
// Access tokens already issued keep working until they expire, because authorize() does not look
// at this map.
void CloudStandin::revokeRefreshTokens(const QString &accountId)
{
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end();) {
        if (it->second == accountId)
            it = m_refreshTokens.erase(it);
        else
            ++it;
    }
}

HttpResponse CloudStandin::tokensFor(const QString &accountId)
{
    // With the default lifetime of 900 s, a pair issued at 1000 has an access token expiring at
    // 1900.
    return HttpResponse::json(201, {{"accessToken", utf8(issueAccessToken(accountId, m_now() + m_accessLifetime))},
                                    {"refreshToken", utf8(issueRefreshToken(accountId))}});
}

// Returns the account id in the token, or an empty string when a check fails. It does not look the
// account up, so a caller that needs its data must handle an id without an account.
QString CloudStandin::authorize(const HttpRequest &request) const
{
    const QByteArray token = request.bearerToken().toLatin1();
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return {};
    // The signature is recomputed over the two parts exactly as received, and the claims are read
    // only once it matches.
    const QByteArray signature = QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_signingKey,
                                                                  QCryptographicHash::Sha256);
    if (base64Url(signature) != parts[2])
        return {};
    const QByteArray payload = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding);
    // With exceptions turned off, bad JSON gives a discarded value, which the object check below
    // refuses.
    const json claims = json::parse(payload.begin(), payload.end(), nullptr, false);
    if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number() || !claims.contains("sub"))
        return {};
    // The expiry second itself is too late: a token with exp 1000 passes at 999 and fails at 1000.
    if (claims["exp"].get<double>() <= double(m_now()))
        return {};
    return QString::fromStdString(claims["sub"].get<std::string>());
}

bool CloudStandin::ownsGamenet(const QString &accountId, const QString &gamenetId) const
{
    for (const auto &a : m_accounts) {
        if (a.id != accountId)
            continue;
        for (const auto &g : a.gamenets) {
            // The type is checked first because value() throws on JSON that is not an object.
            if (g.is_object() && g.value("id", std::string()) == utf8(gamenetId))
                return true;
        }
    }
    return false;
}

// Wraps a handler in the checks that the hall services share. A bad token is answered before
// ownership is looked at, and the handler runs only with a gamenet id that belongs to the caller,
// so it need not check again.
void CloudStandin::hallRoute(const QByteArray &method, const QString &path,
                             std::function<HttpResponse(const HttpRequest &, const QString &gamenetId)> handle)
{
    m_http->route(method, path, [this, handle = std::move(handle)](const HttpRequest &r) {
        const QString id = authorize(r);
        if (id.isEmpty())
            return unauthorized();
        // The query comes first and the body is read only when the query has no id, so if both
        // name a gamenet, the query wins.
        QString gamenetId = r.query.queryItemValue(QStringLiteral("gamenetId"), QUrl::FullyDecoded);
        if (gamenetId.isEmpty())
            gamenetId = textOf(r.json(), "gamenetId");
        if (!ownsGamenet(id, gamenetId))
            return failure(403, "دسترسی به این گیمنت نداری");
        return handle(r, gamenetId);
    });
}

void CloudStandin::installRoutes()
{
    HttpStandinServer &h = *m_http;

    // ---- sign-in ----
    h.route("POST", QStringLiteral("/auth/login"), [this](const HttpRequest &r) {
        const json body = r.json();
        const QString email = textOf(body, "email").trimmed();
        const QString password = textOf(body, "password");
        // Both fields are checked before answering, so a request lacking both gets two messages in
        // one reply.
        json missing = json::array();
        if (email.isEmpty())
            missing.push_back("ایمیل یا شمارهٔ موبایل را وارد کن");
        if (password.isEmpty())
            missing.push_back("رمز عبور را وارد کن");
        if (!missing.empty())
            return failure(400, missing);
        for (const auto &a : m_accounts) {
            // The email field may also hold a phone number. Emails match without regard to case,
            // phones exactly; the address was trimmed above, the password was not.
            const bool same = a.email.compare(email, Qt::CaseInsensitive) == 0 || (!a.phone.isEmpty() && a.phone == email);
            if (same && a.password == password)
                return tokensFor(a.id);
        }
        // An unknown address and a wrong password get the same answer.
        return failure(401, "ایمیل یا رمز عبور اشتباه است");
    });

    h.route("POST", otpPath, [this](const HttpRequest &r) {
        const QString phone = textOf(r.json(), "phone");
        if (!isMobile(phone))
            return failure(400, json::array({"شمارهٔ موبایل معتبر نیست"}));
        // A new request replaces the phone's earlier code and restarts its lifetime. Whether an
        // account has this number is not checked until the code is verified.
        m_otps[phone] = Otp{m_otpCode, m_now() + m_otpLifetime};
        return HttpResponse::json(201, {{"sent", true}});
    });

    h.route("POST", QStringLiteral("/auth/otp/verify"), [this](const HttpRequest &r) {
        const json body = r.json();
        const QString phone = textOf(body, "phone");
        const QString code = textOf(body, "code");
        const auto otp = m_otps.find(phone);
        // A code requested at 1000 with the default 120 s works through 1119 and is refused from
        // 1120. A wrong guess leaves the stored code in place.
        if (otp == m_otps.end() || otp->second.code != code || m_now() >= otp->second.expiresAt)
            return failure(400, "کد واردشده اشتباه است یا منقضی شده");
        // Removed before the account is searched for, so a correct code is used up even when the
        // answer is 404.
        m_otps.erase(otp);
        for (const auto &a : m_accounts) {
            if (a.phone == phone)
                return tokensFor(a.id);
        }
        return failure(404, "حسابی با این شماره پیدا نشد");
    });

    h.route("POST", QStringLiteral("/auth/refresh"), [this](const HttpRequest &r) {
        const QString token = textOf(r.json(), "refreshToken");
        const auto it = m_refreshTokens.find(token);
        if (token.isEmpty() || it == m_refreshTokens.end())
            return failure(401, "نشست منقضی شده است؛ دوباره وارد شو");
        // Copied before the erase, which destroys the entry that the iterator points to.
        const QString accountId = it->second;
        m_refreshTokens.erase(it); // refresh tokens rotate
        return tokensFor(accountId);
    });

    h.route("GET", QStringLiteral("/profile/me"), [this](const HttpRequest &r) {
        const QString id = authorize(r);
        // A valid token whose account is not in the list is answered like a missing token.
        const Account *a = id.isEmpty() ? nullptr : account(id);
        if (!a)
            return unauthorized();
        return HttpResponse::json(200, {{"id", utf8(a->id)},
                                        {"username", utf8(a->username)},
                                        {"displayName", utf8(a->displayName)},
                                        {"avatarUrl", nullptr},
                                        {"email", utf8(a->email)},
                                        {"phone", utf8(a->phone)}});
    });

    // ---- gamenets ----
    h.route("GET", QStringLiteral("/brax/gamenets"), [this](const HttpRequest &r) {
        const QString id = authorize(r);
        const Account *a = id.isEmpty() ? nullptr : account(id);
        if (!a)
            return unauthorized();
        return HttpResponse::json(200, a->gamenets);
    });

    // Needs no token: the gamenet is searched for across all accounts, whoever asks.
    h.route("GET", QStringLiteral("/gamenets/{id}"), [this](const HttpRequest &r) {
        for (const auto &a : m_accounts) {
            for (const auto &g : a.gamenets) {
                if (g.is_object() && g.value("id", std::string()) == utf8(r.params.value(0)))
                    return HttpResponse::json(200, g);
            }
        }
        return failure(404, "گیمنت پیدا نشد");
    });

    // ---- hall services: each needs a token and a gamenet of the account ----
    hallRoute("GET", QStringLiteral("/brax/accounting"), [this](const HttpRequest &, const QString &gamenetId) {
        const auto it = m_accounting.find(gamenetId);
        if (it != m_accounting.end())
            return HttpResponse::json(200, it->second);
        // A gamenet without stored accounting gets zeros under the same keys as the demo summary,
        // so a reader meets the same shape either way.
        return HttpResponse::json(200, {{"walletGrossToman", 0},
                                        {"commissionToman", 0},
                                        {"cashToman", 0},
                                        {"settledToman", 0},
                                        {"outstandingToman", 0},
                                        {"commissionPercent", 0},
                                        {"settlements", json::array()}});
    });

    hallRoute("POST", QStringLiteral("/brax/sync-groups"), [](const HttpRequest &r, const QString &) {
        const json body = r.json();
        const auto groups = body.find("groups");
        // Nothing is stored; the answer only counts the groups sent. Three groups give 3, and a
        // missing or non-array value gives 0.
        const qint64 synced = groups != body.end() && groups->is_array() ? qint64(groups->size()) : 0;
        return HttpResponse::json(201, {{"synced", synced}});
    });

    hallRoute("POST", QStringLiteral("/brax/live"), [this](const HttpRequest &r, const QString &gamenetId) {
        // Only the latest report of each gamenet is kept; a new one replaces it whole.
        m_live[gamenetId] = r.json();
        return ok();
    });

    hallRoute("GET", QStringLiteral("/brax/bookings"), [this](const HttpRequest &, const QString &gamenetId) {
        const auto it = m_bookings.find(gamenetId);
        return HttpResponse::json(200, {{"reservationEnabled", reservationEnabled(gamenetId)},
                                        {"bookings", it == m_bookings.end() ? json::array() : it->second}});
    });

    hallRoute("POST", QStringLiteral("/brax/reservation-enabled"), [this](const HttpRequest &r, const QString &gamenetId) {
        const json body = r.json();
        // An object without "enabled" turns reservations on, while a body that is not an object
        // turns them off.
        m_reservation[gamenetId] = body.is_object() && body.value("enabled", true);
        return ok();
    });

    hallRoute("POST", QStringLiteral("/brax/customer-account"), [this](const HttpRequest &r, const QString &) {
        m_customerAccounts.push_back(r.json());
        return ok();
    });

    hallRoute("POST", QStringLiteral("/brax/usage"), [this](const HttpRequest &r, const QString &) {
        // Each accepted request adds an entry, so a report sent twice is listed twice.
        m_usage.push_back(r.json());
        return ok();
    });

    // ---- public content ----
    h.route("GET", QStringLiteral("/games/paged"), [this](const HttpRequest &) {
        // The request is ignored: whatever page is asked for, the answer is the whole list.
        return HttpResponse::json(200, {{"items", m_games}});
    });
}
