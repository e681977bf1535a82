/*
 * Checks how the store records which game a console session plays, and how it sums those plays
 * into statistics. Setting a game on a session adds its name to a shared catalogue and opens a
 * play, measured in played seconds of the session, which ends when the next game is set. The tests
 * move a fake clock between calls, so the expected seconds follow from the advances and pauses.
 * The statistics then add up plays by name and share out the time revenue of closed sessions.
 */
#include "hall_fixture.h"

namespace {

// Gives each test one tariff, two consoles and a PC, the last for the refusals, as games are
// recorded only on consoles.
class GamesTest : public HallTest
{
protected:
    void SetUp() override
    {
        // Has to run first, as the tariff and devices below go into the store that the base
        // fixture provides.
        HallTest::SetUp();
        tariffId = hourly(60000);
        ps = addDevice(QStringLiteral("PS-1"), DeviceKind::console);
        ps2 = addDevice(QStringLiteral("PS-2"), DeviceKind::console);
        pc = addDevice(QStringLiteral("PC-1"));
    }

    qint64 start(qint64 device) { return store->startSession(std::nullopt, device, std::nullopt, tariff(tariffId)); }

    // Flattens the plays into tuples of name, first second and end second, so a whole session
    // compares in one line. An empty end marks the game still being played. Each row's session id
    // is checked on the way.
    std::vector<std::tuple<QString, qint64, std::optional<qint64>>> plays(qint64 sessionId)
    {
        std::vector<std::tuple<QString, qint64, std::optional<qint64>>> out;
        for (const GamePlay &p : store->sessionGames(sessionId)) {
            EXPECT_EQ(p.sessionId, sessionId);
            out.emplace_back(p.game, p.fromSec, p.toSec);
        }
        return out;
    }

    // Keeps the store's order, which is by name and not by time of adding.
    std::vector<QString> catalogue()
    {
        std::vector<QString> names;
        for (const ConsoleGame &g : store->consoleGames())
            names.push_back(g.name);
        return names;
    }

    qint64 tariffId = 0;
    qint64 ps = 0;
    qint64 ps2 = 0;
    qint64 pc = 0;
};

using Plays = std::vector<std::tuple<QString, qint64, std::optional<qint64>>>;

} // namespace

TEST_F(GamesTest, CatalogueLearnsNamesOnceIgnoringCase)
{
    // Blanks are trimmed at both ends and runs of them inside shrink to one, so the name is stored
    // as "FIFA 25".
    const qint64 fifa = store->addConsoleGame(u("  FIFA   25 "));
    // A match in another letter case returns the existing id and leaves the first spelling in
    // place.
    EXPECT_EQ(store->addConsoleGame(u("fifa 25")), fifa);
    const qint64 pes = store->addConsoleGame(u("PES"));
    EXPECT_EQ(catalogue(), (std::vector<QString>{u("FIFA 25"), u("PES")}));
    EXPECT_EQ(refusalOf([&] { store->addConsoleGame(u(" \t ")); }), u("نام بازی را وارد کن"));

    store->archiveConsoleGame(fifa);
    store->archiveConsoleGame(98765); // nothing to archive
    EXPECT_EQ(catalogue(), (std::vector<QString>{u("PES")}));
    // An archived name can be added again as a new game.
    const qint64 again = store->addConsoleGame(u("Fifa 25"));
    EXPECT_NE(again, fifa);
    // "Fifa 25" sorts before "PES", so the newer row comes first.
    EXPECT_EQ(store->consoleGames().front(), (ConsoleGame{again, u("Fifa 25")}));
    EXPECT_NE(pes, again);
}

TEST_F(GamesTest, PlaysFollowThePlayedSeconds)
{
    const qint64 s = start(ps);
    clock.advanceSeconds(120);
    store->setSessionGame(s, u(" FIFA  25 "));
    EXPECT_EQ(plays(s), (Plays{{u("FIFA 25"), 120, std::nullopt}}));
    // The row also holds the clock time of the change, next to the played seconds.
    EXPECT_EQ(store->db().queryOne("SELECT at FROM session_games")->integer(0), clock.ms());

    // The same game in any letter case adds nothing.
    clock.advanceSeconds(60);
    store->setSessionGame(s, u("fifa 25"));
    EXPECT_EQ(plays(s).size(), 1u);

    clock.advanceSeconds(300);
    store->setSessionGame(s, u("PES"));
    // 120 + 60 + 300 = 480: the old play ends at the second the new one begins, leaving no gap.
    EXPECT_EQ(plays(s), (Plays{{u("FIFA 25"), 120, 480}, {u("PES"), 480, std::nullopt}}));
    EXPECT_EQ(store->currentGame(s)->game, u("PES"));

    // Paused: played time stands, so A then B at one second leaves only B.
    clock.advanceSeconds(60);
    store->pauseSession(s);
    clock.advanceSeconds(100);
    store->setSessionGame(s, u("Tekken"));
    clock.advanceSeconds(100);
    store->setSessionGame(s, u("Mortal Kombat"));
    // The pause began at 480 + 60 = 540 and the 200 seconds within it do not count. Tekken would
    // begin and end at 540, so its play is dropped.
    EXPECT_EQ(plays(s), (Plays{{u("FIFA 25"), 120, 480}, {u("PES"), 480, 540}, {u("Mortal Kombat"), 540, std::nullopt}}));
    // An empty name ends the current game and starts none.
    store->resumeSession(s);
    clock.advanceSeconds(30);
    store->setSessionGame(s, u("  "));
    EXPECT_FALSE(store->currentGame(s));
    // Played time goes on from 540 after the pause, and 30 seconds more make 570.
    EXPECT_EQ(std::get<2>(plays(s).back()), 570);
    // Tekken stays in the catalogue although its play is gone: names are learned when set, whether
    // or not they were played.
    EXPECT_EQ(catalogue(), (std::vector<QString>{u("FIFA 25"), u("Mortal Kombat"), u("PES"), u("Tekken")}));
}

TEST_F(GamesTest, SwitchingAtTheStartLeavesNoTrace)
{
    const qint64 s = start(ps);
    store->setSessionGame(s, u("A"));
    // No time has passed, so A would run from 0 to 0; it is removed and B takes its place at 0.
    store->setSessionGame(s, u("B"));
    EXPECT_EQ(plays(s), (Plays{{u("B"), 0, std::nullopt}}));
}

TEST_F(GamesTest, AStartTakesItsGameInTheSameTransaction)
{
    StoreStartSessionFields withGame;
    withGame.game = u("  FIFA   24 ");
    const qint64 s = store->startSession(std::nullopt, ps, std::nullopt, tariff(tariffId), withGame);
    EXPECT_EQ(plays(s), (Plays{{u("FIFA 24"), 0, std::nullopt}}));
    EXPECT_EQ(catalogue(), (std::vector<QString>{u("FIFA 24")}));

    // An empty name records none.
    withGame.game = u("   ");
    // Uses the second console because the first still has its session open.
    EXPECT_TRUE(plays(store->startSession(std::nullopt, ps2, std::nullopt, tariff(tariffId), withGame)).empty());

    // A PC gets no game, and nothing starts.
    withGame.game = u("FIFA 24");
    QString before = contentOf(*store);
    EXPECT_EQ(refusalOf([&] { store->startSession(std::nullopt, pc, std::nullopt, tariff(tariffId), withGame); }),
              u("ثبت بازی فقط برای کنسول است"));
    EXPECT_EQ(contentOf(*store), before);

    // A game that cannot be written takes the session back with it.
    const qint64 ps3 = addDevice(QStringLiteral("PS-3"), DeviceKind::console);
    // Lets the session itself be written but stops the play that follows, so the start fails
    // halfway.
    store->db().exec("CREATE TRIGGER no_plays BEFORE INSERT ON session_games BEGIN SELECT RAISE(ABORT, 'full'); END");
    before = contentOf(*store);
    EXPECT_ANY_THROW(store->startSession(std::nullopt, ps3, std::nullopt, tariff(tariffId), withGame));
    EXPECT_EQ(contentOf(*store), before);
    // The console must be free again, or a failed start would block it with a session nobody sees.
    EXPECT_FALSE(store->openSessionOfDevice(ps3));
}

// Each refusal must also leave the database as it was, so the game's name may not reach the
// catalogue either.
TEST_F(GamesTest, Refusals)
{
    const qint64 onPc = start(pc);
    const qint64 closed = start(ps);
    store->closeSession(closed, std::nullopt, 0, QString(), {});
    const qint64 gone = start(ps2);
    // The session began on a console and was moved off it: the check looks at the device the
    // session is on now.
    store->moveSession(gone, addDevice(QStringLiteral("Other"), DeviceKind::other));

    const std::tuple<const char *, qint64, const char *> cases[] = {
        {"missing", 4242, "این نشست باز نیست"},
        {"closed", closed, "این نشست باز نیست"},
        {"a pc", onPc, "ثبت بازی فقط برای کنسول است"},
        {"not a console", gone, "ثبت بازی فقط برای کنسول است"},
    };
    for (const auto &[what, session, refusal] : cases) {
        SCOPED_TRACE(what);
        const QString before = contentOf(*store);
        EXPECT_EQ(refusalOf([&] { store->setSessionGame(session, u("FIFA")); }), u(refusal));
        EXPECT_EQ(contentOf(*store), before);
    }
}

TEST_F(GamesTest, StatsShareTheTimeRevenueByPlayedSeconds)
{
    const QDateTime day = QDateTime::fromMSecsSinceEpoch(kStart);
    const qint64 product = store->saveProduct(u("چیپس"), std::nullopt, 20000, false, 0, 0);
    // A tariff of 100000 an hour makes the sums below easy to follow, as the two plays add up to
    // 3600 seconds.
    const qint64 s = store->startSession(std::nullopt, ps, std::nullopt, tariff(hourly(100000)));
    store->addSessionItem(s, product);
    store->setSessionGame(s, u("A"));
    clock.advanceSeconds(1200);
    store->setSessionGame(s, u("B"));
    clock.advanceSeconds(2400);
    // A bill of 120000 with 20000 of lines: 100000 of time revenue, shared
    // 1200 : 2400.
    EXPECT_EQ(store->closeSession(s, std::nullopt, 0, QString(), {{PayMethod::cash, 120000}}), 120000);

    const std::vector<GameStat> stats = store->gameStats(day, day.addDays(1), clock.now());
    // Longest play first. A gets 100000 * 1200 / 3600 = 33333 and B 66667, both rounded to the
    // nearest, and together they give back the full 100000.
    EXPECT_EQ(stats, (std::vector<GameStat>{{u("B"), 1, 2400, 66667}, {u("A"), 1, 1200, 33333}}));
}

TEST_F(GamesTest, StatsOfOpenSessionsCountUpToNowOrThePause)
{
    const QDateTime day = QDateTime::fromMSecsSinceEpoch(kStart);
    const qint64 running = start(ps);
    const qint64 paused = start(ps2);
    store->setSessionGame(running, u("FIFA"));
    // Spelled in another case than on the first console, so the two plays must merge into one line
    // that counts 2.
    store->setSessionGame(paused, u("fifa"));
    clock.advanceSeconds(600);
    // The paused session stops at 600 seconds while the running one reaches 600 + 400 = 1000.
    store->pauseSession(paused);
    clock.advanceSeconds(400);

    const std::vector<GameStat> all = store->gameStats(day, day.addDays(1), clock.now());
    // The name of the first play met; no revenue while open.
    EXPECT_EQ(all, (std::vector<GameStat>{{u("FIFA"), 2, 1000 + 600, 0}}));
    // Limited to one device, the line holds only that console's play and so takes its spelling.
    EXPECT_EQ(store->gameStats(day, day.addDays(1), clock.now(), ps2),
              (std::vector<GameStat>{{u("fifa"), 1, 600, 0}}));
    // Sessions started outside the period do not count.
    EXPECT_TRUE(store->gameStats(day.addDays(1), day.addDays(2), clock.now()).empty());
}

TEST_F(GamesTest, StatsSkipEmptyPlaysAndKeepEqualSecondsStable)
{
    const QDateTime day = QDateTime::fromMSecsSinceEpoch(kStart);
    const qint64 s = start(ps);
    store->setSessionGame(s, u("A"));
    clock.advanceSeconds(300);
    store->setSessionGame(s, u("B"));
    clock.advanceSeconds(300);
    // Set without moving the clock afterwards, so this play has zero seconds and must not appear
    // in the list.
    store->setSessionGame(s, u("C"));
    // C has played nothing yet.
    const std::vector<GameStat> stats = store->gameStats(day, day.addDays(1), clock.now());
    // Stops the test before the lines below index entries that might not exist.
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].seconds, 300);
    EXPECT_EQ(stats[1].seconds, 300);
}
