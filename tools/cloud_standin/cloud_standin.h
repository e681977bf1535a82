#pragma once

#include "tools/cloud_standin/http_standin_server.h"

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <vector>

// A local stand-in of the maker's cloud API for development and tests:
// accounts signing in by password or SMS code, JWT-shaped access tokens with
// a chosen expiry, rotating refresh tokens, the profile, each account's
// gamenets and the hall services. Every route can be scripted through http().
class CloudStandin : public QObject
{
    Q_OBJECT

public:
    struct Account
    {
        QString id;
        QString email;
        QString phone; // 11 digits beginning with 09
        QString password;
        QString username;
        QString displayName;
        nlohmann::json gamenets = nlohmann::json::array();
    };

    // The demo account that scripts/run offers.
    static constexpr const char *demoEmail = "demo@tavrin.local";
    static constexpr const char *demoPhone = "09120000000";
    static constexpr const char *demoPassword = "demo1234";
    static constexpr const char *demoOtpCode = "12345";
    static constexpr const char *demoGamenetId = "demo-gamenet";

    explicit CloudStandin(QObject *parent = nullptr);

    bool listen(quint16 port = 0);
    quint16 port() const { return m_http->port(); }
    QString baseUrl() const { return m_http->baseUrl(); }
    HttpStandinServer &http() { return *m_http; }
    const HttpStandinServer &http() const { return *m_http; }

    // Adds the demo account with one approved gamenet.
    void seedDemo();
    void addAccount(Account account);
    Account *account(const QString &id);
    void addGamenet(const QString &accountId, nlohmann::json gamenet);

    // Seconds since the epoch as the server sees them (default: system clock).
    void setClock(std::function<qint64()> nowSeconds);
    qint64 nowSeconds() const { return m_now(); }
    // Lifetime of new access tokens (default 900 s).
    void setAccessTokenLifetime(qint64 seconds) { m_accessLifetime = seconds; }
    // The code every SMS "sends" and how long it stays valid (default 120 s).
    void setOtpCode(const QString &code) { m_otpCode = code; }
    void setOtpLifetime(qint64 seconds) { m_otpLifetime = seconds; }
    // The code last sent to a phone, or empty.
    QString sentOtp(const QString &phone) const;

    // An access token of the account expiring at `exp` (seconds since the epoch).
    QString issueAccessToken(const QString &accountId, qint64 exp);
    QString issueRefreshToken(const QString &accountId);
    // Makes every refresh token of the account invalid.
    void revokeRefreshTokens(const QString &accountId);
    int liveRefreshTokenCount() const { return int(m_refreshTokens.size()); }

    // What the hall services sent, for the tests of later services.
    const std::map<QString, nlohmann::json> &liveCounts() const { return m_live; }
    void setBookings(const QString &gamenetId, nlohmann::json bookings) { m_bookings[gamenetId] = std::move(bookings); }
    bool reservationEnabled(const QString &gamenetId) const;
    void setAccounting(const QString &gamenetId, nlohmann::json summary) { m_accounting[gamenetId] = std::move(summary); }
    void setGames(nlohmann::json items) { m_games = std::move(items); }

private:
    struct Otp
    {
        QString code;
        qint64 expiresAt = 0;
    };

    void installRoutes();
    HttpResponse tokensFor(const QString &accountId);
    // The account of a valid bearer token, or empty.
    QString authorize(const HttpRequest &request) const;
    bool ownsGamenet(const QString &accountId, const QString &gamenetId) const;

    HttpStandinServer *m_http;
    std::function<qint64()> m_now;
    QByteArray m_signingKey;
    qint64 m_accessLifetime = 900;
    QString m_otpCode = QString::fromLatin1(demoOtpCode);
    qint64 m_otpLifetime = 120;
    std::vector<Account> m_accounts;
    std::map<QString, QString> m_refreshTokens; // token -> account id
    std::map<QString, Otp> m_otps;              // phone -> code
    std::map<QString, nlohmann::json> m_live;
    std::map<QString, nlohmann::json> m_bookings;
    std::map<QString, bool> m_reservation;
    std::map<QString, nlohmann::json> m_accounting;
    nlohmann::json m_customerAccounts = nlohmann::json::array();
    nlohmann::json m_walletJobs = nlohmann::json::array();
    nlohmann::json m_usage = nlohmann::json::array();
    nlohmann::json m_games = nlohmann::json::array();
};
