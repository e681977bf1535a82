#pragma once

#include "tools/cloud_standin/http_standin_server.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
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
    // Adds three accounts for the start-up screens (password demoPassword):
    // none@ without gamenets, one@ with one approved gamenet, three@ with an
    // approved, a pending and a rejected gamenet (a logo, a logo that is not
    // a picture, none).
    void seedGateAccounts();
    static constexpr const char *noGamenetsEmail = "none@tavrin.local";
    static constexpr const char *oneGamenetEmail = "one@tavrin.local";
    static constexpr const char *threeGamenetsEmail = "three@tavrin.local";
    // Paths of the logo pictures under /uploads/: a PNG, and an answer that
    // says PNG but is not a picture.
    static constexpr const char *logoPath = "/uploads/logo-1.png";
    static constexpr const char *brokenLogoPath = "/uploads/broken.png";
    // Every request for the gamenet list fails with a server error from now on.
    void failGamenetList();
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
    // A settlement account with `settlements` settlements, newest first, one
    // every six days back from the stand-in's now (every third without a
    // reference); seedDemo gives the demo gamenet one with eight.
    nlohmann::json demoAccounting(int settlements) const;
    void setGames(nlohmann::json items) { m_games = std::move(items); }
    // Every customer-account request body, in arrival order.
    const nlohmann::json &customerAccounts() const { return m_customerAccounts; }

    // ---- site wallets (cloud_standin_wallet.cpp) ----
    // Token wallets of site users; a ticket names its user in its payload's
    // "uid". Holds are capped by the free tokens; capture and release of an
    // unknown ref answer 404.
    void setWalletTokens(const QString &siteUserId, qint64 tokens) { m_walletTokens[siteUserId] = tokens; }
    // The free (not held) tokens of a site user.
    qint64 walletTokens(const QString &siteUserId) const;
    // The tokens held under a ref, or none.
    std::optional<qint64> heldTokens(const QString &ref) const;
    // Tokens captured from a site user so far.
    qint64 capturedTokens(const QString &siteUserId) const;
    // Captures and releases the site accepted for a ref.
    int walletSettlements(const QString &ref) const;
    // From now on a hold is taken this long after its request arrives (its
    // answer waits as long): a release reaching the site first finds nothing.
    void setWalletHoldLag(int ms) { m_walletHoldLagMs = ms; }
    // Every wallet call that the site accepted, in order: {"kind", "body"}.
    const nlohmann::json &walletCalls() const { return m_walletCalls; }
    // A ticket of the shape the site issues, for the wallet routes (signed
    // with a placeholder: the stand-in reads only its payload).
    static QString walletTicket(const QString &siteUserId, const QString &gamenetId);
    // The games' pictures (cloud_standin_art.cpp): "/art/<name>.jpg" answers
    // a picture painted for the name. demoGames() lists games whose
    // screenshots and covers point there; seedDemo() offers them.
    static nlohmann::json demoGames();
    static QByteArray artPicture(const QString &name, const QSize &size = QSize(1280, 720));
    // Steam's image CDN: "/steam/apps/{id}/capsule_184x69.jpg" answers a
    // capsule painted for the id, except missingCapsuleAppId (404) and the
    // ids given an answer of their own (not a picture, too big, slow).
    static constexpr qint64 missingCapsuleAppId = 404;
    void setCapsuleAnswer(qint64 appId, HttpResponse answer) { m_capsuleAnswers[appId] = std::move(answer); }

    // The usage reports accepted, oldest first.
    const nlohmann::json &usageReports() const { return m_usage; }

    // The weather: "/v1/forecast" (the forecast service's path) and the API's
    // fallback "/weather" answer this Open-Meteo shaped object; null answers a
    // mild day made from the coordinates asked for.
    void setForecast(nlohmann::json answer) { m_forecast = std::move(answer); }

    // ---- the TV content feed (cloud_standin_feed.cpp) ----
    // "/content" answers the content object, "/stories" and "/promo-banners"
    // their arrays; all three are empty until seedDemo (the demo feed) or setFeed.
    void setFeed(nlohmann::json content, nlohmann::json stories, nlohmann::json banners);
    static nlohmann::json demoFeedContent();
    static nlohmann::json demoFeedStories();
    static nlohmann::json demoFeedBanners();
    // Slide pictures: "/uploads/slide-<name>.jpg" answers a painted picture,
    // except these: one declaring 60000 x 60000 pixels, one of 9 MB, one that
    // is not a picture.
    static constexpr const char *hugeSlidePicture = "slide-huge.png";
    static constexpr const char *bigSlidePicture = "slide-big.jpg";
    static constexpr const char *textSlidePicture = "slide-text.jpg";

    // ---- customer tickets (cloud_standin_tickets.cpp) ----
    // Site users for whom tickets are made; a test Ed25519 key of this
    // stand-in signs them (the hall reads its public key from
    // BRAX_TICKET_PUBLIC_KEY). POST /brax/customer-ticket {"gamenetId", "uid"}
    // answers {"ticket"} for a known site user.
    struct SiteUser
    {
        QString uid;
        QString name;
        std::optional<QString> phone;
    };
    static constexpr const char *demoSiteUser = "site-demo-1";
    void addSiteUser(const SiteUser &user) { m_siteUsers[user.uid] = user; }
    // 44 characters of base64.
    QString ticketPublicKey() const;
    // A ticket over these payload bytes: base64url(payload) "." base64url(signature).
    QString signTicket(const QByteArray &payload) const;
    // A valid ticket of the user for the gamenet: a fresh nonce, issued at the
    // stand-in's now, expiring `lifetime` seconds later.
    QString mintTicket(const QString &gamenetId, const SiteUser &user, qint64 lifetime = 300);

    // ---- the update manifest and installer (cloud_standin_update.cpp) ----
    // "/desktop/brax-latest.json" answers a manifest of the offered version,
    // signed with a test Ed25519 key of this stand-in over
    // tag "|" version "|" sha256 (the program reads the key from
    // BRAX_UPDATE_PUBLIC_KEY and the tag from BRAX_UPDATE_TAG); its "url"
    // points at "/desktop/installer/<version>", which serves the installer.
    enum class UpdateFault
    {
        none,
        badSignature, // the manifest's signature is of other bytes
        wrongBytes,   // the installer differs from its sha256
        notFound,     // the installer answers 404
        stall,        // the installer stops after its first bytes
        noLength,     // the installer comes without a Content-Length
        oversize,     // no Content-Length and more bytes than the manifest's size
        wrongSize,    // the manifest's size is one byte more than the installer's
    };
    static constexpr const char *defaultUpdateTag = "tavrin-brax";
    // Offers a version with these installer bytes and release notes.
    void offerUpdate(const QString &version, QByteArray installer, const QStringList &notes = {});
    void setUpdateFault(UpdateFault fault) { m_updateFault = fault; }
    void setUpdateTag(const QString &tag) { m_updateTag = tag; }
    // 44 characters of base64.
    QString updatePublicKey() const;
    // The manifest as served now.
    nlohmann::json updateManifest() const;

private:
    struct Otp
    {
        QString code;
        qint64 expiresAt = 0;
    };

    void installRoutes();
    void installWalletRoutes();
    void installTicketRoutes();
    // A route of the hall services: needs a token and a gamenet of the
    // account ("gamenetId" in the query or the body).
    void hallRoute(const QByteArray &method, const QString &path,
                   std::function<HttpResponse(const HttpRequest &, const QString &gamenetId)> handle);
    void installWeatherRoutes();
    // Gamenet logos under /uploads/ (cloud_standin_gate.cpp).
    void installAvatarRoutes();
    void installArtRoutes();
    void installFeedRoutes();
    // The answer for "/uploads/<name>" when it names a slide picture.
    std::optional<HttpResponse> feedPicture(const QString &name);
    void installUpdateRoutes();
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
    struct WalletHoldRecord
    {
        QString siteUserId;
        qint64 tokens = 0;
    };
    std::map<QString, qint64> m_walletTokens;           // site user -> free tokens
    std::map<QString, qint64> m_capturedTokens;         // site user -> captured
    std::map<QString, WalletHoldRecord> m_walletHolds;  // ref -> hold
    std::map<QString, qint64> m_cashRefs;               // reported cash refs
    int m_walletHoldLagMs = 0;
    std::map<QString, WalletHoldRecord> m_walletLanding; // ref -> hold not yet taken
    nlohmann::json m_walletCalls = nlohmann::json::array();
    QByteArray m_ticketKey;                       // Ed25519 private key
    std::map<QString, SiteUser> m_siteUsers;      // uid -> user
    nlohmann::json m_usage = nlohmann::json::array();
    nlohmann::json m_games = nlohmann::json::array();
    nlohmann::json m_forecast;
    nlohmann::json m_feedContent = nlohmann::json::object({{"items", nlohmann::json::array()}});
    nlohmann::json m_feedStories = nlohmann::json::array();
    nlohmann::json m_feedBanners = nlohmann::json::array();
    std::map<QString, QByteArray> m_pictures;
    std::map<qint64, HttpResponse> m_capsuleAnswers;
    QByteArray m_updateKey; // Ed25519 private key
    QString m_updateTag = QString::fromLatin1(defaultUpdateTag);
    QString m_updateVersion;
    QByteArray m_installer;
    QStringList m_updateNotes;
    UpdateFault m_updateFault = UpdateFault::none;
};
