// The agent server against our own test agent over loopback: discovery, the
// upgrade, pairing and its rate limit, the hello, signed frames, and what
// every kind of bad input gets.
#include "tests/core/agent_fixture.h"

#include "core/store.h"
#include "tavrin_lan/json_read.h"
#include "tavrin_lan/lan_bytes.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

// Goes through JsonRead, so a missing member gives an empty string instead of throwing. A test
// that compares with a filled text then fails cleanly.
QString text(const Json &payload, const char *key)
{
    return JsonRead::text(JsonRead::member(payload, key)).value_or(QString());
}

// One wording for several refusals: malformed codes, a missing or empty machine id, a wrong code
// and a voided one. The tests pin that the agent cannot tell these apart.
const QString kWrongCode = QStringLiteral("کد اشتباه است یا منقضی شده");
// The address limit has its own wording, which is how the tests know that a refusal came from the
// rate limit and not from the code check.
const QString kTooMany = QStringLiteral("تلاشهای زیاد؛ یک دقیقه بعد دوباره امتحان کن");

// Every test begins with the manager already started under the fixture's options. A test that
// needs other options resets the manager, builds a new one and calls start() again. Time limits
// are tested by moving the fixture's clock and then calling reap() by hand, so no test has to wait
// out real seconds.
class AgentServerTest : public AgentTest
{
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        start();
    }

    // One pairing attempt on a connection of its own from the address:
    // "paired" or the refusal's message.
    QString pairAttempt(const QString &code, const QHostAddress &source)
    {
        TestAgent::Options o;
        o.port = port();
        o.source = source;
        // The number of agents made so far goes into the machine id, so repeated attempts come
        // from different machines: with two agents in the list the next is "m-2".
        o.machineId = QStringLiteral("m-%1").arg(agents.size());
        o.pairCode = code;
        o.autoHandshake = true;
        // The list owns the agent, so it outlives this call. The raw pointer taken from it stays
        // valid when the vector grows, because only the unique_ptr moves.
        agents.push_back(std::make_unique<TestAgent>(o));
        TestAgent *agent = agents.back().get();
        agent->connectToHall();
        EXPECT_TRUE(spinUntil([&] {
            // Counting both answers ends the wait on either outcome; the caller then compares the
            // returned text with the one it expects.
            return agent->count(QStringLiteral("pairFail")) + agent->count(QStringLiteral("paired")) > 0;
        }));
        const auto fail = agent->last(QStringLiteral("pairFail"));
        return fail ? text(fail->d, "message") : QStringLiteral("paired");
    }

    // What a raw TCP client gets for the bytes it sends, until the server closes.
    QByteArray rawExchange(const QByteArray &request, bool waitForClose = true)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port());
        EXPECT_TRUE(socket.waitForConnected(3000));
        socket.write(request);
        QByteArray answer;
        spinUntil([&] {
            // Reading inside the loop gathers an answer that arrives in pieces. With waitForClose
            // the loop ends on the disconnect, otherwise on the first bytes.
            answer += socket.readAll();
            return waitForClose ? socket.state() == QAbstractSocket::UnconnectedState : !answer.isEmpty();
        });
        // Picks up whatever is still buffered after the last pass of the loop, so the end of an
        // answer is not lost to the close.
        return answer + socket.readAll();
    }
};

} // namespace

// ---- discovery ----

TEST_F(AgentServerTest, DiscoveryAnswersOnlyTheExactRequest)
{
    // A discovery port of 0 means that nothing is bound. Without this check the cases that expect
    // silence would pass without testing anything.
    ASSERT_NE(manager->server().discoveryPort(), 0);
    const struct
    {
        const char *name;
        QByteArray datagram;
        bool answered;
    } cases[] = {
        {"plain", "TAVRIN-BRAX-DISCOVER", true},
        {"space before, line feed after", " TAVRIN-BRAX-DISCOVER\n", true},
        {"one more letter", "TAVRIN-BRAX-DISCOVERX", false},
        {"lower case", "tavrin-brax-discover", false},
        {"bad UTF-8 around", "\xff TAVRIN-BRAX-DISCOVER", false},
    };
    // The rows show that whitespace around the request is trimmed, while the rest must match to
    // the letter and in case; a stray 0xff byte is not trimmed away.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A socket for each case, so a late answer to one datagram cannot be taken for an answer
        // to the next.
        QUdpSocket socket;
        ASSERT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
        socket.writeDatagram(c.datagram, QHostAddress::LocalHost, manager->server().discoveryPort());
        // An expected answer may take up to 3 s and ends the wait when it comes. Silence can only
        // be shown by waiting the whole time, hence the short 200 ms there.
        const bool got = spinUntil([&] { return socket.hasPendingDatagrams(); }, c.answered ? 3000 : 200);
        ASSERT_EQ(got, c.answered);
        if (got) {
            // The reply holds the port that the HTTP server really got, which matters because the
            // tests let the system choose it, and then the gamenet's name.
            EXPECT_EQ(QString::fromUtf8(socket.receiveDatagram().data()),
                      QStringLiteral("TAVRIN-BRAX|%1|").arg(port()) + u("گیمنت آزمون"));
        }
    }
}

// ---- HTTP ----

TEST_F(AgentServerTest, OnlyAnUpgradeAtAgentBecomesAConnection)
{
    // Kept complete and valid, so that a request using it is refused for its path, method or size
    // and not for a missing upgrade header.
    const QByteArray upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                               "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    const struct
    {
        const char *name;
        QByteArray request;
        // Two ways to refuse: true is a full 404 with an empty body, false is a close without a
        // single byte. The second goes to heads past 8 KiB (8192 bytes); the padding alone is
        // 9000, so it makes no difference whether the end of the head follows.
        bool notFound;
    } cases[] = {
        {"GET /agent without upgrade", "GET /agent HTTP/1.1\r\nHost: x\r\n\r\n", true},
        {"another path", "GET /agents HTTP/1.1\r\nHost: x\r\n" + upgrade + "\r\n", true},
        {"a query", "GET /agent?x=1 HTTP/1.1\r\nHost: x\r\n" + upgrade + "\r\n", true},
        {"POST", "POST /agent HTTP/1.1\r\nHost: x\r\n" + upgrade + "\r\n", true},
        {"old version", "GET /agent HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n\r\n",
         true},
        {"head over 8 KiB", "GET /agent HTTP/1.1\r\nX-Pad: " + QByteArray(9000, 'a') + "\r\n" + upgrade + "\r\n",
         false},
        {"no end of head within 8 KiB", "GET /agent HTTP/1.1\r\nX-Pad: " + QByteArray(9000, 'a'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray answer = rawExchange(c.request);
        if (c.notFound)
            EXPECT_EQ(answer, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        else
            EXPECT_EQ(answer, QByteArray());
    }
    // rawExchange waited for each close, so a count above zero here would mean that the server
    // still keeps a refused connection.
    EXPECT_EQ(manager->server().connectionCount(), 0);
}

TEST_F(AgentServerTest, AHeadNotCompleteWithinFiveSecondsIsDropped)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write("GET /agent HTTP/1.1\r\n");
    // The server must have accepted the connection before the clock moves, or its waiting time
    // would start from the later moment. A connection counts as a handshake even before its
    // upgrade is complete.
    ASSERT_TRUE(spinUntil([&] { return manager->server().handshakeCount() == 1; }));

    clock.advanceSeconds(4);
    manager->server().reap();
    // Gives a wrong close time to reach the client, since checking the state at once would pass
    // even if reap() had just dropped it.
    settle(50);
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
    // 4 + 1 = 5 s: the limit is reached at exactly five seconds, not only after them.
    clock.advanceSeconds(1);
    manager->server().reap();
    EXPECT_TRUE(spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(manager->server().connectionCount(), 0);
}

TEST_F(AgentServerTest, ConnectionsInTheirHandshakeAreCapped)
{
    // The old manager must go first. Assigning over it would build the new one while the old one
    // still lives on the same floor and wallet.
    manager.reset();
    AgentManagerOptions options;
    options.server.address = QHostAddress::LocalHost;
    options.server.httpPort = 0;
    options.server.udpPort = 0;
    options.server.maxHandshakes = 3;
    manager = std::make_unique<AgentManager>(*floor, gamenetId, std::nullopt, u("گیمنت"), *wallet, options);
    start();

    // These agents get their welcome but send no hello, so all three stay in their handshake and
    // fill the cap.
    std::vector<TestAgent *> waiting;
    for (int i = 0; i < 3; ++i)
        waiting.push_back(welcomed());
    EXPECT_EQ(manager->server().handshakeCount(), 3);
    // The fourth is cut off at once: no welcome, closed.
    TestAgent *fourth = makeAgent(PairResult{}, false);
    fourth->connectToHall();
    EXPECT_TRUE(closedBy(fourth));
    EXPECT_EQ(fourth->count(QStringLiteral("welcome")), 0);

    // A finished handshake frees its place.
    const PairResult id = pairMachine(QStringLiteral("m-cap"));
    waiting.front()->setIdentity(id.agentId, id.secret);
    waiting.front()->hello();
    // The place is free only once the server has handled the hello. Connecting the fifth agent
    // without this wait could still meet a full house.
    ASSERT_TRUE(spinUntil([&] { return manager->isOnline(id.agentId); }));
    // Two agents are still waiting, so this one takes the third place again.
    TestAgent *fifth = welcomed();
    EXPECT_EQ(fifth->count(QStringLiteral("welcome")), 1);
}

// ---- the connection ----

TEST_F(AgentServerTest, WhatWaitsBehindAHelloIsCappedInMessagesAndBytes)
{
    // One such note fits within the byte limit of a connection and two do not, so the note rows
    // reach that limit with very few messages, far below the message limit.
    const auto note = [](TestAgent *a) { a->event(QStringLiteral("note"), Json{{"pad", std::string(100000, 'x')}}); };
    const auto pings = [](TestAgent *a, int n) {
        for (int i = 0; i < n; ++i)
            a->ping(i);
    };
    // closed says whether the backlog went over a limit. pongs is how many answers must come once
    // the hellos are let through, which proves that the held messages were kept and not just
    // tolerated.
    struct Case
    {
        const char *name;
        std::function<void(TestAgent *)> send;
        bool closed;
        int pongs;
    };
    // The hello itself is not counted: 64 pings behind it are kept, and the 65th closes the
    // connection.
    const std::vector<Case> cases = {
        {"64 messages", [&](TestAgent *a) { pings(a, 64); }, false, 64},
        {"65 messages", [&](TestAgent *a) { pings(a, 65); }, true, 0},
        {"one message of 100,000 characters", [&](TestAgent *a) { note(a), pings(a, 1); }, false, 1},
        {"two messages of 100,000 characters", [&](TestAgent *a) { note(a), note(a), pings(a, 1); }, true, 0},
    };
    int machine = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PairResult id = pairMachine(QStringLiteral("m-%1").arg(++machine));
        // Set before the agent connects, so its hello is sure to be held and everything sent after
        // it has to wait.
        manager->server().holdHellos(true);
        TestAgent *agent = makeAgent(id, false);
        agent->connectToHall();
        // The hello can only be signed after the welcome, because the session key is derived from
        // the challenge in it.
        ASSERT_TRUE(received(agent, "welcome"));
        agent->hello();
        c.send(agent);
        if (c.closed) {
            ASSERT_TRUE(closedBy(agent));
        } else {
            // First something must be waiting, then the pause lets the remaining messages arrive.
            // Otherwise the check for an open connection could run before the limit was even
            // tried.
            ASSERT_TRUE(spinUntil([&] { return manager->server().backlogBytes() > 0; }));
            settle(200);
            EXPECT_EQ(agent->closedCount(), 0);
        }
        // Reset in the closed cases too, so the hold does not carry over into the next row.
        manager->server().holdHellos(false);
        if (!c.closed) {
            ASSERT_TRUE(received(agent, "pong", c.pongs));
            EXPECT_TRUE(manager->isOnline(id.agentId));
        }
        // Holds on both paths: replayed messages leave the backlog, and a closed connection gives
        // back the bytes it held.
        EXPECT_EQ(manager->server().backlogBytes(), 0);
    }
}

TEST_F(AgentServerTest, AllHellosWaitingTogetherHaveOneByteLimit)
{
    manager.reset();
    AgentManagerOptions options;
    options.server.address = QHostAddress::LocalHost;
    options.server.httpPort = 0;
    options.server.udpPort = 0;
    // 307,200 bytes for all connections together. One note of 100,000 characters counts for at
    // least 200,000 bytes, so the first agent's note fits and the second agent's would bring the
    // sum past 400,000.
    options.server.maxBacklogTotalBytes = 300 * 1024;
    manager = std::make_unique<AgentManager>(*floor, gamenetId, std::nullopt, u("گیمنت"), *wallet, options);
    start();

    const PairResult first = pairMachine(QStringLiteral("m-1"));
    const PairResult second = pairMachine(QStringLiteral("m-2"));
    TestAgent *a = makeAgent(first, false);
    TestAgent *b = makeAgent(second, false);
    a->connectToHall();
    b->connectToHall();
    ASSERT_TRUE(received(a, "welcome"));
    ASSERT_TRUE(received(b, "welcome"));
    // Only after both welcomes, so both agents are at the same point: connected, with their hello
    // still to come.
    manager->server().holdHellos(true);
    const Json pad{{"pad", std::string(100000, 'x')}};
    a->hello();
    a->event(QStringLiteral("note"), pad);
    ASSERT_TRUE(spinUntil([&] { return manager->server().backlogBytes() >= 200000; }));
    // Kept to show later that closing the second agent takes away exactly its own share and leaves
    // the first agent's untouched.
    const qint64 held = manager->server().backlogBytes();

    // Within its own limit, but past what all may hold together.
    b->hello();
    b->event(QStringLiteral("note"), pad);
    ASSERT_TRUE(closedBy(b));
    EXPECT_EQ(manager->server().backlogBytes(), held);
    EXPECT_EQ(a->closedCount(), 0);

    manager->server().holdHellos(false);
    // The agent that stayed within the limit loses nothing: its hello is completed and the note
    // that waited behind it is stored.
    ASSERT_TRUE(spinUntil([&] { return manager->isOnline(first.agentId); }));
    EXPECT_EQ(store->agentEvents(1).at(0).kind, QStringLiteral("note"));
    EXPECT_FALSE(manager->isOnline(second.agentId));
    EXPECT_EQ(manager->server().backlogBytes(), 0);
}

TEST_F(AgentServerTest, ANewConnectionGetsExactlyOneUnsignedWelcome)
{
    TestAgent *agent = welcomed();
    // Leaves time for a second frame that should not come; without it the size check could pass
    // too early.
    settle();
    ASSERT_EQ(agent->received().size(), 1);
    const Frame &w = agent->received().front();
    EXPECT_EQ(w.y, QStringLiteral("welcome"));
    EXPECT_EQ(w.f, QStringLiteral("h"));
    // The welcome carries sequence 0, so the next frame the hall sends is number 1, as the config
    // and the fatal frame show.
    EXPECT_EQ(w.s, 0);
    EXPECT_EQ(w.g, QString());
    EXPECT_FALSE(w.a.has_value());
    EXPECT_FALSE(w.r.has_value());
    // 32 hex digits, which are 16 bytes. The next check makes sure that they really decode.
    EXPECT_EQ(text(w.d, "challenge").size(), 32);
    EXPECT_TRUE(tryHexDecode(text(w.d, "challenge")).has_value());
    EXPECT_EQ(w.d["v"], 1);
    EXPECT_EQ(text(w.d, "name"), u("گیمنت آزمون"));
    // Each connection has a challenge of its own.
    TestAgent *other = welcomed();
    EXPECT_NE(other->challenge(), agent->challenge());
}

TEST_F(AgentServerTest, HelloIsAnsweredWithSignedConfigThenState)
{
    const PairResult id = pairMachine(QStringLiteral("m-1"));
    TestAgent *agent = online(id);
    // State is the later of the two frames, so once it is here the config has arrived as well and
    // the fixed positions below can be read: 0 is the welcome, 1 the config, 2 the state.
    ASSERT_TRUE(received(agent, "state"));
    ASSERT_GE(agent->received().size(), 3);
    const Frame &config = agent->received()[1];
    const Frame &state = agent->received()[2];
    EXPECT_EQ(config.y, QStringLiteral("config"));
    EXPECT_EQ(config.s, 1);
    EXPECT_EQ(state.y, QStringLiteral("state"));
    EXPECT_EQ(state.s, 2);
    EXPECT_EQ(config.a, id.agentId);
    EXPECT_EQ(state.a, id.agentId);
    EXPECT_EQ(agent->badHallFrames(), 0);

    // No admin yet: the member is there with null; no fresh weather: no wx.
    const QStringList keys = [&] {
        QStringList k;
        for (auto it = config.d.begin(); it != config.d.end(); ++it)
            k << QString::fromStdString(it.key());
        return k;
    }();
    // Compared as a list, so the order of the members is pinned along with their names. A new or
    // moved member in the config has to be changed here too.
    EXPECT_EQ(keys, (QStringList{"admin", "gid", "gn", "gl", "apps", "hk", "sp"}));
    EXPECT_TRUE(config.d["admin"].is_null());
    EXPECT_EQ(text(config.d, "gid"), gamenetId);
    EXPECT_EQ(text(config.d, "gl"), QStringLiteral("https://cdn.example/logo.png"));
    EXPECT_EQ(text(config.d, "hk"), QStringLiteral("ctrl+shift+alt+a"));
    EXPECT_EQ(manager->versionOf(id.agentId), QStringLiteral("1.0.0"));
}

TEST_F(AgentServerTest, PingIsAnsweredWithItsIntegerTime)
{
    TestAgent *agent = online(pairMachine(QStringLiteral("m-1")));
    const struct
    {
        const char *name;
        Json t;
        Json expected;
    } cases[] = {
        {"integer", 1234567, Json{{"t", 1234567}}},
        {"fraction", 12.5, Json::object()},
        {"text", "5", Json::object()},
        {"null", nullptr, Json::object()},
    };
    // The wait is for the running total of pongs, so a pong from an earlier row cannot satisfy a
    // later one.
    int pongs = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        agent->ping(c.t);
        // A time that is not an integer still gets its pong, only without the time: 12.5 is
        // neither rounded to 12 nor treated as bad input that closes the connection.
        ASSERT_TRUE(received(agent, "pong", ++pongs));
        const Frame pong = *agent->last(QStringLiteral("pong"));
        EXPECT_EQ(pong.d, c.expected);
        EXPECT_FALSE(pong.r.has_value());
    }
    EXPECT_EQ(agent->badHallFrames(), 0);
}

TEST_F(AgentServerTest, FramesBeforeTheHandshake)
{
    const PairResult known = pairMachine(QStringLiteral("m-1"));
    struct Case
    {
        const char *name;
        std::function<void(TestAgent *)> send;
        // True when the server says why before it closes, false when it closes without a word. A
        // known agent whose hello has the wrong sequence or key gets the silent close.
        bool fatal;
    };
    const std::vector<Case> cases = {
        {"hello of an unknown agent",
         [](TestAgent *a) {
             a->setIdentity(QStringLiteral("ag_000000000000"), QString(64, QLatin1Char('0')));
             a->hello();
         },
         true},
        {"frame without agent id",
         [](TestAgent *a) {
             Frame f = a->frame(QStringLiteral("hello"), Json{{"version", "1"}});
             // Removed before signing, so the frame is signed in the form in which it is sent.
             f.a.reset();
             a->sendSigned(f);
         },
         true},
        {"hello with sequence 2",
         [&](TestAgent *a) {
             a->setIdentity(known.agentId, known.secret);
             // The next frame takes the number after this one, so the hello goes out as 2 where
             // the server wants 1.
             a->setSequence(1);
             a->hello();
         },
         false},
        {"hello signed with another key",
         [&](TestAgent *a) {
             a->setIdentity(known.agentId, QString(64, QLatin1Char('a')));
             a->hello();
         },
         false},
        {"signed ping of a known agent before its hello",
         [&](TestAgent *a) {
             // The key is derived from the right secret, challenge and id, so the signature is
             // good and only the missing hello is wrong. The answer is the same as for an unknown
             // agent.
             a->setIdentity(known.agentId, known.secret);
             a->sendSigned(a->frame(QStringLiteral("ping"), Json{{"t", 1}}),
                           deriveSessionKey(*tryHexDecode(known.secret), a->challenge(), known.agentId));
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestAgent *agent = welcomed();
        c.send(agent);
        ASSERT_TRUE(closedBy(agent));
        if (c.fatal) {
            ASSERT_EQ(agent->count(QStringLiteral("fatal")), 1);
            const Frame fatal = *agent->last(QStringLiteral("fatal"));
            EXPECT_EQ(fatal.d, (Json{{"reason", "unknown-agent"}}));
            EXPECT_EQ(fatal.s, 1);
            EXPECT_EQ(fatal.g, QString());
            // The welcome and the fatal frame, nothing more.
            EXPECT_EQ(agent->received().size(), 2);
        } else {
            EXPECT_EQ(agent->received().size(), 1); // the welcome only
        }
        EXPECT_FALSE(manager->isOnline(known.agentId));
    }
}

TEST_F(AgentServerTest, BadInputAfterTheHandshakeClosesOnlyThatAgent)
{
    const PairResult bystanderId = pairMachine(QStringLiteral("m-bystander"));
    // Stays online through all the rows; it is the proof that a close hits only the agent that
    // caused it.
    TestAgent *bystander = online(bystanderId);

    struct Case
    {
        const char *name;
        std::function<void(TestAgent *)> send;
    };
    const std::vector<Case> cases = {
        {"binary message", [](TestAgent *a) { a->sendBinary("{}"); }},
        {"not JSON", [](TestAgent *a) { a->sendText("{\"f\":"); }},
        {"not an object", [](TestAgent *a) { a->sendText("[1,2]"); }},
        {"sequence as text",
         [](TestAgent *a) {
             // The hello was 1, so 2 would be the right number here; it is sent as text.
             a->sendText(R"({"f":"a","s":"2","y":"ping","d":{},"g":""})");
         }},
        {"unsigned", [](TestAgent *a) { a->sendUnsigned(a->frame(QStringLiteral("ping"))); }},
        {"bad signature",
         [](TestAgent *a) { a->sendSigned(a->frame(QStringLiteral("ping")), QByteArray(32, 'x')); }},
        {"upper-case signature",
         [](TestAgent *a) {
             Frame f = a->frame(QStringLiteral("ping")).sign(a->sessionKey());
             // The signature has the right value and only its letters change, so the comparison
             // has to be exact in case.
             f.g = f.g.toUpper();
             a->sendUnsigned(f);
         }},
        {"replayed hello", [](TestAgent *a) { a->replayLast(); }},
        {"skipped sequence",
         [](TestAgent *a) {
             a->setSequence(5);
             a->ping(1);
         }},
        {"foreign agent id",
         [](TestAgent *a) {
             Frame f = a->frame(QStringLiteral("ping"));
             // Changed before signing, so the signature fits the frame. What is wrong is that the
             // id differs from the one this connection said hello with.
             f.a = QStringLiteral("ag_ffffffffffff");
             a->sendSigned(f);
         }},
        {"hall sender",
         [](TestAgent *a) {
             Frame f = a->frame(QStringLiteral("ping"));
             f.f = QStringLiteral("h");
             a->sendSigned(f);
         }},
        {"over 1 MiB",
         [](TestAgent *a) {
             // The text alone is already as long as the largest message allowed, so the frame
             // around it takes it over.
             a->event(QStringLiteral("note"), Json{{"x", std::string(Frame::kMaxMessageBytes, 'a')}});
         }},
        {"nested deeper than 32",
         [](TestAgent *a) {
             Json deep = Json::object();
             // 40 levels, well past the 32 allowed, in a message that is otherwise small and
             // correctly signed.
             for (int i = 0; i < 40; ++i)
                 deep = Json{{"x", deep}};
             a->event(QStringLiteral("note"), deep);
         }},
    };
    int machine = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row pairs a machine of its own, so no row depends on what the previous close left
        // behind.
        const PairResult id = pairMachine(QStringLiteral("m-bad-%1").arg(++machine));
        TestAgent *agent = online(id);
        ASSERT_TRUE(received(agent, "state"));
        // What the hall sends of its own accord after a hello (a state after
        // the presence's debounce) comes before the bad input, not after it.
        qsizetype seen = agent->received().size();
        QElapsedTimer quiet;
        quiet.start();
        // Every frame that arrives restarts the timer, so this ends only after more than 800 ms
        // without one. Any frame counted later can then be taken as a reply to the bad input.
        spinUntil([&] {
            if (agent->received().size() != seen) {
                seen = agent->received().size();
                quiet.restart();
            }
            return quiet.elapsed() > 800;
        });
        const qsizetype before = agent->received().size();
        // Compared again after the close to show that the bad frame stored no event. The query
        // returns 500 events at most, so the comparison means something only while the store holds
        // fewer.
        const std::size_t eventsBefore = store->agentEvents(500).size();
        c.send(agent);
        ASSERT_TRUE(closedBy(agent));
        EXPECT_EQ(agent->received().size(), before) << "a closing gets no reply";
        EXPECT_TRUE(spinUntil([&] { return !manager->isOnline(id.agentId); }));
        EXPECT_EQ(store->agentEvents(500).size(), eventsBefore);
        EXPECT_TRUE(manager->isOnline(bystanderId.agentId));
    }
    // The bystander still talks.
    bystander->ping(7);
    EXPECT_TRUE(received(bystander, "pong"));
}

TEST_F(AgentServerTest, EventsAndUnknownFramesKeepTheConnection)
{
    const PairResult id = pairMachine(QStringLiteral("m-1"));
    TestAgent *agent = online(id);
    // An unknown type is ignored; a "data" that is not an object drops the event.
    agent->sendSigned(agent->frame(QStringLiteral("whatever"), Json{{"x", 1}}));
    // An array and a number as data: these two events are dropped, but the connection stays.
    agent->sendSigned(agent->frame(QStringLiteral("event"), Json{{"kind", "note"}, {"data", Json::array({1})}}));
    agent->sendSigned(agent->frame(QStringLiteral("event"), Json{{"kind", "note"}, {"data", 5}}));
    // Data that is missing, or null as in the next frame, counts as an empty object, so these two
    // are stored.
    agent->sendSigned(agent->frame(QStringLiteral("event"), Json{{"kind", "note"}}));
    agent->sendSigned(agent->frame(QStringLiteral("event"), Json{{"kind", "note"}, {"data", nullptr}}));
    agent->sendSigned(agent->frame(QStringLiteral("event"), Json{{"kind", "note"}, {"data", {{"a", 1}}}}));
    // Serves as a barrier: frames are handled in order, so when the pong is here all the events
    // before it have been dealt with.
    agent->ping(1);
    ASSERT_TRUE(received(agent, "pong"));
    const auto notes = events(QStringLiteral("note"));
    // Five events were sent and two dropped. The newest comes first, so the first entry is the one
    // sent last.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].data, QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(notes[1].data, QStringLiteral("{}"));
    EXPECT_EQ(notes[2].data, QStringLiteral("{}"));
    EXPECT_EQ(agent->closedCount(), 0);
}

TEST_F(AgentServerTest, ANewerHandshakeOfTheSameAgentReplacesTheOlderSilently)
{
    const qint64 device = addDevice(u("PC 1"));
    const PairResult id = boundAgent(device);
    TestAgent *first = online(id);
    // Created after the first connection is online, so it counts only what the replacement causes.
    QSignalSpy changes(manager.get(), &AgentManager::changed);
    TestAgent *second = online(id);
    ASSERT_TRUE(closedBy(first));
    EXPECT_TRUE(manager->isOnline(id.agentId));
    // The close of the older connection must not take the device offline, because the same agent
    // is still there through the newer one.
    EXPECT_TRUE(floor->onlineDevices().contains(device));
    // Only the second one's online report; the first went without one.
    EXPECT_EQ(changes.count(), 1);
    second->ping(1);
    EXPECT_TRUE(received(second, "pong"));
}

TEST_F(AgentServerTest, CommandsGoOnlyToConnectedAgents)
{
    const PairResult id = pairMachine(QStringLiteral("m-1"));
    // Without a connection the command is refused with false.
    EXPECT_FALSE(manager->server().command(id.agentId, QStringLiteral("restart")));
    TestAgent *agent = online(id);
    EXPECT_TRUE(manager->server().command(id.agentId, QStringLiteral("message"), Json{{"text", "سلام"}}));
    ASSERT_TRUE(received(agent, "command"));
    // The extra members are sent beside the kind in one flat object, not nested under it.
    EXPECT_EQ(agent->last(QStringLiteral("command"))->d, (Json{{"kind", "message"}, {"text", "سلام"}}));
    EXPECT_EQ(agent->badHallFrames(), 0);
}

// ---- pairing ----

TEST_F(AgentServerTest, PairingAnswersThenClosesAndTheAgentSaysHelloWithItsNewId)
{
    const qint64 device = addDevice(u("PC 4"));
    // The same machine was paired and bound to the device before, so the new pairing has a binding
    // to take over.
    const PairResult earlier = boundAgent(device, QStringLiteral("machine-4"));
    TestAgent::Options o;
    o.port = port();
    o.machineId = QStringLiteral("machine-4");
    // A name of spaces only counts as no name; the store check below expects the default one.
    o.name = QStringLiteral("  ");
    o.pairCode = manager->newPairingCode();
    agents.push_back(std::make_unique<TestAgent>(o));
    TestAgent *agent = agents.back().get();
    // Attached before connecting, so the signal cannot be missed.
    QSignalSpy paired(agent, &TestAgent::paired);
    agent->connectToHall();
    // The options give no identity, so the agent can only get this far by being paired first and
    // then saying hello with the id and secret from the reply.
    ASSERT_TRUE(spinUntil([&] { return agent->isAuthenticated(); }));
    ASSERT_EQ(paired.count(), 1);
    const Frame reply = *agent->last(QStringLiteral("paired"));
    EXPECT_EQ(reply.s, 1);
    EXPECT_EQ(reply.g, QString());
    EXPECT_TRUE(text(reply.d, "agentId").startsWith(QStringLiteral("ag_")));
    EXPECT_EQ(text(reply.d, "secret").size(), 64);
    // The machine kept its binding under the new id.
    EXPECT_EQ(text(reply.d, "device"), u("PC 4"));
    EXPECT_NE(text(reply.d, "agentId"), earlier.agentId);
    EXPECT_EQ(store->agent(text(reply.d, "agentId"))->name, u("کامپیوتر"));
    EXPECT_TRUE(manager->isOnline(text(reply.d, "agentId")));
}

TEST_F(AgentServerTest, PairingRefusals)
{
    // A real code, used in the rows without a usable machine id, so only the machine id is wrong
    // there.
    const QString code = manager->newPairingCode();
    const struct
    {
        const char *name;
        Json payload;
    } cases[] = {
        {"short code", Json{{"code", "123"}, {"machineId", "m"}}},
        {"code of spaces around three digits", Json{{"code", " 123 "}, {"machineId", "m"}}},
        {"no machine id", Json{{"code", code.toStdString()}}},
        {"empty machine id", Json{{"code", code.toStdString()}, {"machineId", ""}}},
        {"wrong code", Json{{"code", "999999x"}, {"machineId", "m"}}},
    };
    // The clock stands still here and one address gets five attempts a minute, so a sixth row from
    // the same address could meet kTooMany instead of the refusal it is meant to test.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestAgent *agent = welcomed();
        // Built by hand, because the rows need payloads that are incomplete or malformed.
        Frame f;
        f.f = QStringLiteral("a");
        f.s = 1;
        f.y = QStringLiteral("pair");
        f.d = c.payload;
        agent->sendUnsigned(f);
        ASSERT_TRUE(closedBy(agent));
        ASSERT_EQ(agent->count(QStringLiteral("pairFail")), 1);
        EXPECT_EQ(text(agent->last(QStringLiteral("pairFail"))->d, "message"), kWrongCode);
    }
    // None of them used the code up.
    EXPECT_TRUE(manager->pairingCodeValid());
    // A refused pairing leaves no agent behind.
    EXPECT_TRUE(manager->agents().empty());
}

TEST_F(AgentServerTest, AtMostFivePairingAttemptsPerAddressInSixtySeconds)
{
    const auto attempt = [&](const QString &code, const QHostAddress &source) { return pairAttempt(code, source); };
    const QHostAddress a(QStringLiteral("127.0.3.1"));
    const QHostAddress b(QStringLiteral("127.0.3.2"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(attempt(QStringLiteral("000000"), a), kWrongCode);
    // The sixth from the same address is refused even with the right code.
    const QString code = manager->newPairingCode();
    // The limit is checked before the code, which is why the right code is refused yet stays valid
    // for the other address.
    EXPECT_EQ(attempt(code, a), kTooMany);
    EXPECT_TRUE(manager->pairingCodeValid());
    // Another address is counted apart.
    EXPECT_EQ(attempt(code, b), QStringLiteral("paired"));

    // The window slides: 60 s after the first attempts they no longer count.
    clock.advanceSeconds(61);
    EXPECT_EQ(attempt(manager->newPairingCode(), a), QStringLiteral("paired"));
    // The second address's attempt has also run out by now, but its entry stays in the table until
    // reap() removes it.
    EXPECT_EQ(manager->server().attemptAddressCount(), 2);
    clock.advanceSeconds(61);
    manager->server().reap();
    EXPECT_EQ(manager->server().attemptAddressCount(), 0);
}

TEST_F(AgentServerTest, TwentyWrongCodesFromAnyAddressesVoidTheShownCode)
{
    QSignalSpy voided(manager.get(), &AgentManager::pairingCodeVoided);
    const struct
    {
        const char *name;
        int wrong;
        // Third part of the source addresses. Each row has its own, because the clock does not
        // move and the first row's attempts would otherwise still count against the second row's
        // addresses.
        int subnet;
        bool pairs;
    } cases[] = {
        {"19 wrong codes", 19, 4, true},
        {"20 wrong codes", 20, 5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        voided.clear();
        const QString code = manager->newPairingCode();
        // The shown code could happen to be 100000, and then the wrong attempts would pair; in
        // that case 100001 is used.
        const QString wrong = code == QLatin1String("100000") ? QStringLiteral("100001") : QStringLiteral("100000");
        // Five an address, so that no address reaches its own limit.
        for (int i = 0; i < c.wrong; ++i)
            EXPECT_EQ(pairAttempt(wrong, QHostAddress(QStringLiteral("127.0.%1.%2").arg(c.subnet).arg(i / 5 + 1))),
                      kWrongCode);
        EXPECT_EQ(voided.count(), c.pairs ? 0 : 1);
        EXPECT_EQ(manager->pairingCodeValid(), c.pairs);
        // An address that has sent nothing yet, so a refusal can only come from the voided code
        // and not from the address limit.
        const QHostAddress fresh(QStringLiteral("127.0.%1.50").arg(c.subnet));
        EXPECT_EQ(pairAttempt(code, fresh), c.pairs ? QStringLiteral("paired") : kWrongCode);
    }
    // The page shows a new code, and that one pairs.
    EXPECT_EQ(pairAttempt(manager->newPairingCode(), QHostAddress(QStringLiteral("127.0.5.51"))),
              QStringLiteral("paired"));
    // Still the one signal from the row with 20 wrong codes: pairing with the new code voided
    // nothing.
    EXPECT_EQ(voided.count(), 1);
}

// ---- time limits ----

TEST_F(AgentServerTest, AConnectionMustProveItselfWithinTenSeconds)
{
    TestAgent *agent = welcomed();
    clock.advanceSeconds(9);
    manager->server().reap();
    settle(50);
    EXPECT_EQ(agent->closedCount(), 0);
    // 9 + 1 = 10 s: as with the HTTP head, the connection is dropped once the limit is reached. An
    // agent that was welcomed but never said hello gets no further frame.
    clock.advanceSeconds(1);
    manager->server().reap();
    EXPECT_TRUE(closedBy(agent));
    EXPECT_EQ(agent->received().size(), 1);
}

TEST_F(AgentServerTest, TheReaperClosesAgentsSilentForMoreThanFortyFiveSeconds)
{
    const PairResult quietId = pairMachine(QStringLiteral("m-quiet"));
    const PairResult chattyId = pairMachine(QStringLiteral("m-chatty"));
    TestAgent *quiet = online(quietId);
    TestAgent *chatty = online(chattyId);
    clock.advanceSeconds(40);
    chatty->ping(1);
    // The pong shows that the server has handled the ping at 40 s. Moving the clock before that
    // would date the ping too late.
    ASSERT_TRUE(received(chatty, "pong"));
    clock.advanceSeconds(5);
    manager->server().reap();
    settle(50);
    EXPECT_EQ(quiet->closedCount(), 0) << "45 s exactly is not more than 45 s";
    // The quiet agent is now silent for 46 s, the chatty one for only 6 s since its ping.
    clock.advanceSeconds(1);
    manager->server().reap();
    EXPECT_TRUE(closedBy(quiet));
    EXPECT_FALSE(manager->isOnline(quietId.agentId));
    EXPECT_TRUE(manager->isOnline(chattyId.agentId));
}

TEST_F(AgentServerTest, APeerThatStopsReadingIsDroppedAtTheUnsentLimit)
{
    const PairResult id = pairMachine(QStringLiteral("m-slow"));
    TestAgent::Options o;
    o.port = port();
    o.agentId = id.agentId;
    o.secretHex = id.secret;
    agents.push_back(std::make_unique<TestAgent>(o));
    TestAgent *agent = agents.back().get();
    // Set before connecting. With a small receive buffer less data can wait on the agent's side,
    // so the unsent bytes pile up at the server sooner.
    agent->socket().setReceiveBuffer(4096);
    agent->connectToHall();
    ASSERT_TRUE(spinUntil([&] { return manager->isOnline(id.agentId); }));
    // Only once the agent is online, because it has to read the welcome to be able to say hello.
    agent->setReading(false);

    // Sixty long launcher entries make each configuration push about 27 KB.
    Json apps = Json::array();
    for (int i = 0; i < 60; ++i)
        apps.push_back(Json{{"name", "App " + std::to_string(i)}, {"exe", std::string(400, 'x')}});
    ASSERT_EQ(manager->setLauncherApps(apps), std::nullopt);
    int pushes = 0;
    // The bound keeps the test from running forever if the server never drops the agent; the last
    // check makes sure that the loop ended by the drop.
    while (manager->isOnline(id.agentId) && pushes < 2000) {
        manager->server().pushConfig();
        ++pushes;
        // The server's sockets work through this event loop, so without it nothing would be sent
        // and a close that is still pending would not be seen.
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(manager->isOnline(id.agentId));
    EXPECT_LT(pushes, 2000);
}

// ---- start and stop ----

TEST_F(AgentServerTest, StopClosesEveryAcceptedConnection)
{
    const PairResult id = pairMachine(QStringLiteral("m-1"));
    TestAgent *authenticated = online(id);
    TestAgent *handshaking = welcomed();
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, port());
    ASSERT_TRUE(raw.waitForConnected(3000));
    // Half a request line, so this connection stays before its upgrade. Together the three clients
    // cover every stage: HTTP head, handshake and authenticated.
    raw.write("GET /ag");
    // Waits until the raw client has been accepted as well; otherwise stop() might run before the
    // server knows of it.
    ASSERT_TRUE(spinUntil([&] { return manager->server().connectionCount() == 3; }));

    manager->stop();
    EXPECT_FALSE(manager->isRunning());
    EXPECT_FALSE(manager->isOnline(id.agentId));
    // Checked without running the event loop: on the server's side the connections are gone when
    // stop() returns. Only the clients need time to notice.
    EXPECT_EQ(manager->server().connectionCount(), 0);
    EXPECT_TRUE(closedBy(authenticated));
    EXPECT_TRUE(closedBy(handshaking));
    EXPECT_TRUE(spinUntil([&] { return raw.state() == QAbstractSocket::UnconnectedState; }));

    // Started again, it takes connections as before.
    start();
    TestAgent *again = online(id);
    EXPECT_TRUE(again->isAuthenticated());
}

TEST_F(AgentServerTest, BusyPortsLeaveTheManagerWorking)
{
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    QUdpSocket udpBlocker;
    // DontShareAddress keeps any other socket from binding the same port, so the server's own bind
    // is sure to fail.
    ASSERT_TRUE(udpBlocker.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));

    // HTTP busy: the manager keeps the port text and works on without a server.
    manager.reset();
    AgentManagerOptions options;
    options.server.address = QHostAddress::LocalHost;
    options.server.httpPort = blocker.serverPort();
    options.server.udpPort = 0;
    manager = std::make_unique<AgentManager>(*floor, gamenetId, std::nullopt, u("گیمنت"), *wallet, options);
    manager->start();
    EXPECT_FALSE(manager->isRunning());
    EXPECT_EQ(manager->serverError(), u("سرور شبکهٔ سالن راهاندازی نشد (پورت ") + QString::number(blocker.serverPort())
                                          + u(" اشغال یا بسته است)"));
    // Settings and the regular tick have to work with no server running behind them.
    EXPECT_EQ(manager->setHotkey(QStringLiteral("ctrl+alt+k")), std::nullopt);
    manager->tick();
    // Once the port is free, another start binds it.
    const quint16 freed = blocker.serverPort();
    blocker.close();
    manager->start();
    EXPECT_TRUE(manager->isRunning());
    EXPECT_EQ(manager->server().port(), freed);
    // A successful start also clears the error of the failed one.
    EXPECT_EQ(manager->serverError(), std::nullopt);

    // UDP busy: no discovery, the agents' port works.
    manager.reset();
    options.server.httpPort = 0;
    options.server.udpPort = udpBlocker.localPort();
    manager = std::make_unique<AgentManager>(*floor, gamenetId, std::nullopt, u("گیمنت"), *wallet, options);
    start();
    // 0 stands for no discovery socket. Unlike a busy HTTP port, this does not stop the server
    // from running.
    EXPECT_EQ(manager->server().discoveryPort(), 0);
    EXPECT_TRUE(online(pairMachine(QStringLiteral("m-1")))->isAuthenticated());
}
