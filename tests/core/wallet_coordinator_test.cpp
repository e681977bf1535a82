#include "core/wallet_coordinator.h"

#include "core/wallet_bridge.h"
#include "tests/core/cloud_fixture.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

using json = nlohmann::json;

const QString siteUser = QStringLiteral("site-user-7");

class WalletTest : public CloudTest
{
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        bridge = std::make_unique<ApiWalletBridge>(*api, *session, gamenetId);
        wallet = std::make_unique<WalletCoordinator>(*bridge, *store);
        store->onSessionClosed = [this](qint64 id) { wallet->onSessionClosed(id); };
        tariffId = hourly(60000);
        deviceId = addDevice(u("PC 1"));
        customerId = store->customerForSiteUser(u("سارا"), QStringLiteral("09121112233"), siteUser).id;
        ticket = CloudStandin::walletTicket(siteUser, gamenetId);
    }

    void TearDown() override
    {
        store->onSessionClosed = nullptr;
        wallet.reset();
        bridge.reset();
    }

    // A new coordinator over the same store, as after a restart.
    void restart()
    {
        wallet = std::make_unique<WalletCoordinator>(*bridge, *store);
    }

    std::optional<WalletHold> hold(qint64 amount)
    {
        std::optional<std::optional<WalletHold>> result;
        QObject ctx;
        wallet->hold(customerId, amount, ticket, &ctx, [&](std::optional<WalletHold> h) { result = h; });
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        return result.value_or(std::nullopt);
    }

    bool process()
    {
        std::optional<bool> failed;
        QObject ctx;
        wallet->processJobs(&ctx, [&](bool f) { failed = f; });
        EXPECT_TRUE(spinUntil([&] { return failed.has_value(); }));
        return failed.value_or(false);
    }

    qint64 balance() { return store->customer(customerId)->balance; }
    void setBalance(qint64 value)
    {
        store->db().exec("UPDATE customers SET balance = ? WHERE id = ?", {value, customerId});
    }

    // Starts the customer's session paid by the hold, as a login does.
    qint64 startWith(const WalletHold &h)
    {
        return wallet->startWithHold(h, customerId, {}, [&](const BraxStore::StartSessionFields &f) {
            return store->startSession(customerId, deviceId, std::nullopt, tariff(tariffId), f);
        });
    }

    // A running session of the customer paid by a hold of `tokens` (the
    // tokens' value credited to the balance as a login does).
    qint64 sessionWithHold(qint64 tokens)
    {
        standin.setWalletTokens(siteUser, tokens);
        const std::optional<WalletHold> h = hold(tokens * 50);
        EXPECT_TRUE(h.has_value());
        lastHold = h.value_or(WalletHold{});
        return startWith(lastHold);
    }

    // Closes at once with nothing to pay: the balance stays as it is.
    void closeFree(qint64 sessionId) { store->closeSession(sessionId, std::nullopt, 0, QString(), {}); }

    json meta(const QString &key)
    {
        const std::optional<QString> text = store->getMeta(key);
        return text ? json::parse(text->toStdString(), nullptr, false) : json();
    }

    QStringList jobKinds()
    {
        QStringList kinds;
        for (const WalletJob &j : wallet->jobs())
            kinds << j.kind;
        return kinds;
    }

    QStringList siteCalls()
    {
        QStringList calls;
        for (const json &c : standin.walletCalls())
            if (c["kind"] != "hold")
                calls << QString::fromStdString(c["kind"].get<std::string>()) + QLatin1Char(' ') +
                         QString::fromStdString(c["body"]["sessionRef"].get<std::string>());
        return calls;
    }

    std::unique_ptr<ApiWalletBridge> bridge;
    std::unique_ptr<WalletCoordinator> wallet;
    qint64 tariffId = 0;
    qint64 deviceId = 0;
    qint64 customerId = 0;
    QString ticket;
    WalletHold lastHold;
};

// ---- holds ----

TEST_F(WalletTest, HoldAsksWholeTokensAndAnswersWhatTheSiteHeld)
{
    struct Case
    {
        qint64 amount;
        qint64 walletTokens;
        qint64 asked;     // maxTokens sent; 0: no request
        qint64 held;      // 0: no hold
    };
    const Case cases[] = {
        {1, 100, 1, 1},
        {51, 100, 2, 2},
        {50, 100, 1, 1},
        {0, 100, 0, 0},
        {-10, 100, 0, 0},
        {500, 3, 10, 3}, // the site holds fewer than asked
        {500, 0, 10, 0},
    };
    QStringList heldRefs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        standin.setWalletTokens(siteUser, c.walletTokens);
        const int before = requests("POST", "/brax/wallet/hold");
        const std::optional<WalletHold> h = hold(c.amount);
        EXPECT_EQ(requests("POST", "/brax/wallet/hold") - before, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(standin.http().lastRequest("POST", QStringLiteral("/brax/wallet/hold"))->json()["maxTokens"],
                      c.asked);
        }
        EXPECT_EQ(h.has_value(), c.held > 0);
        EXPECT_EQ(h ? h->tokens : 0, c.held);
        if (h) {
            EXPECT_EQ(standin.heldTokens(h->ref), c.held);
            heldRefs << h->ref;
        }
    }
    // Nothing is credited before a session starts with the hold.
    EXPECT_EQ(balance(), 0);
    // Holds that held nothing leave nothing to release; those that held wait,
    // queued for release, for their session.
    QStringList queued;
    for (const WalletJob &j : wallet->jobs()) {
        EXPECT_EQ(j.kind, QStringLiteral("release"));
        queued << j.ref;
    }
    EXPECT_EQ(queued, heldRefs);
    EXPECT_FALSE(process());
    EXPECT_EQ(requests("POST", "/brax/wallet/release"), 0);
}

// The site's count of held tokens is kept within what was asked; a count
// that is no count (negative, beyond 64 bits) is no answer: the site may
// have held, so the ref is released.
TEST_F(WalletTest, HeldTokensAreReadWithinWhatWasAsked)
{
    struct Case
    {
        const char *answer;
        std::optional<qint64> tokens; // none: no hold, released
    };
    const Case cases[] = {
        {R"({"heldTokens":10})", 10},
        {R"({"heldTokens":25})", 10},
        {R"({"heldTokens":9223372036854775807})", 10},
        {R"({"heldTokens":2.7})", 2},
        {R"({"heldTokens":18446744073709551615})", std::nullopt},
        {R"({"heldTokens":-3})", std::nullopt},
        {R"({"heldTokens":1e300})", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        store->setMeta(WalletCoordinator::jobsKey, QStringLiteral("[]"));
        restart();
        HttpResponse answer = HttpResponse::json(201, json::parse(c.answer));
        standin.http().script("POST", QStringLiteral("/brax/wallet/hold"), answer);
        const std::optional<WalletHold> h = hold(500); // 10 tokens asked
        ASSERT_EQ(h.has_value(), c.tokens.has_value());
        EXPECT_EQ(h ? h->tokens : 0, c.tokens.value_or(0));
        const std::vector<WalletJob> jobs = wallet->jobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].kind, QStringLiteral("release"));
        if (h) {
            EXPECT_EQ(jobs[0].ref, h->ref);
            startWith(*h);
            EXPECT_EQ(balance(), *c.tokens * 50);
            store->closeSessionToAccount(store->openSessions().at(0).id, std::nullopt, clock.now());
            setBalance(0);
        }
    }
}

TEST_F(WalletTest, HoldRefsAreUnique)
{
    standin.setWalletTokens(siteUser, 10);
    const std::optional<WalletHold> a = hold(50);
    const std::optional<WalletHold> b = hold(50);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->ref, b->ref);
    EXPECT_TRUE(a->ref.startsWith(QLatin1Char('w')));
    EXPECT_TRUE(a->ref.mid(1).startsWith(QString::number(clock.ms())));
    EXPECT_EQ(a->ref.size(), 1 + QString::number(clock.ms()).size() + 4);
}

// A hold whose answer never came (or could not be read) may have held on the
// site: its ref stays queued for release. A refusal or a missing sign-in
// held nothing.
TEST_F(WalletTest, UnansweredHoldIsQueuedForRelease)
{
    struct Case
    {
        const char *name;
        std::optional<HttpResponse> answer;
        bool signedOut;
        bool released;
    };
    const Case cases[] = {
        {"connection dropped", HttpResponse::dropConnection(), false, true},
        {"server error", HttpResponse::json(502, {{"message", "bad gateway"}}), false, true},
        {"unreadable answer", HttpResponse::json(201, {{"heldTokens", "many"}}), false, true},
        {"refused", HttpResponse::json(400, {{"message", "no"}}), false, false},
        {"not an object", HttpResponse::json(201, json::array()), false, false},
        {"signed out", std::nullopt, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        store->setMeta(WalletCoordinator::jobsKey, QStringLiteral("[]"));
        restart();
        if (c.signedOut)
            signOut();
        // Every try gets the answer: the network layer may send a request
        // again once when its connection dropped.
        if (c.answer)
            standin.http().script("POST", QStringLiteral("/brax/wallet/hold"), *c.answer, -1);
        standin.setWalletTokens(siteUser, 10);
        EXPECT_FALSE(hold(100).has_value());
        standin.http().clearScripts();
        EXPECT_EQ(balance(), 0);
        const std::vector<WalletJob> jobs = wallet->jobs();
        ASSERT_EQ(jobs.size(), c.released ? 1u : 0u);
        EXPECT_EQ(meta(WalletCoordinator::jobsKey).size(), c.released ? 1u : 0u);
        if (c.released) {
            EXPECT_EQ(jobs[0].kind, QStringLiteral("release"));
            EXPECT_TRUE(jobs[0].ref.startsWith(QLatin1Char('w')));
            EXPECT_EQ(meta(WalletCoordinator::jobsKey)[0]["p"], true);
            // The site never held it: the 404 is taken as final only once
            // a late hold can no longer come in.
            EXPECT_TRUE(process());
            EXPECT_EQ(wallet->jobs().size(), 1u);
            clock.advanceSeconds(WalletCoordinator::lateHoldWaitMs / 1000);
            EXPECT_FALSE(process());
            EXPECT_TRUE(wallet->jobs().empty());
        }
        if (c.signedOut)
            signIn();
    }
}

// The ref is on the stored queue for release before the request goes out,
// held back while the answer is awaited; the session's start with its
// credit and remembered hold strikes it in the same transaction.
TEST_F(WalletTest, AHoldIsWrittenDownBeforeItIsAskedFor)
{
    standin.setWalletTokens(siteUser, 8);
    standin.http().setDelay("POST", QStringLiteral("/brax/wallet/hold"), 300);
    std::optional<std::optional<WalletHold>> result;
    wallet->hold(customerId, 400, ticket, nullptr, [&](std::optional<WalletHold> h) { result = h; });
    ASSERT_EQ(meta(WalletCoordinator::jobsKey).size(), 1u);
    const json pending = meta(WalletCoordinator::jobsKey)[0];
    EXPECT_EQ(pending["k"], "release");
    EXPECT_EQ(pending["p"], true);
    ASSERT_TRUE(spinUntil([&] { return requests("POST", "/brax/wallet/hold") == 1; }));
    // A run meanwhile leaves it alone.
    EXPECT_FALSE(process());
    EXPECT_EQ(requests("POST", "/brax/wallet/release"), 0);
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    const WalletHold h = **result;
    EXPECT_EQ(h.ref.toStdString(), pending["r"]);
    EXPECT_EQ(balance(), 0);
    EXPECT_FALSE(process());
    EXPECT_EQ(requests("POST", "/brax/wallet/release"), 0);

    // A start that fails writes nothing of the hold.
    store->db().exec("CREATE TEMP TRIGGER no_start BEFORE INSERT ON sessions BEGIN SELECT RAISE(ABORT, 'x'); END");
    EXPECT_ANY_THROW(startWith(h));
    store->db().exec("DROP TRIGGER no_start");
    EXPECT_EQ(balance(), 0);
    EXPECT_TRUE(meta(WalletCoordinator::holdsKey).is_null());
    EXPECT_EQ(meta(WalletCoordinator::jobsKey), json::array({pending}));

    const quint64 commits = store->commits();
    const qint64 id = startWith(h);
    EXPECT_EQ(store->commits(), commits + 1);
    EXPECT_EQ(balance(), 400);
    EXPECT_EQ(meta(WalletCoordinator::holdsKey)[std::to_string(id)], (json{{"ref", h.ref.toStdString()}, {"tokens", 8}}));
    EXPECT_EQ(meta(WalletCoordinator::jobsKey), json::array());
    EXPECT_TRUE(wallet->jobs().empty());
    EXPECT_EQ(store->walletMoves(customerId).at(0).kind, QStringLiteral("wallet_hold"));
}

TEST_F(WalletTest, CancelledHoldIsReleasedOnTheSite)
{
    standin.setWalletTokens(siteUser, 8);
    const std::optional<WalletHold> h = hold(400);
    ASSERT_TRUE(h);
    wallet->cancelHold(*h);
    EXPECT_EQ(balance(), 0);
    EXPECT_EQ(jobKinds(), QStringList{QStringLiteral("release")});
    EXPECT_EQ(meta(WalletCoordinator::jobsKey)[0]["r"], h->ref.toStdString());
    // The site answered this hold: a 404 for it would be final.
    EXPECT_FALSE(meta(WalletCoordinator::jobsKey)[0].contains("p"));
    EXPECT_FALSE(process());
    EXPECT_EQ(standin.walletTokens(siteUser), 8);
    EXPECT_FALSE(standin.heldTokens(h->ref));
}

// A release that reaches the site before the hold it releases gets 404; it
// is tried again while the hold may still come in.
TEST_F(WalletTest, AnEarlyReleaseOutwaitsALateHold)
{
    standin.setWalletTokens(siteUser, 8);
    standin.setWalletHoldLag(1500);
    wallet->hold(customerId, 400, ticket, nullptr, [](std::optional<WalletHold>) {});
    ASSERT_TRUE(spinUntil([&] { return requests("POST", "/brax/wallet/hold") == 1; }));
    const QString ref = QString::fromStdString(meta(WalletCoordinator::jobsKey)[0]["r"].get<std::string>());
    // The gamenet closes and opens again while the site has not taken the hold.
    wallet->dispose();
    restart();
    ASSERT_TRUE(spinUntil([&] { return requests("POST", "/brax/wallet/release") == 1; }));
    EXPECT_TRUE(process());
    EXPECT_EQ(requests("POST", "/brax/wallet/release"), 2);
    ASSERT_EQ(wallet->jobs().size(), 1u);
    ASSERT_TRUE(spinUntil([&] { return standin.heldTokens(ref).has_value(); }));

    clock.advanceSeconds(120);
    EXPECT_FALSE(process());
    EXPECT_TRUE(wallet->jobs().empty());
    EXPECT_EQ(standin.walletSettlements(ref), 1);
    EXPECT_EQ(standin.walletTokens(siteUser), 8);
}

TEST_F(WalletTest, A404ReleaseOfAnUnansweredHoldIsDroppedOnlyAfterTheWait)
{
    struct Case
    {
        const char *name;
        qint64 ageMs;
        bool unanswered;
        bool kept;
    };
    const Case cases[] = {
        {"just queued", 0, true, true},
        {"nine minutes old", 9 * 60 * 1000, true, true},
        {"ten minutes old", WalletCoordinator::lateHoldWaitMs, true, false},
        {"answered hold", 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clock.advanceSeconds(300);
        json release{{"k", "release"}, {"r", "w-unknown"}, {"t", 0}, {"a", 0}, {"at", clock.ms() - c.ageMs}};
        if (c.unanswered)
            release["p"] = true;
        store->setMeta(WalletCoordinator::jobsKey, QString::fromStdString(json::array({release}).dump()));
        restart();
        // A cash report behind it is not held back.
        wallet->enqueue(WalletJob{QStringLiteral("cash"), QStringLiteral("c1-1"), 0, siteUser, 5000, clock.now()});
        EXPECT_EQ(process(), c.kept);
        EXPECT_EQ(jobKinds(), c.kept ? QStringList{QStringLiteral("release")} : QStringList());
    }
}

// ---- settlement ----

TEST_F(WalletTest, ClosedSessionSettlesItsHold)
{
    struct Case
    {
        const char *name;
        qint64 balanceAtClose;
        qint64 holdTokens;
        qint64 balanceAfter;
        const char *kind;
        qint64 jobTokens;
        const char *event;
    };
    const Case cases[] = {
        {"part spent", 120, 4, 20, "capture", 2, "کسر 2 توکن از کیف پول مشتری و بازگشت 2 توکن"},
        {"all spent", 0, 4, 0, "capture", 4, "کسر 4 توکن از کیف پول مشتری و بازگشت 0 توکن"},
        {"in debt", -3000, 4, -3000, "capture", 4, "کسر 4 توکن از کیف پول مشتری و بازگشت 0 توکن"},
        {"nothing spent", 200, 4, 0, "release", 0, "نگهداشت کیف پول بدون مصرف آزاد شد"},
        {"more than held", 900, 4, 700, "release", 0, "نگهداشت کیف پول بدون مصرف آزاد شد"},
        {"under one token", 49, 4, 49, "capture", 4, "کسر 4 توکن از کیف پول مشتری و بازگشت 0 توکن"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setBalance(0);
        const qint64 id = sessionWithHold(c.holdTokens);
        setBalance(c.balanceAtClose);
        const std::size_t queued = wallet->jobs().size();
        closeFree(id);

        EXPECT_EQ(balance(), c.balanceAfter);
        ASSERT_EQ(wallet->jobs().size(), queued + 1);
        const WalletJob job = wallet->jobs().back();
        EXPECT_EQ(job.kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(job.ref, lastHold.ref);
        EXPECT_EQ(job.tokens, c.jobTokens);
        EXPECT_EQ(job.at, clock.now());
        EXPECT_FALSE(meta(WalletCoordinator::holdsKey).contains(std::to_string(id)));
        EXPECT_EQ(meta(WalletCoordinator::jobsKey).size(), queued + 1);
        const std::vector<AgentEvent> events = store->agentEvents(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, QStringLiteral("wallet"));
        EXPECT_EQ(events[0].data, QString::fromUtf8(c.event));
        EXPECT_FALSE(events[0].agentId);

        // The site gets the capture or release; unused tokens go back there.
        EXPECT_FALSE(process());
        EXPECT_TRUE(wallet->jobs().empty());
        EXPECT_EQ(standin.walletTokens(siteUser), c.holdTokens - c.jobTokens);
        EXPECT_FALSE(standin.heldTokens(lastHold.ref));
    }
}

TEST_F(WalletTest, SiteCustomersCashAndCardAreReported)
{
    const qint64 plain = store->saveCustomer(u("علی"), QString(), QStringLiteral("09351234567"));
    store->topUp(customerId, 100000, PayMethod::cash);
    struct Case
    {
        const char *name;
        qint64 customer;
        std::vector<PaymentPart> parts;
        std::optional<qint64> reported;
    };
    const Case cases[] = {
        {"cash and card", customerId, {{PayMethod::cash, 30000}, {PayMethod::card, 30000}}, 60000},
        {"credit and debt left out", customerId, {{PayMethod::cash, 10000}, {PayMethod::credit, 30000},
                                                  {PayMethod::debt, 20000}}, 10000},
        {"all on credit", customerId, {{PayMethod::credit, 10000}, {PayMethod::debt, 50000}}, std::nullopt},
        {"no site account", plain, {{PayMethod::cash, 60000}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = store->startSession(c.customer, deviceId, std::nullopt, tariff(tariffId));
        clock.advanceSeconds(3600); // 60,000 toman of play
        const std::size_t queued = wallet->jobs().size();
        store->closeSession(id, c.customer, 0, QString(), c.parts);
        ASSERT_EQ(wallet->jobs().size(), queued + (c.reported ? 1 : 0));
        if (!c.reported)
            continue;
        const WalletJob job = wallet->jobs().back();
        EXPECT_EQ(job.kind, QStringLiteral("cash"));
        EXPECT_EQ(job.ref, QStringLiteral("c%1-%2").arg(id).arg(clock.ms()));
        EXPECT_EQ(job.siteUserId, siteUser);
        EXPECT_EQ(job.amount, *c.reported);
        EXPECT_EQ(meta(WalletCoordinator::jobsKey).back()["u"], siteUser.toStdString());
    }
    // Settling sends nothing by itself.
    EXPECT_EQ(requests("POST", "/brax/cash"), 0);
    EXPECT_FALSE(process());
    ASSERT_EQ(standin.walletCalls().size(), 2u);
    EXPECT_EQ(standin.walletCalls()[0]["body"]["amountToman"], 60000);
    EXPECT_EQ(standin.walletCalls()[1]["body"]["amountToman"], 10000);
    EXPECT_EQ(standin.walletCalls()[1]["body"]["siteUserId"], siteUser.toStdString());
}

// A crash after the close was committed but before its settlement: the hold
// is settled when the coordinator next starts, or before its next run.
TEST_F(WalletTest, HoldsOfSessionsClosedUnsettledAreSettledLater)
{
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at start" : "before a run");
        setBalance(0);
        const qint64 id = sessionWithHold(4);
        setBalance(120);
        store->onSessionClosed = nullptr; // the settlement never ran
        closeFree(id);
        store->onSessionClosed = [this](qint64 s) { wallet->onSessionClosed(s); };
        EXPECT_TRUE(meta(WalletCoordinator::holdsKey).contains(std::to_string(id)));

        if (atStart) {
            restart();
            EXPECT_EQ(balance(), 20);
            EXPECT_EQ(jobKinds(), QStringList{QStringLiteral("capture")});
            EXPECT_FALSE(process());
        } else {
            EXPECT_FALSE(process());
            EXPECT_EQ(balance(), 20);
        }
        EXPECT_TRUE(meta(WalletCoordinator::holdsKey).empty());
        EXPECT_TRUE(wallet->jobs().empty());
        EXPECT_EQ(standin.capturedTokens(siteUser), atStart ? 2 : 4);
    }
}

// A settlement that fails part way writes nothing: the credit stays, the hold
// stays remembered and nothing is queued; the next run settles it.
TEST_F(WalletTest, FailedSettlementLeavesNothingHalfDone)
{
    const qint64 id = sessionWithHold(4);
    setBalance(120);
    store->db().exec("CREATE TEMP TRIGGER no_events BEFORE INSERT ON agent_events BEGIN SELECT RAISE(ABORT, 'full'); END");
    closeFree(id); // the store drops the hook's error

    EXPECT_EQ(balance(), 120);
    EXPECT_TRUE(meta(WalletCoordinator::holdsKey).contains(std::to_string(id)));
    EXPECT_TRUE(wallet->jobs().empty());
    EXPECT_EQ(meta(WalletCoordinator::jobsKey), json::array());
    EXPECT_TRUE(store->agentEvents(5).empty());

    store->db().exec("DROP TRIGGER no_events");
    EXPECT_FALSE(process());
    EXPECT_EQ(balance(), 20);
    EXPECT_TRUE(meta(WalletCoordinator::holdsKey).empty());
    EXPECT_EQ(standin.capturedTokens(siteUser), 2);
}

TEST_F(WalletTest, SessionWithoutHoldOrSiteMoneyWritesNothing)
{
    const qint64 id = store->startSession(customerId, deviceId, std::nullopt, tariff(tariffId));
    const quint64 commits = store->commits();
    closeFree(id);
    EXPECT_EQ(store->commits(), commits + 1); // the close alone
    EXPECT_TRUE(wallet->jobs().empty());
}

// ---- the queue ----

TEST_F(WalletTest, QueueKeepsOrderAndWaitsAfterAFailure)
{
    standin.setWalletTokens(siteUser, 100);
    std::vector<WalletHold> holds;
    for (int i = 0; i < 3; ++i)
        holds.push_back(*hold(100));
    for (const WalletHold &h : holds)
        wallet->cancelHold(h);

    // The first release fails with 500: nothing behind it is tried.
    standin.http().script("POST", QStringLiteral("/brax/wallet/release"), HttpResponse::json(500, {}));
    EXPECT_TRUE(process());
    EXPECT_EQ(requests("POST", "/brax/wallet/release"), 1);
    EXPECT_EQ(wallet->jobs().size(), 3u);
    EXPECT_EQ(wallet->nextTry(), clock.now().addSecs(120));

    clock.advanceSeconds(119);
    EXPECT_FALSE(process());
    EXPECT_EQ(requests("POST", "/brax/wallet/release"), 1);

    clock.advanceSeconds(1);
    EXPECT_FALSE(process());
    EXPECT_TRUE(wallet->jobs().empty());
    EXPECT_EQ(siteCalls(), (QStringList{QStringLiteral("release ") + holds[0].ref,
                                        QStringLiteral("release ") + holds[1].ref,
                                        QStringLiteral("release ") + holds[2].ref}));
    EXPECT_EQ(store->getMeta(WalletCoordinator::jobsKey), QStringLiteral("[]"));
}

TEST_F(WalletTest, RefusedJobsAreDroppedAndTheRunGoesOn)
{
    struct Case
    {
        int status;
        bool dropped;
    };
    for (const Case c : {Case{400, true}, Case{404, true}, Case{401, false}, Case{409, false}, Case{503, false}}) {
        SCOPED_TRACE(c.status);
        restart();
        store->setMeta(WalletCoordinator::jobsKey, QStringLiteral("[]"));
        restart();
        clock.advanceSeconds(200);
        wallet->enqueue(WalletJob{QStringLiteral("release"), QStringLiteral("wA"), 0, {}, 0, clock.now()});
        WalletJob cash{QStringLiteral("cash"), QStringLiteral("c1-1"), 0, siteUser, 5000, clock.now()};
        wallet->enqueue(cash);
        standin.http().script("POST", QStringLiteral("/brax/wallet/release"),
                              HttpResponse::json(c.status, {{"message", "x"}}));
        EXPECT_EQ(process(), !c.dropped);
        EXPECT_EQ(wallet->jobs().size(), c.dropped ? 0u : 2u);
    }
}

TEST_F(WalletTest, UnknownKindIsDroppedAndSignedOutWaits)
{
    wallet->enqueue(WalletJob{QStringLiteral("refund"), QStringLiteral("w1"), 3, {}, 0, clock.now()});
    EXPECT_FALSE(process());
    EXPECT_TRUE(wallet->jobs().empty());

    wallet->enqueue(WalletJob{QStringLiteral("release"), QStringLiteral("w2"), 0, {}, 0, clock.now()});
    signOut();
    EXPECT_TRUE(process());
    EXPECT_EQ(wallet->jobs().size(), 1u);
    EXPECT_EQ(wallet->nextTry(), clock.now().addSecs(120));
    EXPECT_EQ(requests("POST", "/brax/wallet/release"), 0);
}

TEST_F(WalletTest, StoredQueueIsReadLeniently)
{
    struct Case
    {
        const char *stored;
        QStringList refs;
        qint64 lastAmount = 0;
    };
    const Case cases[] = {
        {R"([{"k":"capture","r":"w1","t":2,"a":0,"at":5},{"k":"release","r":"w2","at":6}])", {"w1", "w2"}},
        // Bad entries are skipped alone.
        {R"([{"k":"capture","r":"w1","t":"2","at":5},7,{"k":"release","r":"w2","at":6},)"
         R"({"k":"cash","r":"c1","u":5,"a":9,"at":7},{"k":"cash","r":"c2","at":"7"},{"r":"w3","at":1},)"
         R"({"k":"release","r":"w4","at":8,"t":null,"a":1.9}])",
         {"w2", "w4"},
         1},
        // Figures out of range are bad entries, as wrong types are.
        {R"([{"k":"capture","r":"w1","t":18446744073709551615,"at":5},{"k":"capture","r":"w2","t":1e300,"at":5},)"
         R"({"k":"capture","r":"w3","t":-2,"at":5},{"k":"cash","r":"c1","u":"x","a":-9,"at":5},)"
         R"({"k":"cash","r":"c2","u":"x","a":1e19,"at":5},{"k":"release","r":"w4","at":18446744073709551615},)"
         R"({"k":"release","r":"w5","at":-1},{"k":"release","r":"w6","at":253402300800000},)"
         R"({"k":"release","r":"w7","at":5,"p":"yes"},)"
         R"({"k":"capture","r":"w8","t":1000000000000,"a":9007199254740992,"at":253402300799999,"p":true}])",
         {"w8"},
         9007199254740992},
        {R"({"k":"capture"})", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        store->setMeta(WalletCoordinator::jobsKey, QString::fromUtf8(c.stored));
        restart();
        QStringList refs;
        for (const WalletJob &j : wallet->jobs())
            refs << j.ref;
        EXPECT_EQ(refs, c.refs);
        if (!refs.isEmpty()) {
            EXPECT_EQ(wallet->jobs().back().amount, c.lastAmount);
        }
        wallet->saveJobs();
        EXPECT_EQ(meta(WalletCoordinator::jobsKey).size(), std::size_t(c.refs.size()));
    }
}

TEST_F(WalletTest, JobJsonKeepsItsKeyOrder)
{
    WalletJob cash{QStringLiteral("cash"), QStringLiteral("c9-1"), 0, siteUser, 7000,
                   QDateTime::fromMSecsSinceEpoch(1234)};
    EXPECT_EQ(cash.toJson().dump(), R"({"k":"cash","r":"c9-1","t":0,"u":"site-user-7","a":7000,"at":1234})");
    WalletJob capture{QStringLiteral("capture"), QStringLiteral("w1"), 3, {}, 0, QDateTime::fromMSecsSinceEpoch(5)};
    EXPECT_EQ(capture.toJson().dump(), R"({"k":"capture","r":"w1","t":3,"a":0,"at":5})");
    EXPECT_EQ(WalletJob::fromJson(json::parse(cash.toJson().dump())), cash);
}

// Jobs stored by an earlier run go out before those made after the restart,
// and each one is struck from the stored queue as soon as the site took it.
TEST_F(WalletTest, StoredJobsGoFirstAndEachIsSavedOnceSent)
{
    store->setMeta(WalletCoordinator::jobsKey,
                   QStringLiteral(R"([{"k":"cash","r":"c1-1","t":0,"u":"site-user-7","a":9000,"at":1}])"));
    restart();
    standin.setWalletTokens(siteUser, 10);
    const WalletHold h = *hold(100);
    wallet->cancelHold(h);
    ASSERT_EQ(wallet->jobs().size(), 2u);

    standin.http().setDelay("POST", QStringLiteral("/brax/wallet/release"), 400);
    bool finished = false;
    wallet->processJobs(nullptr, [&](bool) { finished = true; });
    // While the release waits, the sent cash report is already gone from the store.
    ASSERT_TRUE(spinUntil([&] { return standin.walletCalls().size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return meta(WalletCoordinator::jobsKey).size() == 1; }));
    EXPECT_FALSE(finished);
    EXPECT_EQ(meta(WalletCoordinator::jobsKey)[0]["k"], "release");
    EXPECT_TRUE(wallet->isBusy());
    // A run asked for meanwhile does nothing.
    EXPECT_FALSE(process());
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_EQ(siteCalls(), (QStringList{QStringLiteral("cash c1-1"), QStringLiteral("release ") + h.ref}));
}

// A run writes the stored queue once per batch of jobs the site is done
// with, not once per job: at most one write per batch interval while it
// runs, and one at its end. Jobs the site took before the coordinator is
// disposed are struck from the stored queue by then.
TEST_F(WalletTest, ARunWritesTheQueueOncePerBatch)
{
    for (int i = 0; i < 40; ++i)
        wallet->enqueue(WalletJob{QStringLiteral("release"), QStringLiteral("w%1").arg(i), 0, {}, 0, clock.now()});
    const quint64 writes = store->tableChanges("meta");
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(process()); // unknown refs: 404, dropped
    const qint64 elapsed = took.elapsed();
    EXPECT_TRUE(wallet->jobs().empty());
    EXPECT_EQ(meta(WalletCoordinator::jobsKey), json::array());
    EXPECT_EQ(requests("POST", "/brax/wallet/release"), 40);
    EXPECT_LE(store->tableChanges("meta") - writes, quint64(elapsed / WalletCoordinator::saveBatchMs + 1));

    // Disposed while the second job waits.
    wallet->enqueue(WalletJob{QStringLiteral("release"), QStringLiteral("wA"), 0, {}, 0, clock.now()});
    wallet->enqueue(WalletJob{QStringLiteral("release"), QStringLiteral("wB"), 0, {}, 0, clock.now()});
    HttpResponse late = HttpResponse::json(404, {});
    late.delayMs = 5000;
    standin.http().script("POST", QStringLiteral("/brax/wallet/release"), HttpResponse::json(404, {}));
    standin.http().script("POST", QStringLiteral("/brax/wallet/release"), late);
    wallet->processJobs();
    ASSERT_TRUE(spinUntil([&] { return requests("POST", "/brax/wallet/release") == 42; }));
    wallet->dispose();
    ASSERT_EQ(meta(WalletCoordinator::jobsKey).size(), 1u);
    EXPECT_EQ(meta(WalletCoordinator::jobsKey)[0]["r"], "wB");
}

// Jobs made while a run waits for the site wait for the next run.
TEST_F(WalletTest, JobsQueuedDuringARunWaitForTheNext)
{
    wallet->enqueue(WalletJob{QStringLiteral("release"), QStringLiteral("wX"), 0, {}, 0, clock.now()});
    standin.http().setDelay("POST", QStringLiteral("/brax/wallet/release"), 300);
    bool finished = false;
    wallet->processJobs(nullptr, [&](bool) { finished = true; });
    wallet->enqueue(WalletJob{QStringLiteral("release"), QStringLiteral("wY"), 0, {}, 0, clock.now()});
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_EQ(requests("POST", "/brax/wallet/release"), 1);
    ASSERT_EQ(wallet->jobs().size(), 1u);
    EXPECT_EQ(wallet->jobs()[0].ref, QStringLiteral("wY"));
    EXPECT_EQ(meta(WalletCoordinator::jobsKey)[0]["r"], "wY");
}

// An answer that arrives after the gamenet closed touches nothing.
TEST_F(WalletTest, DisposedCoordinatorIgnoresLateAnswers)
{
    wallet->enqueue(WalletJob{QStringLiteral("release"), QStringLiteral("wZ"), 0, {}, 0, clock.now()});
    standin.http().setDelay("POST", QStringLiteral("/brax/wallet/release"), 200);
    wallet->processJobs();
    wallet->dispose();
    ASSERT_TRUE(spinUntil([&] { return requests("POST", "/brax/wallet/release") == 1; }));
    QTest::qWait(400);
    EXPECT_EQ(meta(WalletCoordinator::jobsKey)[0]["r"], "wZ");

    standin.setWalletTokens(siteUser, 10);
    std::optional<std::optional<WalletHold>> result;
    wallet->hold(customerId, 100, ticket, nullptr, [&](std::optional<WalletHold> h) { result = h; });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(requests("POST", "/brax/wallet/hold"), 0);
}

} // namespace
