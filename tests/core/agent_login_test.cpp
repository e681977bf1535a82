// Customer logins at an agent PC: tickets and their nonces, every answer of
// the login, the site-wallet hold and what becomes of it on every way out,
// and the logout.
#include "tests/core/agent_fixture.h"

#include "core/store.h"
#include "tavrin_lan/json_read.h"

#include <QRegularExpression>

namespace {

// Takes customer logins at an agent PC from ticket to closed session and checks what each way out
// leaves in the store, the wallet queue and the site. A minted ticket goes through acceptTicket,
// which uses up its nonce, and its data goes to customerLogin, which may wait for a wallet hold
// before it answers through a callback, so the tests turn the event loop until the answer is in. A
// granted hold counts as balance of the customer, so when no session comes of it, it must be taken
// back and released on the site. Time is a clock moved by hand.
const QString kSiteUser = QStringLiteral("site-7");

// One site user, two PCs and one agent that is paired and bound to the first PC. The second PC
// serves the conflicts: the customer already sitting elsewhere, or two logins racing for one
// customer.
class AgentLoginTest : public AgentTest
{
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        // 1000 toman a minute, billed by the minute: 8 hours cost 480000.
        tariffId = hourly(60000, {}, 1);
        device = addDevice(u("PC 1"));
        otherDevice = addDevice(u("PC 2"));
        // The tariff and the PCs were added after the base set-up, so the floor is reloaded before
        // the manager starts and before the agent is bound to one of them.
        floor->reload();
        start();
        agent = boundAgent(device);
        standin.addSiteUser(user);
    }

    QString ticket() { return standin.mintTicket(gamenetId, user); }

    qint64 customerId()
    {
        // Zero means that the site user has no local customer yet. A login creates that row
        // itself, so a test can tell from the id whether one was made.
        const auto c = store->customerBySiteUser(kSiteUser);
        return c ? c->id : 0;
    }
    // The site user's local customer, made now when missing.
    qint64 ensureCustomer() { return store->customerForSiteUser(user.name, user.phone, kSiteUser).id; }
    void setBalance(qint64 value)
    {
        // Written straight to the table, so no payment or event comes with it. The customer is
        // created while the arguments are built, before the UPDATE runs; otherwise the first call
        // would change no row.
        store->db().exec("UPDATE customers SET balance = ? WHERE id = ?", {value, ensureCustomer()});
    }
    // Needs an existing customer, because the lookup is dereferenced unchecked. Call setBalance or
    // a login that gets as far as making the customer first.
    qint64 balance() { return store->customer(customerId())->balance; }

    // A login through the manager, answered.
    LoginResult login(const QString &agentId)
    {
        // Each call mints a new ticket, so repeated logins in one test are not refused for a used
        // nonce.
        const std::optional<CustomerTicketData> data = manager->acceptTicket(ticket());
        EXPECT_TRUE(data.has_value());
        // Two layers of optional: the outer one is empty until the callback has run, the inner one
        // is empty when the manager ended the login without an answer, as it does after dispose().
        std::optional<std::optional<LoginResult>> result;
        try {
            manager->customerLogin(agentId, *data, [&](std::optional<LoginResult> r) { result = r; });
        } catch (const std::exception &e) {
            // An exception becomes a recorded failure and a result that matches no expected one,
            // so the table of refusals goes on with its next case instead of ending there.
            ADD_FAILURE() << e.what();
            return LoginResult::fail(QStringLiteral("thrown"), QString());
        }
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        // A timeout and an empty answer both come back as "failed", which is not a reason the
        // tests expect, so either one shows up in the caller's comparison.
        return result && *result ? **result : LoginResult::fail(QStringLiteral("failed"), QString());
    }

    // Counts the requests that reached the standin, so zero means that the login did not ask the
    // site at all.
    int holdRequests() const { return standin.http().count("POST", QStringLiteral("/brax/wallet/hold")); }

    QStringList jobKinds()
    {
        QStringList kinds;
        // The kinds stay in queue order, so comparing with a one-element list also proves that no
        // other job is waiting.
        for (const WalletJob &j : wallet->jobs())
            kinds << j.kind;
        return kinds;
    }

    CloudStandin::SiteUser user{kSiteUser, u("سارا"), QStringLiteral("09121112233")};
    qint64 tariffId = 0;
    qint64 device = 0;
    qint64 otherDevice = 0;
    // This is the identity from pairing, not a connection. Tests that need frames open one with
    // online(agent); the others call the manager with the id alone.
    PairResult agent;
};

LoginResult refused(const char *reason, const QString &message)
{
    return LoginResult::fail(QString::fromLatin1(reason), message);
}

} // namespace

// ---- tickets ----

TEST_F(AgentLoginTest, ATicketLogsInOnceEvenAcrossARestart)
{
    const QString t = ticket();
    // Accepting is what uses the ticket up, before any login is tried with it, so the second call
    // on the next line is refused although no session was started.
    ASSERT_TRUE(manager->acceptTicket(t).has_value());
    EXPECT_FALSE(manager->acceptTicket(t).has_value());
    // The used nonce is kept in the gamenet file with its keep-until time.
    const Json nonces = meta(QStringLiteral("agent.nonces"));
    ASSERT_EQ(nonces.size(), 1u);
    // The time is kept in milliseconds but built from whole seconds. With the clock at 10500 ms it
    // is (10 + 300) * 1000 + 600000 = 910000; the half second is dropped.
    EXPECT_EQ(nonces.begin().value(), (clock.ms() / 1000 + 300) * 1000 + 600 * 1000);

    // Another run of the program on the same file refuses it too.
    agents.clear();
    // The new manager starts with nothing in memory, so its refusal has to come from the nonce
    // list in the file.
    manager.reset();
    makeManager();
    start();
    EXPECT_FALSE(manager->acceptTicket(t).has_value());

    // Nonces past their keep-until time are pruned when the list is written.
    clock.advanceSeconds(300 + 600 + 1);
    // After 901 seconds the first nonce is one second past its time. Accepting a new ticket writes
    // the list, and that write is what drops the old entry.
    EXPECT_TRUE(manager->acceptTicket(ticket()).has_value());
    EXPECT_EQ(meta(QStringLiteral("agent.nonces")).size(), 1u);
    // The size alone would also be 1 if the old nonce had stayed and the new one had not been
    // stored, so the keys are compared too.
    EXPECT_NE(meta(QStringLiteral("agent.nonces")).begin().key(), nonces.begin().key());
}

TEST_F(AgentLoginTest, WithoutAKeySettingEveryTicketIsBad)
{
    agents.clear();
    manager.reset();
    // The variable is removed before the new manager is constructed, so it is missing at whatever
    // moment the key is read. The ticket itself is minted as in the other tests, which leaves the
    // missing key as the reason for the refusal.
    qunsetenv("BRAX_TICKET_PUBLIC_KEY");
    manager = std::make_unique<AgentManager>(*floor, gamenetId, std::nullopt, u("گیمنت"), *wallet);
    EXPECT_FALSE(manager->acceptTicket(ticket()).has_value());
}

// ---- the answers of a login ----

TEST_F(AgentLoginTest, EveryRefusalOfTheLogin)
{
    struct Case
    {
        const char *name;
        // Runs just before its own login, not while the table is built. All cases share one store,
        // so arranging them up front would mix their states.
        std::function<QString()> arrange; // answers the agent id to log in with
        LoginResult expected;
    };
    const std::vector<Case> cases = {
        {"unknown agent", [&] { return QStringLiteral("ag_000000000000"); },
         refused("unknown-agent", u("این کامپیوتر در Brax ثبت نیست"))},
        {"no device",
         [&] { return pairMachine(QStringLiteral("m-unbound")).agentId; },
         refused("no-device", u("این کامپیوتر هنوز در Brax به دستگاهی وصل نشده؛ به صندوق مراجعه کنید"))},
        {"archived device",
         [&] {
             // The PC is archived after the agent was bound to it. A binding to an archived PC is
             // answered like no binding at all.
             const qint64 gone = addDevice(u("PC 3"));
             const PairResult id = boundAgent(gone, QStringLiteral("m-archived"));
             store->archiveDevice(gone);
             return id.agentId;
         },
         refused("no-device", u("این کامپیوتر هنوز در Brax به دستگاهی وصل نشده؛ به صندوق مراجعه کنید"))},
        {"maintenance",
         [&] {
             store->setMaintenance(device, true);
             return agent.agentId;
         },
         refused("maintenance", u("این کامپیوتر در حال تعمیر است"))},
        {"a counter session without a customer",
         [&] {
             store->startSession(std::nullopt, device, std::nullopt, tariff(tariffId));
             return agent.agentId;
         },
         refused("busy", u("این کامپیوتر الان برای شخص دیگری فعال است"))},
        {"another customer's session",
         [&] {
             const qint64 other = store->saveCustomer(u("نیما"), QString(), QStringLiteral("09120000001"));
             store->startSession(other, device, std::nullopt, tariff(tariffId));
             return agent.agentId;
         },
         refused("busy", u("این کامپیوتر الان برای شخص دیگری فعال است"))},
        {"own session on another PC",
         [&] {
             store->startSession(ensureCustomer(), otherDevice, std::nullopt, tariff(tariffId));
             floor->reload();
             return agent.agentId;
         },
         refused("already-active", u("شما روی «PC 2» نشست باز دارید؛ اول آن را ببندید"))},
        {"own session on a PC no longer on the floor",
         [&] {
             store->startSession(ensureCustomer(), otherDevice, std::nullopt, tariff(tariffId));
             // The open session stays behind while its PC leaves the floor, so the reload finds no
             // name for it and the message falls back to a general word for another computer.
             store->db().exec("UPDATE devices SET archived = 1 WHERE id = ?", {otherDevice});
             floor->reload();
             return agent.agentId;
         },
         refused("already-active", u("شما روی «کامپیوتر دیگر» نشست باز دارید؛ اول آن را ببندید"))},
        {"no tariff",
         [&] {
             store->archiveTariff(tariffId);
             floor->reload();
             return agent.agentId;
         },
         refused("no-tariff", u("برای این کامپیوتر تعرفهای تعریف نشده؛ به صندوق مراجعه کنید"))},
        {"debt",
         [&] {
             // The balance is negative, but the message names the debt as a positive amount: -5000
             // is shown as 5000.
             setBalance(-5000);
             return agent.agentId;
         },
         refused("has-debt", u("شما 5000 تومان بدهی دارید؛ برای تسویه به صندوق مراجعه کنید"))},
        {"no credit and nothing in the site wallet",
         [&] {
             // One toman short of a minute: 999 / 1000 gives no whole minute, and the wallet was
             // set to 0 tokens after the previous case.
             setBalance(999);
             return agent.agentId;
         },
         refused("no-credit", u("اعتبار شما کافی نیست؛ کیف پول تاورین را شارژ کن یا به صندوق مراجعه کن"))},
        {"the site unreachable",
         [&] {
             // 500 tokens are worth 25000 toman, or 25 minutes, so credit is there and the dropped
             // connection alone causes the refusal. The customer gets the same answer as with an
             // empty wallet.
             standin.setWalletTokens(kSiteUser, 500);
             standin.http().script("POST", QStringLiteral("/brax/wallet/hold"), HttpResponse::dropConnection(), -1);
             return agent.agentId;
         },
         refused("no-credit", u("اعتبار شما کافی نیست؛ کیف پول تاورین را شارژ کن یا به صندوق مراجعه کن"))},
        {"the start refused by the store",
         [&] {
             // 10000 toman pay for ten minutes, so the login passes the credit check and reaches
             // the INSERT that the trigger aborts.
             setBalance(10000);
             store->db().exec("CREATE TEMP TRIGGER no_start BEFORE INSERT ON sessions "
                              "BEGIN SELECT RAISE(ABORT, 'full'); END");
             return agent.agentId;
         },
         refused("error", u("عملیات انجام نشد؛ دوباره تلاش کن"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString agentId = c.arrange();
        EXPECT_EQ(login(agentId), c.expected);
        // Undo the case's arrangement for the next one.
        store->db().exec("DROP TRIGGER IF EXISTS no_start");
        // Sessions are closed by plain SQL, which charges nobody. Left open, one would make the
        // next login busy or already active and hide the refusal under test.
        store->db().exec("UPDATE sessions SET status = 'closed', ended_at = ? WHERE status != 'closed'", {clock.ms()});
        store->db().exec("UPDATE devices SET maintenance = 0, archived = 0 WHERE id IN (?, ?)", {device, otherDevice});
        store->db().exec("UPDATE tariffs SET archived = 0");
        store->db().exec("UPDATE customers SET balance = 0");
        standin.http().clearScripts();
        standin.setWalletTokens(kSiteUser, 0);
        // The rows were changed behind the floor's back, so it has to read them again before the
        // next case.
        floor->reload();
    }
    // The local customer was made at the first refusal that got that far, and kept.
    EXPECT_NE(customerId(), 0);
    EXPECT_EQ(store->customer(customerId())->name, u("سارا"));
}

TEST_F(AgentLoginTest, ABalanceThatPaysForEightHoursStartsAtOnceWithoutTheSite)
{
    // 500000 toman cover more than the 480000 that eight hours cost, so no hold is needed.
    setBalance(500000);
    EXPECT_EQ(login(agent.agentId), LoginResult::success());
    EXPECT_EQ(holdRequests(), 0);
    const SessionRow s = *store->openSessionOfDevice(device);
    EXPECT_EQ(s.customerId, customerId());
    EXPECT_EQ(s.agentId, agent.agentId);
    // 500000 / 1000 = 500 minutes: the limit is what the whole balance pays for, and the eight
    // hours are no cap on it.
    EXPECT_EQ(s.limitMinutes, 500);
    EXPECT_EQ(s.customer, u("سارا"));
    ASSERT_EQ(events(QStringLiteral("login")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("login"))[0].data, u("سارا روی PC 1"));
    EXPECT_TRUE(events(QStringLiteral("wallet")).empty());

    // The same customer again: still one session; paused, it is resumed.
    EXPECT_EQ(login(agent.agentId), LoginResult::success());
    EXPECT_EQ(store->openSessions().size(), 1u);
    store->pauseSession(s.id);
    EXPECT_EQ(login(agent.agentId), LoginResult::success());
    EXPECT_EQ(store->session(s.id)->status, SessionStatus::active);
}

TEST_F(AgentLoginTest, TheSiteWalletTopsUpWhatTheBalanceLacks)
{
    setBalance(0);
    standin.setWalletTokens(kSiteUser, 200); // 10000 toman
    // A pending message of the PC goes away with a new session.
    BraxStore::StartSessionFields byAgent;
    byAgent.agentId = agent.agentId;
    // A session with a limit of one minute, started in the agent's name. Two minutes later tick()
    // closes it and leaves a message for the PC, which the coming login has to clear.
    const qint64 sid0 = store->startSession(ensureCustomer(), device, 1, tariff(tariffId), byAgent);
    floor->reload();
    clock.advanceSeconds(120);
    manager->tick();
    ASSERT_EQ(store->session(sid0)->status, SessionStatus::closed);
    ASSERT_TRUE(manager->messageOf(agent.agentId).has_value());
    // Ending the first session may have changed the balance. Starting again from 0 makes the final
    // 10000 the hold and nothing else.
    setBalance(0);

    EXPECT_EQ(login(agent.agentId), LoginResult::success());
    const Json asked = standin.http().lastRequest("POST", QStringLiteral("/brax/wallet/hold"))->json();
    // With nothing on the balance the whole eight hours are asked for: 480000 / 50 = 9600 tokens.
    // The site grants the 200 it has, which is 200 * 50 = 10000 toman and so ten minutes.
    EXPECT_EQ(asked["maxTokens"], 480000 / 50);
    const SessionRow s = *store->openSessionOfDevice(device);
    EXPECT_EQ(s.limitMinutes, 10);
    EXPECT_EQ(balance(), 10000);
    EXPECT_EQ(meta(QStringLiteral("wallet.holds"))[std::to_string(s.id)]["tokens"], 200);
    ASSERT_EQ(events(QStringLiteral("wallet")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("wallet"))[0].data, u("نگهداشت 200 توکن (10000 تومان) از کیف پول سارا"));
    EXPECT_FALSE(manager->messageOf(agent.agentId).has_value());
}

// ---- through the agent's own frames ----

TEST_F(AgentLoginTest, TheAgentGetsItsAnswerUnderItsRequestIdThenItsState)
{
    TestAgent *pc = online(agent);
    ASSERT_TRUE(received(pc, "state"));
    setBalance(500000);

    const QString t = ticket();
    const QString first = pc->login(t);
    ASSERT_TRUE(received(pc, "loginResult"));
    Frame answer = *pc->last(QStringLiteral("loginResult"));
    EXPECT_EQ(answer.r, first);
    EXPECT_EQ(answer.d, (Json{{"ok", true}, {"reason", nullptr}, {"message", nullptr}}));
    // The loginResult is already in the list, so a state frame at the very end must have come
    // after it. Waiting for just any state would be met by the one from connecting.
    ASSERT_TRUE(spinUntil([&] { return pc->received().back().y == QLatin1String("state"); }));
    EXPECT_EQ(pc->received().back().d["mode"], "active");

    // The same ticket again, and a ticket of nonsense: bad-ticket.
    for (const QString &bad : {t, QStringLiteral("nonsense")}) {
        const QString rid = pc->login(bad);
        // An earlier loginResult is already there, so the wait goes by request id; a wait for the
        // frame type alone would end at once with the old answer.
        ASSERT_TRUE(spinUntil([&] { return pc->last(QStringLiteral("loginResult"))->r == rid; }));
        EXPECT_EQ(pc->last(QStringLiteral("loginResult"))->d,
                  (Json{{"ok", false}, {"reason", "bad-ticket"}, {"message", "ورود تأیید نشد؛ دوباره امتحان کن"}}));
    }
    EXPECT_EQ(pc->badHallFrames(), 0);
    EXPECT_EQ(store->openSessions().size(), 1u);

    // Logout closes the session this agent started, on the customer's account.
    clock.advanceSeconds(90);
    pc->logout();
    ASSERT_TRUE(spinUntil([&] { return store->openSessions().empty(); }));
    const SessionRow closed = store->closedSessions(device, 1).at(0);
    EXPECT_EQ(closed.note, u("خروج مشتری"));
    // 90 seconds are billed as two started minutes, 2 * 1000 = 2000, which leaves 500000 - 2000 =
    // 498000 on the account.
    EXPECT_EQ(closed.amount, 2000);
    EXPECT_EQ(balance(), 498000);
    EXPECT_EQ(events(QStringLiteral("session-closed"))[0].data, u("خروج مشتری (سارا)"));
    ASSERT_TRUE(spinUntil([&] { return pc->received().back().d["mode"] == "locked"; }));
}

TEST_F(AgentLoginTest, ALogoutLeavesACounterSessionRunning)
{
    TestAgent *pc = online(agent);
    const qint64 sid = store->startSession(std::nullopt, device, std::nullopt, tariff(tariffId));
    pc->logout();
    // A logout that changes nothing sends no answer to wait for. The pong to a later ping on the
    // same connection shows that the logout has been handled.
    pc->ping(1);
    ASSERT_TRUE(received(pc, "pong"));
    EXPECT_EQ(store->session(sid)->status, SessionStatus::active);
}

TEST_F(AgentLoginTest, AStoreErrorInALoginAnswersErrorAndWritesNothing)
{
    TestAgent *pc = online(agent);
    // The site user has no local customer yet, so this login must insert one and fails there,
    // before any session or hold.
    store->db().exec("CREATE TEMP TRIGGER no_customer BEFORE INSERT ON customers "
                     "BEGIN SELECT RAISE(ABORT, 'disk'); END");
    const QString before = contentOf(*store);
    const QString rid = pc->login(ticket());
    ASSERT_TRUE(received(pc, "loginResult"));
    EXPECT_EQ(pc->last(QStringLiteral("loginResult"))->r, rid);
    EXPECT_EQ(pc->last(QStringLiteral("loginResult"))->d,
              (Json{{"ok", false}, {"reason", "error"}, {"message", "خطا در ورود؛ به صندوق مراجعه کنید"}}));
    // Only the used nonce was written.
    QString after = contentOf(*store);
    // The nonce row is cut from both dumps, since accepting the ticket writes it before the error.
    // remove() changes its string in place, hence the copy of the const one.
    EXPECT_EQ(after.remove(QRegularExpression(QStringLiteral("agent\\.nonces\\|[^\\n]*\\n"))),
              QString(before).remove(QRegularExpression(QStringLiteral("agent\\.nonces\\|[^\\n]*\\n"))));
    EXPECT_EQ(pc->closedCount(), 0);
}

// ---- every way out after a hold ----

TEST_F(AgentLoginTest, AHoldIsGivenBackWhenTheStartFails)
{
    setBalance(0);
    standin.setWalletTokens(kSiteUser, 200);
    store->db().exec("CREATE TEMP TRIGGER no_start BEFORE INSERT ON sessions BEGIN SELECT RAISE(ABORT, 'x'); END");
    EXPECT_EQ(login(agent.agentId).reason, QStringLiteral("error"));
    EXPECT_EQ(balance(), 0);
    // The 200 tokens were held on the site, so setting the balance back is not enough; the release
    // job is what returns them there.
    EXPECT_EQ(jobKinds(), QStringList{QStringLiteral("release")});
    EXPECT_TRUE(meta(QStringLiteral("wallet.holds")).is_null() || meta(QStringLiteral("wallet.holds")).empty());
}

TEST_F(AgentLoginTest, OneCustomerCannotStartTwoPcsWhileTheSiteAnswers)
{
    const PairResult second = boundAgent(otherDevice, QStringLiteral("m-2"));
    setBalance(0);
    // Each login may ask for 9600 tokens, so two need 19200. With less, the second could be
    // refused for lack of credit and the race would not be tested.
    standin.setWalletTokens(kSiteUser, 20000); // enough for both to be held
    // The delay keeps both requests open together. Neither customerLogin finds an open session
    // when it begins, so the check has to be made again once the hold is back.
    standin.http().setDelay("POST", QStringLiteral("/brax/wallet/hold"), 300);

    std::optional<std::optional<LoginResult>> a;
    std::optional<std::optional<LoginResult>> b;
    manager->customerLogin(agent.agentId, *manager->acceptTicket(ticket()), [&](auto r) { a = r; });
    manager->customerLogin(second.agentId, *manager->acceptTicket(ticket()), [&](auto r) { b = r; });
    ASSERT_TRUE(spinUntil([&] { return a && b; }));
    ASSERT_TRUE(*a && *b);
    // Either login may win, so the reasons are compared as a set. A success has no reason and is
    // written as "ok" here.
    const QStringList reasons = {(*a)->reason.value_or(QStringLiteral("ok")), (*b)->reason.value_or(QStringLiteral("ok"))};
    EXPECT_TRUE(reasons.contains(QStringLiteral("ok")));
    EXPECT_TRUE(reasons.contains(QStringLiteral("already-active")));
    EXPECT_EQ(store->openSessions().size(), 1u);
    // The loser's hold was given back: the balance holds the winner's hold only.
    const SessionRow s = store->openSessions()[0];
    const qint64 held = meta(QStringLiteral("wallet.holds"))[std::to_string(s.id)]["tokens"].get<qint64>();
    // Nothing is charged while the session runs, so the balance must equal the winner's tokens at
    // 50 toman each. A hold the loser left behind would make it larger.
    EXPECT_EQ(balance(), held * 50);
    EXPECT_EQ(jobKinds(), QStringList{QStringLiteral("release")});
}

TEST_F(AgentLoginTest, ALoginWhoseAgentLeftDuringTheWaitStillEndsItsHoldCleanly)
{
    TestAgent *pc = online(agent);
    setBalance(0);
    standin.setWalletTokens(kSiteUser, 200);
    standin.http().setDelay("POST", QStringLiteral("/brax/wallet/hold"), 300);
    pc->login(ticket());
    ASSERT_TRUE(spinUntil([&] { return holdRequests() == 1; }));
    pc->socket().abort();
    // The manager must notice the lost connection while the hold reply is still delayed; otherwise
    // the answer could go out before the agent is gone.
    ASSERT_TRUE(spinUntil([&] { return !manager->isOnline(agent.agentId); }));
    // The session starts with its hold kept; nobody is there for the answer.
    ASSERT_TRUE(spinUntil([&] { return store->openSessionOfDevice(device).has_value(); }));
    const SessionRow s = *store->openSessionOfDevice(device);
    EXPECT_EQ(meta(QStringLiteral("wallet.holds"))[std::to_string(s.id)]["tokens"], 200);
    EXPECT_EQ(pc->count(QStringLiteral("loginResult")), 0);
}

TEST_F(AgentLoginTest, AHoldComingBackAfterTheAgentLinkClosedIsGivenBack)
{
    setBalance(0);
    standin.setWalletTokens(kSiteUser, 200);
    standin.http().setDelay("POST", QStringLiteral("/brax/wallet/hold"), 300);
    std::optional<std::optional<LoginResult>> result;
    manager->customerLogin(agent.agentId, *manager->acceptTicket(ticket()), [&](auto r) { result = r; });
    ASSERT_TRUE(spinUntil([&] { return holdRequests() == 1; }));
    manager->dispose();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    // The callback does run, but with an empty answer: a caller waiting for the login is let go
    // without being told of a success or a refusal.
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(store->openSessions().empty());
    EXPECT_EQ(balance(), 0);
    EXPECT_EQ(jobKinds(), QStringList{QStringLiteral("release")});
}

TEST_F(AgentLoginTest, AHoldOnItsWayWhenTheGamenetClosesIsReleasedOnTheSite)
{
    setBalance(0);
    standin.setWalletTokens(kSiteUser, 200);
    standin.http().setDelay("POST", QStringLiteral("/brax/wallet/hold"), 300);
    manager->customerLogin(agent.agentId, *manager->acceptTicket(ticket()), [](auto) {});
    ASSERT_TRUE(spinUntil([&] { return holdRequests() == 1; }));
    // The ref the hold was asked under is the link between hold and release, so it is read from
    // the request to find the same one in the stored job and on the site.
    const QString ref = QString::fromStdString(
        standin.http().lastRequest("POST", QStringLiteral("/brax/wallet/hold"))->json()["sessionRef"].get<std::string>());
    // The services go in their order: the agent link, then the wallet, then the store.
    manager->dispose();
    wallet->dispose();
    // Its release also stays on the stored queue for the next opening.
    EXPECT_EQ(meta(QStringLiteral("wallet.jobs"))[0]["r"], ref.toStdString());
    // The queue was read above because the store is closed here. The release that follows has to
    // reach the site without the store.
    store->close();
    ASSERT_TRUE(spinUntil([&] {
        return standin.http().count("POST", QStringLiteral("/brax/wallet/release")) == 1 &&
               standin.walletTokens(kSiteUser) == 200;
    }));
    EXPECT_FALSE(standin.heldTokens(ref).has_value());
}
