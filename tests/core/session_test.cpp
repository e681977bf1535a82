#include "core/session.h"

#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "support/test_clock.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString refreshRoute = QStringLiteral("/auth/refresh");
const QString demo = QStringLiteral("demo");

// Joins header, payload and signature with dots, the first two in base64url without padding. The
// signature is just the text sig, so the result suits only code that reads the payload without
// verifying it.
QByteArray jwtWithPayload(const QByteArray &payload)
{
    const auto part = [](const QByteArray &b) {
        return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return part(R"({"alg":"HS256"})") + '.' + part(payload) + ".sig";
}

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the server does not listen, the fatal failure ends SetUp here and gtest does not run
        // the test body, so no test meets a null session.
        ASSERT_TRUE(standin.listen());
        standin.seedDemo();
        prefsPath = dir.filePath(QStringLiteral("prefs.ini"));
        prefs = Preferences::openFile(prefsPath);
        api = std::make_unique<ApiClient>(standin.baseUrl(), nullptr);
        session = std::make_unique<Session>(*prefs, *api, store);
    }

    bool restore()
    {
        // An empty optional means "not answered yet", which a plain bool could not tell from an
        // answer of false. On a timeout the check fails and the helper returns false.
        std::optional<bool> result;
        QObject ctx;
        session->restore(&ctx, [&](bool ok) { result = ok; });
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    QString accessToken()
    {
        std::optional<QString> result;
        QObject ctx;
        session->accessToken(&ctx, [&](const QString &t) { result = t; });
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        // The marker differs from the empty string, which is a real answer here: it is what
        // callers get when there is no access token to give.
        return result.value_or(QStringLiteral("<none>"));
    }

    // Signs in with a pair whose access token expires `seconds` from now.
    TokenPair signInExpiringIn(qint64 seconds)
    {
        // The expiry counts whole seconds from Clock, the time a TestClock in the test sets, so
        // the seconds left do not drift with the speed of the run.
        const TokenPair pair{standin.issueAccessToken(demo, Clock::nowMs() / 1000 + seconds),
                             standin.issueRefreshToken(demo)};
        bool done = false;
        session->setTokens(pair, false, nullptr, [&] { done = true; });
        EXPECT_TRUE(spinUntil([&] { return done; }));
        return pair;
    }

    // Counts since the server started, so a test that loops or has refreshed before compares with
    // an earlier reading.
    int refreshes() const { return standin.http().count("POST", refreshRoute); }

    // Nothing of the sign-in is written in clear into the preferences file.
    void expectNoTokensInPreferences(const TokenPair &pair)
    {
        // The raw file is read next, so pending settings have to reach the disk first. A file that
        // does not open counts as empty.
        prefs->sync();
        QFile file(prefsPath);
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        EXPECT_FALSE(text.contains(pair.refreshToken.toLatin1()));
        EXPECT_FALSE(text.contains(pair.accessToken.toLatin1()));
        EXPECT_FALSE(prefs->contains(QStringLiteral("brax.refreshToken")));
        EXPECT_FALSE(prefs->contains(QStringLiteral("brax.accessToken")));
    }

    // Members are destroyed in reverse order: the session goes first, while the client, store and
    // preferences it was built with still exist, and the directory goes last, after whatever might
    // still use the file in it.
    QTemporaryDir dir;
    QString prefsPath;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    MemoryTokenStore store;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<Session> session;
};

} // namespace

TEST_F(SessionTest, RestoreWithoutAStoredTokenAnswersFalseWithoutARequest)
{
    EXPECT_FALSE(restore());
    EXPECT_FALSE(session->signedIn());
    EXPECT_EQ(refreshes(), 0);
}

TEST_F(SessionTest, RestoreSignsInLoadsTheProfileAndStoresOnlyTheNewRefreshToken)
{
    const QString stored = standin.issueRefreshToken(demo);
    store.write(stored, nullptr, [] {});
    QSignalSpy changed(session.get(), &Session::changed);

    // The name is checked below without another wait, so the profile has to be loaded by the time
    // restore answers.
    ASSERT_TRUE(restore());
    EXPECT_TRUE(session->signedIn());
    EXPECT_FALSE(session->offline());
    EXPECT_EQ(session->displayName(), QStringLiteral("مدیر نمایشی"));
    ASSERT_TRUE(store.token().has_value());
    // A refresh hands out a new refresh token, and the store must follow it: keeping the old one
    // would leave the next start with a token that was already used.
    EXPECT_NE(*store.token(), stored);
    EXPECT_EQ(*store.token(), session->tokens()->refreshToken);
    EXPECT_GE(changed.count(), 2);
    expectNoTokensInPreferences(*session->tokens());
}

TEST_F(SessionTest, RestoreRejectedClearsEverythingAndTheNextRestoreSendsNothing)
{
    for (int status : {401, 403}) {
        SCOPED_TRACE(status);
        standin.http().clearScripts();
        store.write(QStringLiteral("stale"), nullptr, [] {});
        standin.http().script("POST", refreshRoute, HttpResponse::json(status, {{"message", "x"}}));
        // The count runs on across both statuses. Only the first restore may add to it; the second
        // finds an empty store and has nothing to send, hence before + 1.
        const int before = refreshes();
        EXPECT_FALSE(restore());
        EXPECT_FALSE(session->signedIn());
        EXPECT_FALSE(store.token().has_value());
        EXPECT_FALSE(restore());
        EXPECT_EQ(refreshes(), before + 1);
    }
}

TEST_F(SessionTest, OfflineStartKeepsTheTokenCountsAsSignedInAndRefreshesLater)
{
    QString stored = standin.issueRefreshToken(demo);
    store.write(stored, nullptr, [] {});
    // Shortens the wait for the automatic retry, which the test sits through once per case.
    session->setOfflineRetryInterval(50);

    struct Case
    {
        const char *name;
        HttpResponse response;
    };
    for (const Case &c : {Case{"no connection", HttpResponse::dropConnection()},
                          Case{"server error", HttpResponse::html(502, "<h1>Bad Gateway</h1>")}}) {
        SCOPED_TRACE(c.name);
        // The -1 keeps this answer in place for the retries too, until clearScripts lets the
        // server answer by itself. A single scripted failure would be used up by restore, and the
        // first retry would end the offline state too early.
        standin.http().script("POST", refreshRoute, c.response, -1);
        ASSERT_TRUE(restore());
        EXPECT_TRUE(session->signedIn());
        EXPECT_TRUE(session->offline());
        EXPECT_EQ(store.token(), stored);
        // Signed in but offline after a start means there is only a refresh token, so the access
        // token is empty and the name is the one used without a profile.
        EXPECT_EQ(accessToken(), QString());
        EXPECT_EQ(session->displayName(), QStringLiteral("گیمر"));

        // The server comes back: the retry timer refreshes by itself.
        QSignalSpy changed(session.get(), &Session::changed);
        standin.http().clearScripts();
        ASSERT_TRUE(spinUntil([&] { return !session->offline(); }));
        EXPECT_GE(changed.count(), 1);
        EXPECT_FALSE(jwtExpiresSoon(session->tokens()->accessToken));
        EXPECT_NE(store.token(), stored);
        // The name is waited for separately, because the session leaves the offline state before
        // the profile has necessarily arrived.
        EXPECT_TRUE(spinUntil([&] { return session->displayName() == QStringLiteral("مدیر نمایشی"); }));

        // Back to an offline start for the next case.
        bool cleared = false;
        session->clear(nullptr, [&] { cleared = true; });
        // There is no spinning here: clear has to call back before it returns with this store.
        ASSERT_TRUE(cleared);
        // The new token is also assigned to stored, so the next pass compares with the token it
        // really starts from.
        store.write(stored = standin.issueRefreshToken(demo), nullptr, [] {});
    }
}

TEST_F(SessionTest, AccessTokenIsRefreshedOnlyWithinSixtySecondsOfItsExpiry)
{
    // The clock starts on a full second. With a fraction of 0.9 s, the division in
    // signInExpiringIn would cut it off and leave 60.1 s instead of 61.
    TestClock clock(QDateTime::currentMSecsSinceEpoch() / 1000 * 1000);
    const TokenPair fresh = signInExpiringIn(61);
    EXPECT_EQ(accessToken(), fresh.accessToken);
    EXPECT_EQ(refreshes(), 0);

    // With 59 s left the call must wait for one refresh and return the new token, not the one
    // about to expire.
    const TokenPair soon = signInExpiringIn(59);
    const QString got = accessToken();
    EXPECT_EQ(refreshes(), 1);
    EXPECT_NE(got, soon.accessToken);
    EXPECT_EQ(got, session->tokens()->accessToken);
    EXPECT_NE(session->tokens()->refreshToken, soon.refreshToken);
    expectNoTokensInPreferences(*session->tokens());
}

TEST_F(SessionTest, CallersDuringARefreshShareOneRequest)
{
    signInExpiringIn(10);
    // The delay holds the refresh open. The three calls follow without the event loop running
    // between them, so the later two find it under way and must join it.
    standin.http().setDelay("POST", refreshRoute, 150);
    std::vector<QString> answers;
    QObject ctx;
    for (int i = 0; i < 3; ++i)
        session->accessToken(&ctx, [&](const QString &t) { answers.push_back(t); });
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(refreshes(), 1);
    EXPECT_FALSE(answers[0].isEmpty());
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(answers[2], answers[0]);
    EXPECT_EQ(answers[0], session->tokens()->accessToken);
}

TEST_F(SessionTest, ARejectedRefreshSignsOutAndAFailedOneKeepsThePair)
{
    // With 30 s left the access token is due for a refresh but still valid, so when the refresh
    // fails with 503 the caller gets the old token instead of nothing.
    const TokenPair pair = signInExpiringIn(30);
    standin.http().script("POST", refreshRoute, HttpResponse::json(503, {{"message", "down"}}));
    EXPECT_EQ(accessToken(), pair.accessToken);
    EXPECT_TRUE(session->signedIn());
    EXPECT_TRUE(session->offline());
    EXPECT_EQ(store.token(), pair.refreshToken);

    // A 403 is a verdict on the token, unlike the 503 above, so the pair is dropped from session
    // and store, and the restore below has nothing left to send.
    standin.http().script("POST", refreshRoute, HttpResponse::json(403, {{"message", "revoked"}}));
    EXPECT_EQ(accessToken(), QString());
    EXPECT_FALSE(session->signedIn());
    EXPECT_FALSE(store.token().has_value());
    const int before = refreshes();
    EXPECT_FALSE(restore());
    EXPECT_EQ(refreshes(), before);
}

TEST_F(SessionTest, SignOutDuringARefreshStaysSignedOut)
{
    signInExpiringIn(10);
    standin.http().setDelay("POST", refreshRoute, 150);
    std::optional<QString> answer;
    QObject ctx;
    session->accessToken(&ctx, [&](const QString &t) { answer = t; });
    // The sign-out comes while the refresh is still waiting. If the late answer's pair were
    // stored, it would sign the user in again, so the waiting caller gets an empty token and the
    // store stays empty.
    session->clear(nullptr, [] {});
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, QString());
    EXPECT_FALSE(session->signedIn());
    EXPECT_FALSE(store.token().has_value());
}

TEST_F(SessionTest, ARefreshTokenLeftInClearIsMovedIntoTheStore)
{
    const QString stored = standin.issueRefreshToken(demo);
    // Both values are planted under their preference keys while the store is empty. Restore must
    // pick up the refresh token from there, and the closing check proves that both keys are gone.
    prefs->setString(QStringLiteral("brax.refreshToken"), stored);
    prefs->setString(QStringLiteral("brax.accessToken"), QStringLiteral("old-access"));
    ASSERT_TRUE(restore());
    EXPECT_TRUE(session->signedIn());
    EXPECT_EQ(store.token(), session->tokens()->refreshToken);
    expectNoTokensInPreferences(*session->tokens());
}

TEST_F(SessionTest, DisplayNameFallsBackInOrder)
{
    EXPECT_EQ(session->displayName(), QStringLiteral("گیمر"));
    struct Case
    {
        const char *name;
        nlohmann::json profile;
        QString expected;
    };
    // An empty displayName counts as missing, so the second row falls to the username. A profile
    // with neither gives a fixed title, which differs from the name shown before any profile is
    // loaded.
    const std::vector<Case> cases = {
        {"display name", {{"username", "ali"}, {"displayName", "علی"}}, QStringLiteral("علی")},
        {"username", {{"username", "ali"}, {"displayName", ""}}, QStringLiteral("ali")},
        {"neither", {{"id", "1"}}, QStringLiteral("مدیر گیمنت")},
    };
    // With 600 s left, no refresh gets mixed in with the profile requests.
    signInExpiringIn(600);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        standin.http().script("GET", QStringLiteral("/profile/me"), HttpResponse::json(200, c.profile));
        bool done = false;
        session->loadProfile(nullptr, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
        EXPECT_EQ(session->displayName(), c.expected);
    }
    // A failed load keeps the profile as it was.
    standin.http().script("GET", QStringLiteral("/profile/me"), HttpResponse::json(500, {}));
    bool done = false;
    session->loadProfile(nullptr, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(session->displayName(), QStringLiteral("مدیر گیمنت"));
}

TEST(JwtExpiresSoon, ReadsTheExpiryOrRefreshes)
{
    TestClock clock(1'700'000'000'000);
    const qint64 now = 1'700'000'000;
    struct Case
    {
        const char *name;
        QString token;
        bool soon;
    };
    // The limit is inclusive: 60 s left is already soon, 61 s is not. Whatever yields no numeric
    // exp counts as soon, even the text "9999999999", so that the caller refreshes instead of
    // trusting it. The last row cuts off the signature and still reads as 600 s left, since only
    // the payload matters.
    const std::vector<Case> cases = {
        {"61 s left", QString::fromLatin1(jwtWithPayload(QByteArray(R"({"exp":)") + QByteArray::number(now + 61) + "}")), false},
        {"60 s left", QString::fromLatin1(jwtWithPayload(QByteArray(R"({"exp":)") + QByteArray::number(now + 60) + "}")), true},
        {"59 s left", QString::fromLatin1(jwtWithPayload(QByteArray(R"({"exp":)") + QByteArray::number(now + 59) + "}")), true},
        {"exp as a float", QString::fromLatin1(jwtWithPayload(QByteArray(R"({"exp":)") + QByteArray::number(now + 90) + ".5}")), false},
        {"expired", QString::fromLatin1(jwtWithPayload(QByteArray(R"({"exp":)") + QByteArray::number(now - 5) + "}")), true},
        {"no dots", QStringLiteral("opaque-token"), true},
        {"empty", QString(), true},
        {"bad base64", QStringLiteral("a.!!!.c"), true},
        {"no exp", QString::fromLatin1(jwtWithPayload(R"({"sub":"x"})")), true},
        {"exp as text", QString::fromLatin1(jwtWithPayload(R"({"exp":"9999999999"})")), true},
        {"payload not an object", QString::fromLatin1(jwtWithPayload("[1]")), true},
        {"two parts", QString::fromLatin1(jwtWithPayload(QByteArray(R"({"exp":)") + QByteArray::number(now + 600) + "}")).section(QLatin1Char('.'), 0, 1), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jwtExpiresSoon(c.token), c.soon);
    }
}
