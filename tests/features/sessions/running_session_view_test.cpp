// The running session's live card and controls.
#include "features/common/app_dialog.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "session_panel_fixture.h"
#include "support/pointer.h"

namespace {

// 2026-03-10 10:00 in Tehran, the fixture's clock: a session started then.
constexpr qint64 kTen = 1773124200000;

// Builds the row by hand, without the store, so a test can ask for the figures at any instant. A
// nullopt limit gives an open-ended session; callers change the returned copy for a pause, items,
// controllers or a missing name.
SessionRow sessionAt(const Tariff &tariff, std::optional<qint64> limit)
{
    SessionRow s;
    s.id = 1;
    s.tariff = tariff;
    s.startedAt = QDateTime::fromMSecsSinceEpoch(kTen);
    s.limitMinutes = limit;
    s.customer = QStringLiteral("علی");
    return s;
}

} // namespace

// Calls figuresOf directly with a device, a row and an instant, so the result depends on neither a
// widget nor the running clock. The hourly amounts count started 15-minute blocks of 15000: 3560 s
// is four blocks, 60000, while 3690 s is five, 75000.
TEST_F(SessionPanelTest, TheLiveCardInEachState)
{
    Device pc;
    pc.name = u("PC ۱");
    const Tariff plain = tariff(hourlyId);
    const Tariff pads = tariff(padsId);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(kStart);
    const QString facts = u("ساعتی، شروع ۱۰:۰۰، علی");
    struct Case
    {
        const char *name;
        SessionRow session;
        // Seconds since the start of the session, not a time of day.
        qint64 atSec;
        // The clock text depends on the limit. Without one it shows the time played; below the
        // limit it counts down; from the limit on it shows the time played again and the caption
        // carries the excess. With 60 minutes, 3690 s gives 01:01:30 and 00:01:30 past. Exactly
        // 3600 s already counts as overtime, with zero past.
        LiveFigures expected;
    };
    // Paused after 1200 s but looked at after 3000 s: the figures must use the pause instant, so
    // 3600 - 1200 leaves 40 minutes and only two blocks, 30000, are charged.
    SessionRow paused = sessionAt(plain, 60);
    paused.status = SessionStatus::paused;
    paused.pausedAt = start.addSecs(1200);
    // Items are added on top of the time: 15000 + 12000 = 27000. This is the case where the amount
    // is also split into its two parts.
    SessionRow withItems = sessionAt(plain, std::nullopt);
    withItems.itemsTotal = 12000;
    // This tariff charges by the second rather than by block: 80000 an hour for two controllers
    // over 600 s is 13333, with the fraction dropped.
    SessionRow twoPads = sessionAt(pads, std::nullopt);
    twoPads.controllers = 2;
    // Without a name the facts line must end after the start time, with no separator left hanging.
    SessionRow noName = sessionAt(plain, std::nullopt);
    noName.customer.reset();
    const Case cases[] = {
        {"open-ended", sessionAt(plain, std::nullopt), 1800,
         {DeviceState::busy, label(DeviceState::busy), u("۰۰:۳۰:۰۰"), u("زمان بازی"), formatToman(30000), QString(),
          facts, QString(), QString()}},
        {"40 s left", sessionAt(plain, 60), 3560,
         {DeviceState::warning, label(DeviceState::warning), u("۰۰:۰۰:۴۰"), u("زمان باقیمانده"), formatToman(60000),
          QString(), facts, QString(), u("بازیشده: ") + formatDuration(3560)}},
        {"at the limit", sessionAt(plain, 60), 3600,
         {DeviceState::overtime, label(DeviceState::overtime), u("۰۱:۰۰:۰۰"), u("از سقف زمان گذشته: ۰۰:۰۰:۰۰"),
          formatToman(60000), QString(), facts, QString(), u("بازیشده: ") + formatDuration(3600)}},
        {"90 s past", sessionAt(plain, 60), 3690,
         {DeviceState::overtime, label(DeviceState::overtime), u("۰۱:۰۱:۳۰"), u("از سقف زمان گذشته: ۰۰:۰۱:۳۰"),
          formatToman(75000), QString(), facts, QString(), u("بازیشده: ") + formatDuration(3690)}},
        {"paused: the clock stands", paused, 3000,
         {DeviceState::paused, label(DeviceState::paused), u("۰۰:۴۰:۰۰"), u("زمان باقیمانده"), formatToman(30000),
          QString(), facts, QString(), u("بازیشده: ") + formatDuration(1200)}},
        {"buffet lines", withItems, 900,
         {DeviceState::busy, label(DeviceState::busy), u("۰۰:۱۵:۰۰"), u("زمان بازی"), formatToman(27000),
          u("زمان ") + formatToman(15000) + u(" + خوراکی ") + formatToman(12000), facts, QString(), QString()}},
        {"controllers", twoPads, 600,
         {DeviceState::busy, label(DeviceState::busy), u("۰۰:۱۰:۰۰"), u("زمان بازی"), formatToman(13333), QString(),
          u("کنسول دسته‌ای، شروع ۱۰:۰۰، علی"), u("۲ دسته: ") + formatToman(80000) + u(" در ساعت"), QString()}},
        {"no customer name", noName, 60,
         {DeviceState::busy, label(DeviceState::busy), u("۰۰:۰۱:۰۰"), u("زمان بازی"), formatToman(15000), QString(),
          u("ساعتی، شروع ۱۰:۰۰"), QString(), QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunningSessionView::figuresOf(pc, c.session, start.addSecs(c.atSec)), c.expected);
    }
}

// Follows one 10-minute session through the open panel: each advance must reach the figures of the
// view that is already there.
TEST_F(SessionPanelTest, TheCardFollowsTheFloorClock)
{
    store->startSession(std::nullopt, pc1, 10, tariff(hourlyId));
    DeviceSessionPanel *panel = panelOf(pc1);
    RunningSessionView *view = panel->runningView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->figures().clock, u("۰۰:۱۰:۰۰"));
    advance(1);
    EXPECT_EQ(view->figures().clock, u("۰۰:۰۹:۵۹"));
    // 1 + 599 s is exactly the 10-minute limit, and overtime begins on that second.
    advance(599);
    EXPECT_EQ(view->figures().state, DeviceState::overtime);
    // 690 s played less the 600 s limit leaves the 90 s in the caption.
    advance(90);
    EXPECT_EQ(view->figures().caption, u("از سقف زمان گذشته: ۰۰:۰۱:۳۰"));
    // The tick alone does not rebuild the view.
    EXPECT_EQ(panel->runningView(), view);
}

TEST_F(SessionPanelTest, ControlsOfTheRunningSession)
{
    StoreStartSessionFields two;
    two.controllers = 2;
    const qint64 id = store->startSession(std::nullopt, ps5, std::nullopt, tariff(padsId), two);
    store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    DeviceSessionPanel *panel = panelOf(ps5);
    // At 2 of up to 4 controllers: buttons for 1, 3 and 4.
    EXPECT_TRUE(find(panel, QStringLiteral("ctrl-1")));
    EXPECT_FALSE(find(panel, QStringLiteral("ctrl-2")));
    EXPECT_TRUE(find(panel, QStringLiteral("ctrl-3")));
    EXPECT_TRUE(find(panel, QStringLiteral("ctrl-4")));
    EXPECT_FALSE(find(panel, QStringLiteral("ctrl-5")));
    // The hourly session has no controller count to change, so its panel gets no such buttons.
    EXPECT_FALSE(find(panelOf(pc1), QStringLiteral("ctrl-1")));

    // Two hours without a limit, then +30 minutes: straight into overtime.
    advance(7200);
    tap(panel, QStringLiteral("extend-30"));
    // The first extension of an open-ended session sets a limit counted from the start, not from
    // now: 30 minutes against 120 already played.
    EXPECT_EQ(store->session(id)->limitMinutes, 30);
    EXPECT_EQ(panel->runningView()->figures().state, DeviceState::overtime);
    tap(panel, QStringLiteral("extend-60"));
    // A later extension adds to the limit: 30 + 60 = 90.
    EXPECT_EQ(store->session(id)->limitMinutes, 90);

    // Closed by another screen: the store's text, nothing reloaded.
    ASSERT_NO_THROW(store->closeSession(id, std::nullopt, 0, QString(),
                                        {{PayMethod::cash, store->session(id)->amountAt(clock.now())}}));
    // Kept to compare by address: a refused action must leave this same view in place, still
    // showing the session that the store has closed.
    RunningSessionView *before = panel->runningView();
    // Pausing is refused in other words than the rest, so each control is listed with its own
    // text.
    const struct
    {
        const char *key;
        QString refusal;
    } refusals[] = {
        {"pause", u("این نشست فعال نیست")},
        {"extend-30", u("این نشست باز نیست")},
        {"ctrl-3", u("این نشست باز نیست")},
        {"game-none", u("این نشست باز نیست")},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.key);
        // Several refusals share one text, so a toast left from the previous round would hide a
        // control that reported nothing.
        clearToast();
        tap(panel, QString::fromLatin1(r.key));
        EXPECT_EQ(toastText(), r.refusal);
        EXPECT_EQ(toastKind(), ToastKind::error);
        EXPECT_EQ(panel->runningView(), before);
    }
    // The next reload follows the store.
    reload();
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::start);
}

// Checks the transfer at three moments: when no device is free, when the chosen device is taken
// after the dialog was built, and when the dialog is closed without a choice. The session must
// stay on its device each time.
TEST_F(SessionPanelTest, TransferOffersFreeDevicesOnly)
{
    const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    store->startSession(std::nullopt, pc2, std::nullopt, tariff(hourlyId));
    // With pc2 busy, this takes away the last possible target.
    store->setMaintenance(ps5, true);
    DeviceSessionPanel *panel = panelOf(pc1);
    // Every other device busy or in repair: no dialog.
    tap(panel, QStringLiteral("transfer"));
    EXPECT_EQ(toastText(), u("دستگاه آزادی برای انتقال نیست"));
    EXPECT_FALSE(host.window.findChild<AppDialog *>());

    // A free console; it is taken by another screen while the dialog is open.
    ASSERT_FALSE(floor->run([&] { store->setMaintenance(ps5, false); }));
    QApplication::processEvents();
    clearToast();
    tap(panel, QStringLiteral("transfer"));
    auto *dialog = host.window.findChild<AppDialog *>();
    ASSERT_TRUE(dialog);
    auto *target = find<OptionChip>(dialog, QStringLiteral("target-%1").arg(ps5));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->icon(), QStringLiteral("videogame_asset"));
    // Written straight to the store, so the open dialog still offers the device and the refusal
    // has to come when it is tapped.
    store->startSession(std::nullopt, ps5, std::nullopt, tariff(hourlyId));
    tap(target);
    EXPECT_EQ(toastText(), u("«PS5» الان نشست باز دارد"));
    EXPECT_EQ(store->session(id)->deviceId, pc1);

    // Closing the dialog without a choice moves nothing.
    store->closeSession(store->openSessionOfDevice(ps5)->id, std::nullopt, 0, QString(),
                        {{PayMethod::cash, store->openSessionOfDevice(ps5)->amountAt(clock.now())}});
    // The console was freed behind the panel's back; the floor has to read that before the
    // transfer is asked for again.
    reload();
    tap(panel, QStringLiteral("transfer"));
    QPointer<AppDialog> again = host.window.findChild<AppDialog *>();
    ASSERT_TRUE(again);
    tap(again->closeButton());
    EXPECT_EQ(store->session(id)->deviceId, pc1);
}

// Runs every control with both click patterns, each on a fresh session, and judges the stored row
// rather than the buttons, since a second action could undo the first and leave the screen looking
// right.
TEST_F(SessionPanelTest, ADoubleClickOnAControlActsOnce)
{
    // Each tap rebuilds the row of controls: the rest of the clicks land on
    // the new button at that place (resume after pause, count 2 after 3).
    const struct
    {
        const char *name;
        const char *key;
        bool console;
        bool paused;
        // True only if the control acted once. A repeated +30 would give 60, and a pause followed
        // by a resume would be active again. For controllers the final count is not enough, as 2
        // to 3 to 2 to 3 also ends at 3, so the number of recorded changes must be one.
        std::function<bool(const SessionRow &)> done;
    } cases[] = {
        {"+30 minutes", "extend-30", false, false, [](const SessionRow &s) { return s.limitMinutes == 30; }},
        {"+1 hour", "extend-60", false, false, [](const SessionRow &s) { return s.limitMinutes == 60; }},
        {"pause", "pause", false, false, [](const SessionRow &s) { return s.status == SessionStatus::paused; }},
        {"resume", "resume", false, true, [](const SessionRow &s) { return s.status == SessionStatus::active; }},
        {"controllers", "ctrl-3", true, false,
         [](const SessionRow &s) { return s.controllersNow() == 3 && s.controllerChanges.size() == 1; }},
    };
    const struct
    {
        const char *name;
        void (*input)(QWidget *);
    } inputs[] = {
        {"double click", pointer::doubleClick},
        {"click, then a double click", pointer::clickThenDoubleClick},
    };
    for (const auto &c : cases) {
        for (const auto &in : inputs) {
            SCOPED_TRACE(std::string(c.name) + ": " + in.name);
            StoreStartSessionFields fields;
            // Starting at 2 makes the button for 3 available, and puts a button for 2 in the row
            // once 3 is chosen.
            if (c.console)
                fields.controllers = 2;
            const qint64 device = c.console ? ps5 : pc1;
            const qint64 id = store->startSession(std::nullopt, device, std::nullopt,
                                                  tariff(c.console ? padsId : hourlyId), fields);
            clock.advanceSeconds(600);
            if (c.paused)
                store->pauseSession(id);
            // There is no floor yet in the first round; later the existing one must read the new
            // session before a panel is made for it.
            if (floor)
                reload();
            QPointer<DeviceSessionPanel> panel = panelOf(device);
            in.input(find(panel, QString::fromLatin1(c.key)));
            // A copy taken before the session is closed below, so the checks and the amount to pay
            // refer to the state the clicks left.
            const SessionRow now = *store->session(id);
            EXPECT_TRUE(c.done(now));
            // A stray second click that the store refused would leave the row correct but show a
            // toast.
            EXPECT_EQ(toastText(), QString());
            // Frees the device for the next round, which starts another session on it. The payment
            // is the amount due at this same clock time.
            store->closeSession(id, std::nullopt, 0, QString(), {{PayMethod::cash, now.amountAt(clock.now())}});
            delete panel;
            reload();
        }
    }
}

// One session serves all rounds, as opening and dismissing either dialog must leave it active and
// on its device.
TEST_F(SessionPanelTest, ADoubleClickOpensTheTransferAndTheBillOnce)
{
    // The dialog comes up under the pointer: clicked near its start edge the
    // button lies beside the dialog, on the shade that closes it, which must
    // not take the rest of the clicks.
    const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    const struct
    {
        const char *name;
        // One entry per click, so the second pattern presses once more after the double click.
        std::initializer_list<int> clicks;
    } inputs[] = {
        {"double click", {0, 120}},
        {"click, then a double click", {0, 120, 240}},
    };
    for (const char *key : {"transfer", "openBill"}) {
        for (const auto &in : inputs) {
            SCOPED_TRACE(std::string(key) + ": " + in.name);
            QPointer<DeviceSessionPanel> panel = panelOf(pc1);
            QWidget *button = find(panel, QString::fromLatin1(key));
            ASSERT_TRUE(button);
            // An eighth of the width and half the height: on a button 160 wide the clicks land at
            // x = 20.
            pointer::clicksAt(button, QPoint(button->width() / 8, button->height() / 2), in.clicks);
            QList<AppDialog *> open;
            // A dialog on its way out can still be a child of the window, so those closing are
            // left out of the count.
            for (AppDialog *d : host.window.findChildren<AppDialog *>()) {
                if (!d->isClosing())
                    open << d;
            }
            // None would mean that a later click closed the dialog, two that it was opened twice.
            EXPECT_EQ(open.size(), 1);
            EXPECT_EQ(store->session(id)->status, SessionStatus::active);
            EXPECT_EQ(store->session(id)->deviceId, pc1);
            for (AppDialog *d : open)
                d->pop();
            QApplication::processEvents();
            // processEvents does not by itself carry out a pending deleteLater here, so the
            // deletions are sent explicitly and dismissed dialogs do not linger into the next
            // round.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete panel;
        }
    }
}
