// The console's games tab on a real hall file: the session's game through
// the floor, the statistics by period and scope, and the catalogue kept
// directly in the store.
#include "dashboard_fixture.h"

#include "features/common/editor_field.h"
#include "features/dashboard/game_chip.h"
#include "features/dashboard/games_tab.h"
#include "features/sessions/game_picker.h"
#include "ui/buttons/icon_button.h"
#include "ui/fields/text_controller.h"

namespace {

// Fixture with one hourly tariff and two consoles. The floor opens after both are in the store; a
// test that writes to the store later calls floor->reload() before it reads the tab.
class GamesTabTest : public DeviceDashTest
{
protected:
    void SetUp() override
    {
        DeviceDashTest::SetUp();
        tariffId = hourly();
        console = addDevice(u("PS ۱"), DeviceKind::console);
        console2 = addDevice(u("PS ۲"), DeviceKind::console);
        openFloor();
    }
    // Returns null when the dashboard does not open, so the ASSERT_TRUE around the call ends the
    // test before tab() is used.
    GamesTab *openGames()
    {
        if (!open(console))
            return nullptr;
        goTo(DashTab::games);
        return tab();
    }
    // Looked up anew on every call, so no pointer is kept; null while there is no dialog.
    GamesTab *tab() const { return dialog ? dialog->findChild<GamesTab *>() : nullptr; }
    // A closed session on a device that played the games in turn, each for
    // `minutes`, started `daysAgo` days before now.
    void played(qint64 device, const QStringList &games, int minutes, int daysAgo = 0)
    {
        // The clock goes back, plays, then goes forward by the same number of days. What remains
        // is the playing time: three games of 20 minutes leave it 60 minutes later than before,
        // whatever daysAgo is.
        clock.advanceSeconds(-daysAgo * 86400);
        const qint64 id = store->startSession(std::nullopt, device, std::nullopt, tariff(tariffId));
        for (const QString &g : games) {
            // The game is set before the clock moves, so these minutes belong to it. The next
            // game, or the close, ends the stretch.
            store->setSessionGame(id, g);
            clock.advanceSeconds(minutes * 60);
        }
        // Read while the session is still open, since its amount at this moment is what the cash
        // payment below has to match.
        const SessionRow s = *store->openSessionOfDevice(device);
        store->closeSession(id, std::nullopt, 0, QString(), {{PayMethod::cash, s.amountAt(clock.now())}});
        clock.advanceSeconds(daysAgo * 86400);
    }
    QStringList statNames() const
    {
        // A statistics line has parts joined by " | "; the name is the first, and the order of the
        // lines is kept so that tests can check the ranking.
        QStringList out;
        for (const QString &line : tab()->statLines())
            out << line.section(QStringLiteral(" | "), 0, 0);
        return out;
    }

    qint64 tariffId = 0, console = 0, console2 = 0;
};

} // namespace

TEST_F(GamesTabTest, StatisticsFollowThePeriodAndTheScope)
{
    played(console, {u("FIFA"), u("PES"), u("FIFA")}, 20);
    played(console, {u("GTA")}, 30, 3);
    played(console2, {u("Tekken")}, 90);
    floor->reload();
    ASSERT_TRUE(openGames());
    struct Case
    {
        const char *chip;
        QStringList names;
    };
    // The cases build on each other, because a tapped chip stays chosen. "allConsoles" still runs
    // with one day, which drops GTA, and "thisConsole" still runs with thirty. Names rank by time
    // played: Tekken 90 minutes, FIFA 40 (two stretches of 20), GTA 30, PES 20.
    const Case cases[] = {
        {"days-7", {u("FIFA"), u("GTA"), u("PES")}},
        {"days-1", {u("FIFA"), u("PES")}},
        {"allConsoles", {u("Tekken"), u("FIFA"), u("PES")}},
        {"days-30", {u("Tekken"), u("FIFA"), u("GTA"), u("PES")}},
        {"thisConsole", {u("FIFA"), u("GTA"), u("PES")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        tap(dialog, QString::fromLatin1(c.chip));
        settle();
        EXPECT_EQ(statNames(), c.names);
    }
    // Two stretches of one session: one session, both stretches' time.
    EXPECT_TRUE(tab()->statLines().first().contains(u("۴۰ دقیقه، ۱ نشست")));
}

TEST_F(GamesTabTest, TheSessionsGameIsSetThroughTheFloor)
{
    const qint64 id = store->startSession(std::nullopt, console, std::nullopt, tariff(tariffId));
    floor->reload();
    ASSERT_TRUE(openGames());
    ASSERT_TRUE(tab()->picker());
    tab()->picker()->typed()->setText(u("FIFA 24"));
    tab()->picker()->add();
    settle();
    // Five minutes give the open session some playing time to show in the statistics; tick and
    // reload then bring the floor up to date.
    clock.advanceSeconds(300);
    floor->tick();
    floor->reload();
    settle();
    // The current game is optional, so it is asserted before the next line dereferences it.
    ASSERT_TRUE(store->currentGame(id));
    EXPECT_EQ(store->currentGame(id)->game, u("FIFA 24"));
    EXPECT_EQ(tab()->picker()->current(), u("FIFA 24"));
    // Only open sessions played it: no revenue yet.
    ASSERT_EQ(tab()->statLines().size(), 1);
    EXPECT_TRUE(tab()->statLines().first().endsWith(u(" | —")));

    // The session closed elsewhere: the store's refusal in an error toast.
    const SessionRow s = *store->openSessionOfDevice(console);
    // The close goes straight to the store and no floor->reload() follows, so pickGame still runs
    // for this session and the store's answer has to reach the user.
    store->closeSession(id, std::nullopt, 0, QString(), {{PayMethod::cash, s.amountAt(clock.now())}});
    tab()->pickGame(u("PES"));
    EXPECT_EQ(toastText(), u("این نشست باز نیست"));
    EXPECT_EQ(toastKind(), ToastKind::error);
}

TEST_F(GamesTabTest, TheCatalogueAddsOnceAndDeletingKeepsTheStatistics)
{
    ASSERT_TRUE(openGames());
    EXPECT_TRUE(find(dialog, QStringLiteral("catalogueEmpty")));
    struct Case
    {
        QString typed;
        QStringList catalogue;
        QString left;
    };
    // Run in order on one catalogue. Outer blanks are trimmed and inner runs become one space; a
    // name differing just in case adds nothing, yet the field is cleared. Blank input adds nothing
    // and stays in the field.
    const Case cases[] = {
        {u("  FIFA   24 "), {u("FIFA 24")}, QString()},
        {u("fifa 24"), {u("FIFA 24")}, QString()},
        {u("   "), {u("FIFA 24")}, u("   ")},
        {u("Tekken 8"), {u("FIFA 24"), u("Tekken 8")}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        retype(tab()->gameField(), c.typed);
        pressEnter(tab()->gameField());
        settle();
        EXPECT_EQ(tab()->catalogue(), c.catalogue);
        EXPECT_EQ(dash()->state().gameEditor()->text(), c.left);
    }
    // The add button does the same as Enter.
    retype(tab()->gameField(), u("GTA V"));
    tap(dialog, QStringLiteral("addGame"));
    settle();
    EXPECT_TRUE(tab()->catalogue().contains(u("GTA V")));

    // The statistics come from this session's record, not from the catalogue, which is why the
    // name must still be listed after its chip is deleted.
    played(console, {u("Tekken 8")}, 30);
    floor->reload();
    settle();
    ASSERT_EQ(statNames(), QStringList{u("Tekken 8")});
    // Hidden chips are skipped, since findChildren returns widgets whether they are shown or not.
    GameChip *tekken = nullptr;
    for (GameChip *chip : dialog->findChildren<GameChip *>())
        if (chip->isVisible() && chip->name() == u("Tekken 8"))
            tekken = chip;
    ASSERT_TRUE(tekken);
    tap(tekken->deleteButton());
    settle();
    EXPECT_FALSE(tab()->catalogue().contains(u("Tekken 8")));
    EXPECT_EQ(statNames(), QStringList{u("Tekken 8")});
    // An empty toast text shows that the deletion went through without a message.
    EXPECT_EQ(toastText(), QString());
}
