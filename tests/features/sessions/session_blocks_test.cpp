// The game picker, the session's games list and its buffet block.
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "features/sessions/buffet_block.h"
#include "features/sessions/game_picker.h"
#include "features/sessions/session_games_list.h"
#include "session_panel_fixture.h"
#include "support/pointer.h"
#include "ui/buttons/icon_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_view.h"

namespace {

// Gives the tests a picker whose reports land in `picks`, a plain-string reading of its chips, and
// a way to plant closed sessions in the past.
class SessionBlocksTest : public SessionPanelTest
{
protected:
    // The floor opens on first use, so a test can fill the store before that. The window owns the
    // returned picker. It is shown and pending events are processed before it is handed back,
    // because chips() leaves out chips that are not visible.
    GamePicker *picker(std::optional<QString> current = std::nullopt)
    {
        if (!floor)
            openFloor();
        auto *p = new GamePicker(*floor, std::move(current), [this](const std::optional<QString> &name) {
            picks.push_back(name);
        }, true, 14, &host.window);
        p->setGeometry(0, 0, 900, 300);
        p->show();
        QApplication::processEvents();
        return p;
    }
    // A selected chip gets a trailing "*", so one list comparison checks names, order and
    // selection together. A picker that is not on screen yields an empty list.
    static QStringList chips(GamePicker *p)
    {
        QStringList out;
        for (OptionChip *chip : p->findChildren<OptionChip *>(QStringLiteral("game-chip")))
            if (chip->isVisible())
                out.append(chip->label() + (chip->isSelected() ? QStringLiteral("*") : QString()));
        return out;
    }
    // A closed console session of `seconds` played `ago` days back with one game.
    void played(const QString &game, qint64 seconds, int daysAgo = 1)
    {
        // The present is saved here and put back at the end. With 7200 seconds and one day back,
        // the session runs from 24 to 22 hours ago.
        const qint64 back = clock.ms();
        // The cast has to come before the multiplication: 40 days are 3456000000 ms, more than a
        // 32-bit int holds.
        clock.advanceMs(-qint64(daysAgo) * 86400000);
        const qint64 id = store->startSession(std::nullopt, ps5, std::nullopt, tariff(hourlyId));
        store->setSessionGame(id, game);
        clock.advanceSeconds(seconds);
        // The discount is 0 and cash covers the full amount, so the clock must already stand at
        // the session's end here.
        store->closeSession(id, std::nullopt, 0, QString(),
                            {{PayMethod::cash, store->session(id)->amountAt(clock.now())}});
        clock.setMs(back);
    }

    std::vector<std::optional<QString>> picks;
};

} // namespace

// Fifa 24 leads with 7200 seconds against 600 for Tekken 8, and the later "fifa 24" makes no
// second entry. Zelda has the longest play, 9000 seconds, but 40 days back it still ends up behind
// Bloodborne, which was not played.
TEST_F(SessionBlocksTest, SuggestionsPutTheMostPlayedFirstInTheirFirstWrittenForm)
{
    played(QStringLiteral("Fifa 24"), 7200);
    played(QStringLiteral("Tekken 8"), 600);
    store->addConsoleGame(QStringLiteral("fifa 24"));
    store->addConsoleGame(QStringLiteral("Bloodborne"));
    // Plays older than 30 days do not count.
    played(QStringLiteral("Zelda"), 9000, 40);
    GamePicker *p = picker();
    EXPECT_EQ(p->suggestions(),
              (QStringList{QStringLiteral("Fifa 24"), QStringLiteral("Tekken 8"), QStringLiteral("Bloodborne"),
                           QStringLiteral("Zelda")}));
    EXPECT_EQ(chips(p), (QStringList{QStringLiteral("Fifa 24"), QStringLiteral("Tekken 8"),
                                     QStringLiteral("Bloodborne"), QStringLiteral("Zelda")}));
    EXPECT_TRUE(find<OptionChip>(p, QStringLiteral("game-none"))->isSelected());
    EXPECT_EQ(lineOf(find(p, QStringLiteral("game-new")))->placeholderText(), QString());
    // The prompt is KitLineEdit's own hint, while Qt's placeholder stays empty. The cast is
    // unchecked and holds only as long as the line is a KitLineEdit. Without chips another wording
    // is expected, see TypingANewGame.
    EXPECT_EQ(static_cast<KitLineEdit *>(lineOf(find(p, QStringLiteral("game-new"))))->hint(), u("بازی دیگر…"));

    // A current game in other letter case selects the chip as written there.
    p->setCurrent(QStringLiteral("FIFA 24"));
    EXPECT_EQ(chips(p).front(), QStringLiteral("Fifa 24*"));
    EXPECT_FALSE(find<OptionChip>(p, QStringLiteral("game-none"))->isSelected());
    // Taps report, also on the selected chip; the no-game chip reports none.
    tap(p->findChildren<OptionChip *>(QStringLiteral("game-chip")).front());
    tap(p, QStringLiteral("game-none"));
    EXPECT_EQ(picks, (std::vector<std::optional<QString>>{QStringLiteral("Fifa 24"), std::nullopt}));
}

TEST_F(SessionBlocksTest, ACurrentGameBeyondTheFourteenComesFirst)
{
    // Zero-padded numbers make the order of adding and the alphabetical order the same, so the
    // expected last chip fits either.
    for (int i = 0; i < 16; ++i)
        store->addConsoleGame(QStringLiteral("Game %1").arg(i, 2, 10, QLatin1Char('0')));
    GamePicker *p = picker(QStringLiteral("game 15"));
    const QStringList shown = chips(p);
    // Fourteen suggestions, Game 00 to Game 13, and in front of them the current game in the
    // spelling it was passed in.
    ASSERT_EQ(shown.size(), 15);
    EXPECT_EQ(shown.front(), QStringLiteral("game 15*"));
    EXPECT_EQ(shown.back(), QStringLiteral("Game 13"));
    // One that is among the fourteen is not added again.
    p->setCurrent(QStringLiteral("Game 03"));
    EXPECT_EQ(chips(p).size(), 14);
}

TEST_F(SessionBlocksTest, TypingANewGame)
{
    GamePicker *p = picker();
    EXPECT_TRUE(chips(p).isEmpty());
    EXPECT_TRUE(find<OptionChip>(p, QStringLiteral("game-none"))->isSelected());
    QWidget *field = find(p, QStringLiteral("game-new"));
    EXPECT_EQ(static_cast<KitLineEdit *>(lineOf(field))->hint(), u("نام بازی را بنویس (مثلاً FIFA 24)"));

    // Blanks only: nothing, and the blanks stay.
    typeInto(field, QStringLiteral("   "));
    tap(p, QStringLiteral("game-add"));
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(p->typed()->text(), QStringLiteral("   "));

    // 61 letters stop at 60.
    retype(field, QString(61, QLatin1Char('a')));
    EXPECT_EQ(p->typed()->text().size(), 60);

    // Enter and the button hand the trimmed name over and empty the field.
    retype(field, u("  Elden Ring "));
    pressEnter(field);
    retype(field, u("God of War"));
    tap(p, QStringLiteral("game-add"));
    EXPECT_EQ(picks, (std::vector<std::optional<QString>>{u("Elden Ring"), u("God of War")}));
    EXPECT_EQ(p->typed()->text(), QString());
}

TEST_F(SessionBlocksTest, GamesListDurations)
{
    struct Case
    {
        qint64 seconds;
        QString text;
    };
    // Minutes are cut, not rounded: 3599 seconds give 59. From one hour on the minutes stay in the
    // text even at 0, and a negative value reads like less than a minute.
    const Case cases[] = {
        {45, u("کمتر از ۱ دقیقه")},      {59 * 60 + 59, u("۵۹ دقیقه")},       {3600, u("۱ ساعت و ۰ دقیقه")},
        {2 * 3600 + 300, u("۲ ساعت و ۵ دقیقه")}, {-5, u("کمتر از ۱ دقیقه")},
        // Held at 2^30 seconds: 298261 h 37 min.
        {qint64(1) << 40, u("۲۹۸۲۶۱ ساعت و ۳۷ دقیقه")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(SessionGamesList::durationText(c.seconds), c.text);
    }

    // The open row grows with the played second; a finished one stays.
    openFloor();
    const qint64 id = store->startSession(std::nullopt, ps5, std::nullopt, tariff(hourlyId));
    // Built while the session has no game yet, so it hides. Both lists live on the stack although
    // the window is their parent; they are destroyed when the test body ends, before the window
    // could delete them.
    SessionGamesList none(*floor, id, 0, &host.window);
    EXPECT_TRUE(none.isHidden());
    store->setSessionGame(id, u("A"));
    clock.advanceSeconds(600);
    store->setSessionGame(id, u("B"));
    SessionGamesList list(*floor, id, 700, &host.window);
    EXPECT_EQ(list.durations(), (QStringList{u("۱۰ دقیقه"), u("۱ دقیقه")}));
    // Only the second passed in changes here, not the clock. B began at second 600, so 700 left it
    // 100 seconds, or 1 minute, and 4300 leaves 3700, or 1 hour and 1 minute. A ended at 600 and
    // keeps its 10 minutes.
    list.refresh(4300);
    EXPECT_EQ(list.durations(), (QStringList{u("۱۰ دقیقه"), u("۱ ساعت و ۱ دقیقه")}));
    EXPECT_TRUE(list.findChild<QWidget *>(QStringLiteral("game-current")));
}

TEST_F(SessionBlocksTest, BuffetChipsAndLines)
{
    // After the price come the flag for counted stock, the stock and the warning level. Tea is not
    // counted, so its 0 neither disables the chip nor shows in the label. Cake at 0 is disabled;
    // soda at 3 with level 5 stays enabled but gets the warning outline.
    const qint64 tea = store->saveProduct(u("چای"), std::nullopt, 5000, false, 0, 0);
    const qint64 cake = store->saveProduct(u("کیک"), std::nullopt, 30000, true, 0, 2);
    const qint64 soda = store->saveProduct(u("نوشابه"), std::nullopt, 20000, true, 3, 5);
    const qint64 chips = store->saveProduct(u("چیپس"), std::nullopt, 15000, true, 10, 2);
    const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    DeviceSessionPanel *panel = panelOf(pc1);
    // Looks the chip up at each use, because a tap rebuilds the chips and a kept pointer could be
    // left dangling.
    const auto chip = [&](qint64 product) {
        return find<OptionChip>(panel, QStringLiteral("product-%1").arg(product));
    };
    const PalettePtr pal = PaletteScope::of(panel);
    struct Case
    {
        qint64 product;
        QString label;
        bool enabled;
        QColor outline;
    };
    const Case cases[] = {
        {tea, u("چای: ۵۰۰۰"), true, pal->border},
        {cake, u("کیک: ۳۰۰۰۰ (۰)"), false, pal->warning},
        {soda, u("نوشابه: ۲۰۰۰۰ (۳)"), true, pal->warning},
        {chips, u("چیپس: ۱۵۰۰۰ (۱۰)"), true, pal->border},
    };
    for (const Case &c : cases) {
        OptionChip *ch = chip(c.product);
        ASSERT_TRUE(ch) << c.product;
        EXPECT_EQ(ch->label(), c.label);
        EXPECT_EQ(ch->isEnabled(), c.enabled);
        EXPECT_EQ(ch->outlineColor(), c.outline);
    }
    EXPECT_FALSE(find(panel, QStringLiteral("buffetTotal")));
    EXPECT_FALSE(find(panel, QStringLiteral("buffetEmpty")));

    // A disabled chip does nothing; the same product three times is one line.
    tap(chip(cake));
    tap(chip(tea));
    tap(chip(tea));
    tap(chip(tea));
    std::vector<LineItem> lines = store->sessionItems(id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].qty, 3);
    EXPECT_EQ(find<TextView>(panel, QStringLiteral("buffetTotal"))->text(), formatToman(15000));
    // A new price opens a second line.
    ASSERT_FALSE(floor->run([&] { store->saveProduct(u("چای"), std::nullopt, 6000, false, 0, 0, tea); }));
    QApplication::processEvents();
    tap(chip(tea));
    lines = store->sessionItems(id);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].unitPrice, 6000);

    // Taking back: the tooltip, one unit, the row goes with its last unit.
    QWidget *second = find(panel, QStringLiteral("line-%1").arg(lines[1].id));
    ASSERT_TRUE(second);
    auto *takeBack = find<IconButton>(second, QStringLiteral("takeBack"));
    EXPECT_EQ(takeBack->toolTip(), u("کم کردن یکی"));
    tap(takeBack);
    EXPECT_EQ(store->sessionItems(id).size(), 1u);
    // `lines` was read earlier, but the line keeps its id while the quantity falls from 3 to 1, so
    // the id still finds it. The button is searched again in each round because a tap rebuilds the
    // rows.
    for (int i = 0; i < 3; ++i)
        tap(find<IconButton>(find(panel, QStringLiteral("line-%1").arg(lines[0].id)), QStringLiteral("takeBack")));
    EXPECT_TRUE(store->sessionItems(id).empty());
    EXPECT_FALSE(find(panel, QStringLiteral("buffetTotal")));

    // Stock sold at the counter meanwhile: the store's text, in ASCII digits.
    store->adjustStock(soda, -3, u("شمارش"));
    tap(chip(soda));
    EXPECT_EQ(toastText(), u("موجودی «نوشابه» فقط 0 عدد است"));
    EXPECT_TRUE(store->sessionItems(id).empty());
}

TEST_F(SessionBlocksTest, EveryTapOnTheBuffetCountsAlsoInADoubleClick)
{
    // Each tap adds or takes back one, both halves of a double click too,
    // although every tap builds the chips and the lines anew.
    const qint64 tea = store->saveProduct(u("چای"), std::nullopt, 5000, false, 0, 0);
    const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    DeviceSessionPanel *panel = panelOf(pc1);
    // The first half adds a unit and rebuilds the chips, so the second half has to land on the
    // replacement chip. Quantity 2 shows that neither half was lost.
    pointer::doubleClick(find(panel, QStringLiteral("product-%1").arg(tea)));
    std::vector<LineItem> lines = store->sessionItems(id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].qty, 2);
    pointer::doubleClick(find(find(panel, QStringLiteral("line-%1").arg(lines[0].id)), QStringLiteral("takeBack")));
    EXPECT_TRUE(store->sessionItems(id).empty());
}

TEST_F(SessionBlocksTest, ABuffetWithoutProducts)
{
    store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    DeviceSessionPanel *panel = panelOf(pc1);
    auto *empty = find<TextView>(panel, QStringLiteral("buffetEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), u("هنوز محصولی در بوفه تعریف نشده؛ از صفحهٔ «بوفه» اضافه کن."));
}
