/*
 * Drives ApiClient, the URL helpers and normalizeMobile through their public calls and checks what
 * a caller gets back. The client tests talk over real HTTP to a CloudStandin server owned by the
 * fixture. A test scripts or routes an answer there, makes one call through awaitApi, then
 * inspects the ApiResult and, where the outgoing side matters, the request the server recorded.
 * Scripting has to come before the call it is meant for. The later tests without the fixture feed
 * plain values to free functions, and some set process-wide environment variables that they must
 * unset again.
 */
#include "core/api_client.h"

#include "core/endpoints.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// Expected text when an answer carries no usable message, and also when a successful status comes
// with a body the typed call can't accept. Tests compare it exactly, so changing the client's
// wording means changing it here.
const QString generic = QStringLiteral("خطایی رخ داد؛ دوباره تلاش کن");

// Each test gets a fresh server and client, because GoogleTest builds a new fixture object per
// test. Scripts, routes and recorded requests therefore don't leak from one test into the next.
class ApiClientTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs against a server
    // that isn't listening. The base URL is read only after listen() has succeeded.
    void SetUp() override
    {
        ASSERT_TRUE(standin.listen());
        standin.seedDemo();
        api = std::make_unique<ApiClient>(standin.baseUrl(), nullptr);
    }

    // Makes an untyped call and waits for its result, so tests can read as if the client were
    // synchronous. Options are taken by value and then moved on, which lets a caller pass the same
    // Options object to several requests.
    ApiResult<json> request(const QString &method, const QString &path, ApiClient::Options options = {})
    {
        return awaitApi<json>([&](QObject *ctx, ApiCallback<json> done) {
            api->request(method, path, std::move(options), ctx, std::move(done));
        });
    }

    // Gives the access token of the demo account for calls that need one. It uses EXPECT because
    // GoogleTest's ASSERT macros can't be used in a function that returns a value; after a failed
    // sign-in the test goes on with an empty token.
    QString signIn()
    {
        auto r = awaitApi<TokenPair>([&](QObject *ctx, auto done) {
            api->loginWithEmail(QString::fromLatin1(CloudStandin::demoEmail),
                                QString::fromLatin1(CloudStandin::demoPassword), ctx, std::move(done));
        });
        EXPECT_TRUE(r.ok());
        return r.ok() ? r.value().accessToken : QString();
    }

    // Declared before the client so that it is destroyed after it: members go in reverse order,
    // and the client is gone before the server it talks to.
    CloudStandin standin;
    std::unique_ptr<ApiClient> api;
};

} // namespace

TEST_F(ApiClientTest, FailedStatusesGiveTheirMessages)
{
    // The expected status isn't stored separately; it is read from the response itself, so each
    // row also checks that the error keeps the HTTP status it came with.
    struct Case
    {
        const char *name;
        HttpResponse response;
        QString message;
    };
    // A list of messages is joined with a Persian comma and a space, and the number 42 becomes the
    // text "42". Status 429 ignores its body and uses a fixed text. A null or absent message falls
    // back to the generic text, but an empty string is kept as empty.
    const std::vector<Case> cases = {
        {"500 with an HTML page", HttpResponse::html(500, "<html><body>Bad Gateway</body></html>"), generic},
        {"message as a list", HttpResponse::json(400, {{"message", {"نام لازم است", "شماره معتبر نیست"}}}),
         QStringLiteral("نام لازم است، شماره معتبر نیست")},
        {"429 whatever it says", HttpResponse::json(429, {{"message", "slow down"}}),
         QStringLiteral("درخواستها زیاد بود؛ چند لحظه صبر کن و دوباره تلاش کن")},
        {"message as a text", HttpResponse::json(404, {{"message", "گیمنت پیدا نشد"}}), QStringLiteral("گیمنت پیدا نشد")},
        {"message null", HttpResponse::json(400, {{"message", nullptr}}), generic},
        {"message empty", HttpResponse::json(400, {{"message", ""}}), QString()},
        {"message a number", HttpResponse::json(409, {{"message", 42}}), QStringLiteral("42")},
        {"no message", HttpResponse::json(401, {{"error", "Unauthorized"}}), generic},
        {"a list, not an object", HttpResponse::json(400, json::array({"x"})), generic},
        {"empty body", HttpResponse::empty(503), generic},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        standin.http().script("GET", QStringLiteral("/profile/me"), c.response);
        const auto r = request(QStringLiteral("GET"), QStringLiteral("/profile/me"));
        ASSERT_FALSE(r.ok());
        // QString compares null and empty as equal, so the "message empty" row shows only that the
        // text is empty, not which of the two it is.
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().statusCode, c.response.status);
    }
}

// On a successful status a body that isn't JSON is no error for the raw request: both the empty
// 204 and the HTML page give ok() with a null json. Callers of request() must therefore check for
// null before they read keys.
TEST_F(ApiClientTest, SuccessfulAnswersDecodeOrAnswerEmpty)
{
    standin.http().route("GET", QStringLiteral("/t/empty"), [](const HttpRequest &) { return HttpResponse::empty(204); });
    standin.http().route("GET", QStringLiteral("/t/html"), [](const HttpRequest &) {
        return HttpResponse::html(200, "<p>hello</p>");
    });
    standin.http().route("GET", QStringLiteral("/t/json"), [](const HttpRequest &) {
        return HttpResponse::json(200, {{"n", 1}, {"x", 1.5}});
    });
    auto empty = request(QStringLiteral("GET"), QStringLiteral("/t/empty"));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().is_null());
    auto html = request(QStringLiteral("GET"), QStringLiteral("/t/html"));
    ASSERT_TRUE(html.ok());
    EXPECT_TRUE(html.value().is_null());
    auto value = request(QStringLiteral("GET"), QStringLiteral("/t/json"));
    ASSERT_TRUE(value.ok());
    // The integer 1 must still be an integer after decoding, not the double 1.0, since
    // nlohmann::json keeps the two kinds apart.
    EXPECT_TRUE(value.value()["n"].is_number_integer());
    EXPECT_EQ(value.value()["x"].get<double>(), 1.5);
}

TEST_F(ApiClientTest, NoAnswerInTimeGivesTheTimeoutTextAndTheClientStaysUsable)
{
    // This answer doesn't arrive within the limit, so the call can end only through the client's
    // own timeout, shortened to 300 ms to keep the test quick.
    standin.http().script("GET", QStringLiteral("/profile/me"), HttpResponse::hangUp());
    ApiClient::Options options;
    options.timeout = std::chrono::milliseconds(300);
    const auto r = request(QStringLiteral("GET"), QStringLiteral("/profile/me"), options);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, QStringLiteral("پاسخی از سرور نیامد؛ اینترنتت را بررسی کن و دوباره تلاش کن"));
    // With no HTTP answer there is no status to report, and the optional stays empty instead of
    // holding 0. Code that handles errors has to allow for that.
    EXPECT_FALSE(r.error().statusCode.has_value());

    // A slow answer that starts in time but ends too late also times out.
    HttpResponse slow = HttpResponse::json(200, {{"ok", true}});
    // The 800 ms delay is well past the 300 ms limit set above, which leaves room for a slow
    // machine without letting the answer win the race.
    slow.delayMs = 800;
    standin.http().script("GET", QStringLiteral("/profile/me"), slow);
    const auto late = request(QStringLiteral("GET"), QStringLiteral("/profile/me"), options);
    ASSERT_FALSE(late.ok());
    EXPECT_TRUE(late.error().isOffline());

    // Sign-in and the profile call use the client that has just timed out twice. Their success
    // shows that an aborted request leaves nothing behind that blocks the next one.
    const QString token = signIn();
    const auto profile = awaitApi<UserProfile>([&](QObject *ctx, auto done) { api->fetchProfile(token, ctx, done); });
    ASSERT_TRUE(profile.ok());
    EXPECT_EQ(profile.value().displayName, QStringLiteral("مدیر نمایشی"));
}

TEST_F(ApiClientTest, NoConnectionGivesTheConnectionText)
{
    // Listening without a port makes the system pick a free one. Closing the server again leaves a
    // number on which this test has no listener, so the connection is refused instead of waiting
    // for a timeout.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // A second client is needed because the fixture's client is bound to the running server's
    // address.
    ApiClient refused(QStringLiteral("http://127.0.0.1:%1").arg(port), nullptr);
    const auto r = awaitApi<TokenPair>([&](QObject *ctx, auto done) {
        refused.refreshTokens(QStringLiteral("r"), ctx, std::move(done));
    });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, QStringLiteral("اتصال به سرور برقرار نشد؛ اینترنتت را بررسی کن"));
    EXPECT_FALSE(r.error().statusCode.has_value());

    // A connection closed without an answer reads the same.
    standin.http().script("POST", QStringLiteral("/auth/refresh"), HttpResponse::dropConnection(), -1);
    // Here the connection is accepted but ends without a response. The caller gets the connection
    // text, not the timeout text, although the server was reachable.
    const auto dropped = awaitApi<TokenPair>([&](QObject *ctx, auto done) {
        api->refreshTokens(QStringLiteral("r"), ctx, std::move(done));
    });
    ASSERT_FALSE(dropped.ok());
    EXPECT_EQ(dropped.error().message, QStringLiteral("اتصال به سرور برقرار نشد؛ اینترنتت را بررسی کن"));
}

TEST_F(ApiClientTest, RequestsCarryJsonHeadersTheBearerTokenAndTheMethod)
{
    // The same path is routed for five verbs, so the verb under which a request was recorded tells
    // how the client really sent it.
    for (const char *verb : {"GET", "POST", "PATCH", "PUT", "DELETE"})
        standin.http().route(verb, QStringLiteral("/t/echo"), [](const HttpRequest &) { return HttpResponse::empty(200); });

    // The method is what the caller asks for, and sentAs is the verb expected at the server. The
    // two differ in the last two rows of the table.
    struct Case
    {
        QString method;
        QByteArray sentAs;
        bool hasBody;
    };
    // A method the client doesn't know goes out as POST. The match is case-sensitive, so "get" in
    // lower case becomes a POST with a body, not a GET.
    const std::vector<Case> cases = {{"GET", "GET", false},       {"PATCH", "PATCH", true},
                                     {"PUT", "PUT", true},         {"DELETE", "DELETE", false},
                                     {"POST", "POST", true},       {"OPTIONS", "POST", true},
                                     {"get", "POST", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        ApiClient::Options options;
        // Every row sets a body, including GET and DELETE, to show that the client leaves it out
        // for those two verbs. The keys are deliberately not in alphabetical order: the bytes
        // compared below hold b before a, so insertion order must survive.
        options.body = ApiClient::Body{{"b", "ب"}, {"a", 1}};
        options.token = QStringLiteral("tok");
        ASSERT_TRUE(request(c.method, QStringLiteral("/t/echo"), options).ok());
        const auto sent = standin.http().lastRequest(c.sentAs, QStringLiteral("/t/echo"));
        ASSERT_TRUE(sent.has_value());
        // The content type is expected on each request, even on those sent without a body. Header
        // names are looked up in lower case.
        EXPECT_EQ(sent->headers.value("content-type"), "application/json");
        EXPECT_EQ(sent->headers.value("accept"), "application/json");
        EXPECT_EQ(sent->headers.value("authorization"), "Bearer tok");
        if (c.hasBody)
            EXPECT_EQ(sent->body, QByteArray(R"({"b":"ب","a":1})"));
        else
            EXPECT_TRUE(sent->body.isEmpty());
    }

    // Without a token no Authorization header is sent.
    ASSERT_TRUE(request(QStringLiteral("GET"), QStringLiteral("/t/echo")).ok());
    // The loop above also sent a GET with a token, so this check depends on lastRequest giving the
    // newest match.
    EXPECT_FALSE(standin.http().lastRequest("GET", QStringLiteral("/t/echo"))->headers.contains("authorization"));
}

TEST_F(ApiClientTest, SignInByPasswordAndByCode)
{
    const QString token = signIn();
    // Two dots separate three parts, the shape of a signed JWT.
    EXPECT_EQ(token.count(QLatin1Char('.')), 2);

    // A 401 at sign-in must bring its own text about the email or password, unlike the 401 without
    // a message in the status table, which gives the generic one.
    auto wrong = awaitApi<TokenPair>([&](QObject *ctx, auto done) {
        api->loginWithEmail(QString::fromLatin1(CloudStandin::demoEmail), QStringLiteral("nope"), ctx, done);
    });
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().message, QStringLiteral("ایمیل یا رمز عبور اشتباه است"));
    EXPECT_EQ(wrong.error().statusCode, 401);

    const QString phone = QString::fromLatin1(CloudStandin::demoPhone);
    ASSERT_TRUE(awaitApi<ApiDone>([&](QObject *ctx, auto done) { api->requestOtp(phone, ctx, done); }).ok());
    // Compared as parsed json, so key order and spacing don't matter here; the exact bytes of
    // bodies are checked in the test of call bodies.
    EXPECT_EQ(standin.http().lastRequest("POST", QStringLiteral("/auth/otp/request"))->json(),
              json({{"phone", CloudStandin::demoPhone}}));
    auto verified = awaitApi<TokenPair>([&](QObject *ctx, auto done) {
        api->verifyOtp(phone, QString::fromLatin1(CloudStandin::demoOtpCode), ctx, done);
    });
    ASSERT_TRUE(verified.ok());
    EXPECT_FALSE(verified.value().refreshToken.isEmpty());

    // An expired code.
    standin.setOtpLifetime(0);
    // The zero lifetime is set before this second code is requested. The code sent afterwards is
    // the right one, so the failure can only come from its age.
    ASSERT_TRUE(awaitApi<ApiDone>([&](QObject *ctx, auto done) { api->requestOtp(phone, ctx, done); }).ok());
    auto expired = awaitApi<TokenPair>([&](QObject *ctx, auto done) {
        api->verifyOtp(phone, QString::fromLatin1(CloudStandin::demoOtpCode), ctx, done);
    });
    ASSERT_FALSE(expired.ok());
    EXPECT_EQ(expired.error().message, QStringLiteral("کد واردشده اشتباه است یا منقضی شده"));
    EXPECT_EQ(expired.error().statusCode, 400);
}

// Each answer has a successful status but a body the typed call must refuse. The token pair lacks
// its refresh token, the profile is a list, the gamenet list is an object, and two amounts are
// numbers written as text.
TEST_F(ApiClientTest, AnswersOfTheWrongShapeFailWithTheGenericText)
{
    standin.http().script("POST", QStringLiteral("/auth/refresh"), HttpResponse::json(200, {{"accessToken", "a"}}));
    auto tokens = awaitApi<TokenPair>([&](QObject *ctx, auto done) { api->refreshTokens(QStringLiteral("r"), ctx, done); });
    ASSERT_FALSE(tokens.ok());
    EXPECT_EQ(tokens.error().message, generic);
    // The error keeps status 200, so a status in the 2xx range doesn't by itself mean the call
    // succeeded; ok() is what decides.
    EXPECT_EQ(tokens.error().statusCode, 200);

    standin.http().script("GET", QStringLiteral("/profile/me"), HttpResponse::json(200, json::array()));
    auto profile = awaitApi<UserProfile>([&](QObject *ctx, auto done) { api->fetchProfile(QStringLiteral("t"), ctx, done); });
    ASSERT_FALSE(profile.ok());
    EXPECT_EQ(profile.error().message, generic);

    standin.http().script("GET", QStringLiteral("/brax/gamenets"), HttpResponse::json(200, {{"id", "g1"}}));
    auto gamenets = awaitApi<std::vector<BraxGamenet>>([&](QObject *ctx, auto done) {
        api->listGamenets(QStringLiteral("t"), ctx, done);
    });
    ASSERT_FALSE(gamenets.ok());
    EXPECT_EQ(gamenets.error().message, generic);

    // The text "12" isn't converted to a number. A wrong type fails the call, while a missing key
    // can fall back to a default, as the empty sync answer in the tolerant test does.
    standin.http().script("GET", QStringLiteral("/brax/accounting"), HttpResponse::json(200, {{"cashToman", "12"}}));
    auto summary = awaitApi<BraxAccountSummary>([&](QObject *ctx, auto done) {
        api->fetchAccounting(QStringLiteral("t"), QStringLiteral("g"), ctx, done);
    });
    ASSERT_FALSE(summary.ok());
    EXPECT_EQ(summary.error().message, generic);

    standin.http().script("POST", QStringLiteral("/brax/sync-groups"), HttpResponse::json(201, {{"synced", "3"}}));
    auto synced = awaitApi<qint64>([&](QObject *ctx, auto done) {
        api->syncGroups(QStringLiteral("t"), QStringLiteral("g"), json::array(), ctx, done);
    });
    ASSERT_FALSE(synced.ok());
    EXPECT_EQ(synced.error().message, generic);
}

TEST_F(ApiClientTest, NumbersBeyond64BitsAreBadAnswersLikeWrongTypes)
{
    const QString token = signIn();
    const QString g = QString::fromLatin1(CloudStandin::demoGamenetId);
    // The call's error message, or nothing when it succeeded.
    const auto errorOf = [](const auto &result) { return result.ok() ? std::optional<QString>() : result.error().message; };
    // The call is stored as a function because it must run after the loop has scripted its answer;
    // making it while the table is built would be too early.
    struct Case
    {
        const char *name;
        QByteArray method;
        QString path;
        json answer;
        std::function<std::optional<QString>()> call;
    };
    const auto synced = [&] {
        return errorOf(awaitApi<qint64>([&](QObject *ctx, auto done) { api->syncGroups(token, g, json::array(), ctx, done); }));
    };
    const auto held = [&] {
        return errorOf(awaitApi<qint64>([&](QObject *ctx, auto done) {
            api->walletHold(token, g, QStringLiteral("t"), QStringLiteral("s"), 40, ctx, done);
        }));
    };
    const auto accounting = [&] {
        return errorOf(awaitApi<BraxAccountSummary>([&](QObject *ctx, auto done) { api->fetchAccounting(token, g, ctx, done); }));
    };
    // 18446744073709551615 is 2^64-1 and 9223372036854775808 is 2^63, one more than the largest
    // qint64. Both fit an unsigned 64-bit value, so a reader has to check the range before
    // converting. The double 1e300 needs the same check, because casting an out-of-range double to
    // an integer is undefined in C++.
    const std::vector<Case> cases = {
        {"synced past 64 bits", "POST", QStringLiteral("/brax/sync-groups"), {{"synced", 18446744073709551615ULL}}, synced},
        {"held 2^63 tokens", "POST", QStringLiteral("/brax/wallet/hold"), {{"heldTokens", 9223372036854775808ULL}}, held},
        {"cash of 1e300", "GET", QStringLiteral("/brax/accounting"), {{"cashToman", 1e300}}, accounting},
        {"settlement of 1e300", "GET", QStringLiteral("/brax/accounting"),
         {{"settlements", {{{"netToman", 1e300}}}}}, accounting},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        standin.http().script(c.method, c.path, HttpResponse::json(200, c.answer));
        EXPECT_EQ(c.call(), std::optional<QString>(generic));
    }

    // A booking keeps its place; its seat count reads as one of a wrong type.
    standin.http().script("GET", QStringLiteral("/brax/bookings"),
                          HttpResponse::json(200, {{"bookings",
                                                    {{{"id", "a"}, {"seats", 1e300}},
                                                     {{"id", "b"}, {"seats", 18446744073709551615ULL}},
                                                     {{"id", "c"}, {"seats", -1e300}},
                                                     {{"id", "d"}, {"seats", 7.9}}}}}));
    // One bad seat count must not cost the whole list, unlike the bad settlement above, which
    // fails the entire accounting answer.
    auto bookings = awaitApi<BookingsResult>([&](QObject *ctx, auto done) { api->fetchBookings(token, g, ctx, done); });
    ASSERT_TRUE(bookings.ok());
    std::vector<qint64> seats;
    for (const SiteBooking &b : bookings.value().bookings)
        seats.push_back(b.seats);
    // The three counts outside the range of qint64 become 1, the value a booking without seats
    // also gets, while 7.9 fits and is cut to 7. Order is kept, so each booking can be matched to
    // its number.
    EXPECT_EQ(seats, (std::vector<qint64>{1, 1, 1, 7}));
}

// Complements the two tests on bad answers: here the answer is odd but usable, and the call has to
// succeed with defaults, truncated numbers or skipped entries.
TEST_F(ApiClientTest, TypedAnswersAreReadTolerantly)
{
    const QString token = signIn();
    const QString g = QString::fromLatin1(CloudStandin::demoGamenetId);

    // The text entry is dropped and the object without a name is kept, so two of three entries
    // remain and "g2" moves up to index 1.
    standin.http().script("GET", QStringLiteral("/brax/gamenets"),
                          HttpResponse::json(200, {{{"id", "g1"}, {"name", "آرنا"}}, "junk", {{"id", "g2"}}}));
    auto gamenets = awaitApi<std::vector<BraxGamenet>>([&](QObject *ctx, auto done) { api->listGamenets(token, ctx, done); });
    ASSERT_TRUE(gamenets.ok());
    ASSERT_EQ(gamenets.value().size(), 2u);
    EXPECT_EQ(gamenets.value()[0].name, QStringLiteral("آرنا"));
    EXPECT_EQ(gamenets.value()[1].id, QStringLiteral("g2"));

    // Money is cut to whole toman, 1200.7 to 1200, not rounded to 1201. The percentage stays a
    // double and keeps its half.
    standin.setAccounting(g, {{"cashToman", 1200.7}, {"commissionPercent", 7.5}});
    auto summary = awaitApi<BraxAccountSummary>([&](QObject *ctx, auto done) { api->fetchAccounting(token, g, ctx, done); });
    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(summary.value().cashToman, 1200);
    EXPECT_EQ(summary.value().commissionPercent, 7.5);
    EXPECT_EQ(standin.http().lastRequest("GET", QStringLiteral("/brax/accounting"))->query.queryItemValue(QStringLiteral("gamenetId")), g);

    standin.http().script("POST", QStringLiteral("/brax/sync-groups"), HttpResponse::json(201, {{"synced", 3.9}}));
    auto synced = awaitApi<qint64>([&](QObject *ctx, auto done) { api->syncGroups(token, g, json::array(), ctx, done); });
    ASSERT_TRUE(synced.ok());
    EXPECT_EQ(synced.value(), 3);
    // An object without the key counts as zero synced groups and is still a success.
    standin.http().script("POST", QStringLiteral("/brax/sync-groups"), HttpResponse::json(201, json::object()));
    synced = awaitApi<qint64>([&](QObject *ctx, auto done) { api->syncGroups(token, g, json::array(), ctx, done); });
    ASSERT_TRUE(synced.ok());
    EXPECT_EQ(synced.value(), 0);

    // A list where an object is expected is read as 0 held tokens, not as a failure. A caller must
    // compare the held amount with what it asked for and not rely on ok() alone.
    standin.http().script("POST", QStringLiteral("/brax/wallet/hold"), HttpResponse::json(201, json::array({5})));
    auto held = awaitApi<qint64>([&](QObject *ctx, auto done) {
        api->walletHold(token, g, QStringLiteral("t"), QStringLiteral("s"), 40, ctx, done);
    });
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(held.value(), 0);
    // This hold isn't scripted, so the server works it out: the user has 100 tokens and 40 are
    // asked for, so 40 are held. The ticket ties that user to this gamenet.
    standin.setWalletTokens(QStringLiteral("u1"), 100);
    held = awaitApi<qint64>([&](QObject *ctx, auto done) {
        api->walletHold(token, g, CloudStandin::walletTicket(QStringLiteral("u1"), g), QStringLiteral("s"), 40, ctx,
                        done);
    });
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(held.value(), 40);

    auto bookings = awaitApi<BookingsResult>([&](QObject *ctx, auto done) { api->fetchBookings(token, g, ctx, done); });
    ASSERT_TRUE(bookings.ok());
    EXPECT_TRUE(bookings.value().reservationEnabled);
    // The number 7 and the text "x" in the list are skipped, leaving one booking. It has no seat
    // count and so reads as one seat.
    standin.http().script("GET", QStringLiteral("/brax/bookings"),
                          HttpResponse::json(200, {{"reservationEnabled", false},
                                                   {"bookings", {{{"id", "b1"}, {"user", "سارا"}}, 7, "x"}}}));
    bookings = awaitApi<BookingsResult>([&](QObject *ctx, auto done) { api->fetchBookings(token, g, ctx, done); });
    ASSERT_TRUE(bookings.ok());
    EXPECT_FALSE(bookings.value().reservationEnabled);
    ASSERT_EQ(bookings.value().bookings.size(), 1u);
    EXPECT_EQ(bookings.value().bookings[0].user, QStringLiteral("سارا"));
    EXPECT_EQ(bookings.value().bookings[0].seats, 1);

    // Of five entries two survive. "A" has no cover but does have a screenshot, and "D" has a
    // cover; the empty title, the game without a picture and the plain text are left out.
    standin.setGames({{{"title", "A"}, {"screenshots", {"/uploads/a.jpg"}}},
                      {{"title", ""}, {"coverImageUrl", "/uploads/b.jpg"}},
                      {{"title", "C"}},
                      {{"title", "D"}, {"coverImageUrl", "https://cdn/d.jpg"}},
                      "junk"});
    auto games = awaitApi<std::vector<GameArt>>([&](QObject *ctx, auto done) { api->fetchGames(ctx, done); });
    ASSERT_TRUE(games.ok());
    ASSERT_EQ(games.value().size(), 2u);
    EXPECT_EQ(games.value()[0].title, QStringLiteral("A"));
    // An address that is already absolute comes back unchanged, with no API origin put in front.
    EXPECT_EQ(games.value()[1].imageUrl(), QStringLiteral("https://cdn/d.jpg"));
}

// Most bodies are compared byte by byte, which fixes key names, key order and number format
// together. Reordering the keys in the client breaks these checks even if the server wouldn't
// mind.
TEST_F(ApiClientTest, CallBodiesHoldTheirKeys)
{
    const QString token = signIn();
    const QString g = QString::fromLatin1(CloudStandin::demoGamenetId);
    // The four numbers all differ, so two swapped fields would show up in the body below.
    LiveCounts counts{10, 4, 3, 1};
    ASSERT_TRUE(awaitApi<ApiDone>([&](QObject *ctx, auto done) {
                    api->postLive(token, g, QStringLiteral("inst"), counts, ctx, done);
                }).ok());
    EXPECT_EQ(standin.liveCounts().at(g)["pcFree"], 4);
    EXPECT_EQ(standin.http().lastRequest("POST", QStringLiteral("/brax/live"))->body,
              QByteArray(R"({"gamenetId":"demo-gamenet","installId":"inst","pcTotal":10,"pcFree":4,"consoleTotal":3,"consoleFree":1})"));

    // Without a national id the key is left out entirely, not sent as null; the call after it
    // shows that the key appears once a value is given.
    ASSERT_TRUE(awaitApi<ApiDone>([&](QObject *ctx, auto done) {
                    api->createCustomerAccount(token, g, QStringLiteral("علی"), QStringLiteral("09121112233"),
                                               std::nullopt, ctx, done);
                }).ok());
    EXPECT_EQ(standin.http().lastRequest("POST", QStringLiteral("/brax/customer-account"))->body,
              QByteArray(R"({"gamenetId":"demo-gamenet","name":"علی","phone":"09121112233"})"));
    ASSERT_TRUE(awaitApi<ApiDone>([&](QObject *ctx, auto done) {
                    api->createCustomerAccount(token, g, QStringLiteral("علی"), QStringLiteral("09121112233"),
                                               QStringLiteral("0012345678"), ctx, done);
                }).ok());
    EXPECT_TRUE(standin.http().lastRequest("POST", QStringLiteral("/brax/customer-account"))->json().contains("nationalId"));

    ASSERT_TRUE(awaitApi<ApiDone>([&](QObject *ctx, auto done) {
                    api->postCash(token, g, QStringLiteral("u1"), 25000, QStringLiteral("s-9"), ctx, done);
                }).ok());
    EXPECT_EQ(standin.http().lastRequest("POST", QStringLiteral("/brax/cash"))->body,
              QByteArray(R"({"gamenetId":"demo-gamenet","siteUserId":"u1","amountToman":25000,"sessionRef":"s-9"})"));

    ASSERT_TRUE(awaitApi<ApiDone>([&](QObject *ctx, auto done) {
                    api->setReservationEnabled(token, g, false, ctx, done);
                }).ok());
    // Checked through the server's state instead of the body. The demo gamenet starts with
    // reservations on, as the tolerant test shows, so false here proves the call took effect.
    EXPECT_FALSE(standin.reservationEnabled(g));
}

TEST_F(ApiClientTest, GamenetIdInTheQueryIsEncodedAsOneComponent)
{
    // Sent unescaped, the & would end the value after "a" and begin a parameter named b, and the #
    // would cut off the rest as a fragment. The space, slash, question mark and Persian letter
    // cover other characters that need care.
    const QString odd = QStringLiteral("a&b=c/د #?");
    standin.addGamenet(QStringLiteral("demo"), {{"id", odd.toStdString()}});
    const QString token = signIn();
    auto r = awaitApi<BookingsResult>([&](QObject *ctx, auto done) { api->fetchBookings(token, odd, ctx, done); });
    ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
    const auto sent = standin.http().lastRequest("GET", QStringLiteral("/brax/bookings"));
    ASSERT_TRUE(sent.has_value());
    // FullyDecoded is needed because the default form of queryItemValue may leave some characters
    // percent-encoded, and the comparison would then fail although the request was right.
    EXPECT_EQ(sent->query.queryItemValue(QStringLiteral("gamenetId"), QUrl::FullyDecoded), odd);
}

TEST_F(ApiClientTest, CallbacksOfAGoneContextAreDroppedAndThrowingCallbacksAreContained)
{
    // The 100 ms delay keeps the answer on its way while the context is destroyed at the end of
    // the block below.
    standin.http().setDelay("GET", QStringLiteral("/games/paged"), 100);
    bool called = false;
    {
        QObject context;
        api->fetchGames(&context, [&](auto) { called = true; });
    }
    // The request still reaches the server after its context is gone; only the callback is
    // dropped. Waiting for it first makes sure that the 300 ms pause which follows covers the 100
    // ms delay.
    ASSERT_TRUE(spinUntil([&] { return standin.http().count("GET", QStringLiteral("/games/paged")) == 1; }));
    QTest::qWait(300);
    EXPECT_FALSE(called);

    QObject context;
    bool threw = false;
    // The callback runs from the event loop, and Qt doesn't support exceptions passing through it,
    // so the client has to catch this one itself. The flag is set before the throw, or the wait
    // below would never end in success.
    api->fetchGames(&context, [&](auto) {
        threw = true;
        throw std::runtime_error("caller fault");
    });
    ASSERT_TRUE(spinUntil([&] { return threw; }));
    // The client still works after a callback threw.
    auto games = awaitApi<std::vector<GameArt>>([&](QObject *ctx, auto done) { api->fetchGames(ctx, done); });
    EXPECT_TRUE(games.ok());
}

TEST(NormalizeMobile, GivesElevenDigitsOrEmpty)
{
    // Persian and Arabic digits, spaces and hyphens are normalized first. Then the country prefix
    // is replaced by a zero: 00989123456789 loses 0098, leaving 9123456789, and becomes
    // 09123456789. A number that doesn't start with 09 after that, is too short or too long, or
    // has a plus in the middle gives an empty string.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("۰۹۱۲ ۳۴۵ ۶۷۸۹"), QStringLiteral("09123456789")},
        {QStringLiteral("+98 912 345 6789"), QStringLiteral("09123456789")},
        {QStringLiteral("9123456789"), QStringLiteral("09123456789")},
        {QStringLiteral("00989123456789"), QStringLiteral("09123456789")},
        {QStringLiteral("989123456789"), QStringLiteral("09123456789")},
        {QStringLiteral("٠٩١٢-٣٤٥-٦٧٨٩"), QStringLiteral("09123456789")},
        {QStringLiteral("08123456789"), QString()},
        {QStringLiteral("0912345678"), QString()},
        {QStringLiteral("091234567890"), QString()},
        {QStringLiteral("09+123456789"), QString()},
        {QString(), QString()},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(normalizeMobile(in), out);
    }
}

TEST(AbsoluteApiUrl, PrefixesPathsOnly)
{
    // The trailing slash is there on purpose: joined with "/uploads/a.png" it must not produce a
    // double slash.
    qputenv(Endpoints::apiEnvVar, "http://127.0.0.1:9/");
    // An empty path stays empty and doesn't turn into the bare origin, so "no picture" can still
    // be recognized.
    EXPECT_EQ(absoluteApiUrl(QString()), QString());
    EXPECT_EQ(absoluteApiUrl(QStringLiteral("/uploads/a.png")), QStringLiteral("http://127.0.0.1:9/uploads/a.png"));
    EXPECT_EQ(absoluteApiUrl(QStringLiteral("https://cdn.example/a.png")), QStringLiteral("https://cdn.example/a.png"));
    // The environment belongs to the whole process. The Endpoints test expects the default API
    // address and would fail if this value were left behind.
    qunsetenv(Endpoints::apiEnvVar);
}

TEST(Endpoints, OnlyHttpsOrLoopbackOriginsAreAccepted)
{
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {QStringLiteral("https://api.example.ir/"), QStringLiteral("https://api.example.ir")},
        {QStringLiteral("https://api.example.ir:8443"), QStringLiteral("https://api.example.ir:8443")},
        {QStringLiteral("http://127.0.0.1:5000"), QStringLiteral("http://127.0.0.1:5000")},
        {QStringLiteral("http://localhost:5000"), QStringLiteral("http://localhost:5000")},
        {QStringLiteral("http://[::1]:5000"), QStringLiteral("http://[::1]:5000")},
        {QStringLiteral("http://api.example.ir"), std::nullopt},
        {QStringLiteral("http://10.0.0.5:5000"), std::nullopt},
        {QStringLiteral("ftp://api.example.ir"), std::nullopt},
        {QStringLiteral("https://api.example.ir/v1"), std::nullopt},
        {QStringLiteral("https://user:pw@api.example.ir"), std::nullopt},
        {QStringLiteral("not a url"), std::nullopt},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(Endpoints::acceptedOrigin(in), out);
    }

    // A refused value in the variable is ignored as a whole and the built-in address is used, so a
    // bad setting doesn't stop the program from having a site address.
    qputenv(Endpoints::siteEnvVar, "http://site.example.ir");
    EXPECT_EQ(siteBaseUrl(), QString::fromLatin1(Endpoints::defaultSiteBaseUrl));
    qputenv(Endpoints::siteEnvVar, "http://127.0.0.1:7000");
    EXPECT_EQ(siteBaseUrl(), QStringLiteral("http://127.0.0.1:7000"));
    qunsetenv(Endpoints::siteEnvVar);
    EXPECT_EQ(apiBaseUrl(), QString::fromLatin1(Endpoints::defaultApiBaseUrl));
}
