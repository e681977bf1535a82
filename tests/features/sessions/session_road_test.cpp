// A session's whole road through the panel's own widgets: start on a console
// with a picked customer, controllers, a game and a custom duration typed in
// Persian digits; pause, extend, controllers, games, buffet, transfer to
// another device; and a split bill.
#include "features/commerce/payment_editor.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "features/customers/customer_picker.h"
#include "features/customers/customer_rows.h"
#include "features/sessions/buffet_block.h"
#include "features/sessions/game_picker.h"
#include "features/sessions/session_bill.h"
#include "features/sessions/session_games_list.h"
#include "session_panel_fixture.h"
#include "ui/fields/text_controller.h"

namespace {

// The last match in child order wins, so a dialog created later is taken before an older one.
// Closing dialogs are skipped because they can still be children of the window for a while. The
// result is null when no dialog is open, so callers assert it before use.
AppDialog *topDialog(QWidget *window)
{
    AppDialog *top = nullptr;
    for (AppDialog *d : window->findChildren<AppDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!d->isClosing())
            top = d;
    }
    return top;
}

} // namespace

// The sections build on each other: later figures depend on the clock steps, the controller change
// and the purchases made before them. Changing one advance() shifts expected texts further down.
TEST_F(SessionPanelTest, ASessionsWholeRoad)
{
    const qint64 sara = store->saveCustomer(u("سارا"), QString(), QStringLiteral("09121112233"));
    // This balance is what the credit part of the bill draws on at the end.
    store->topUp(sara, 200000, PayMethod::cash);
    const qint64 tea = store->saveProduct(u("چای"), std::nullopt, 5000, true, 10, 2);
    const qint64 ps5b = addDevice(u("PS5 ب"), DeviceKind::console);
    store->addConsoleGame(u("GTA V"));
    DeviceSessionPanel *panel = panelOf(ps5);
    ASSERT_EQ(panel->view(), DeviceSessionPanel::View::start);

    // ---- the start form ----
    tap(panel, QStringLiteral("tariff-%1").arg(padsId));
    tap(panel, QStringLiteral("controllers-2"));
    EXPECT_EQ(panel->controllerCount(), 2);
    QWidget *newGame = find(panel, QStringLiteral("game-new"));
    typeInto(newGame, u("FIFA 24"));
    pressEnter(newGame);
    EXPECT_EQ(panel->chosenGame(), u("FIFA 24"));
    // The field is searched again instead of reusing newGame, so the check does not depend on the
    // old widget outliving the pick.
    EXPECT_EQ(lineOf(find(panel, QStringLiteral("game-new")))->text(), QString());
    tap(panel, QStringLiteral("duration-custom"));
    typeInto(find(panel, QStringLiteral("customMinutes")), u("۹۰"));
    // Persian digits typed into the field arrive in the controller as ASCII.
    EXPECT_EQ(panel->minutesController()->text(), QStringLiteral("90"));

    tap(panel, QStringLiteral("pickCustomer"));
    AppDialog *picker = topDialog(&host.window);
    ASSERT_TRUE(picker);
    auto *body = picker->findChild<CustomerPickerBody *>();
    ASSERT_TRUE(body);
    tap(body->rows()->rowWidget(0));
    ASSERT_TRUE(panel->pickedCustomer());
    EXPECT_EQ(panel->pickedCustomer()->id, sara);
    EXPECT_EQ(panel->nameController()->text(), u("سارا"));
    EXPECT_TRUE(find(panel, QStringLiteral("customerBalance")));

    tap(panel, QStringLiteral("startSession"));
    ASSERT_EQ(panel->view(), DeviceSessionPanel::View::running);
    // `s` is a copy from the moment of the start. Its id serves to the end, also after the
    // transfer, while values that change are read through a new openOn().
    std::optional<SessionRow> s = openOn(ps5);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->limitMinutes, 90);
    EXPECT_EQ(s->controllers, 2);
    EXPECT_EQ(s->customerId, sara);
    EXPECT_EQ(s->customer, u("سارا"));
    EXPECT_EQ(s->tariff.id, padsId);
    ASSERT_TRUE(store->currentGame(s->id));
    EXPECT_EQ(store->currentGame(s->id)->game, u("FIFA 24"));

    RunningSessionView *view = panel->runningView();
    ASSERT_TRUE(view);
    // With a limit the clock counts down. It starts at 90 minutes, and after 1800 played seconds
    // 3600 are left.
    EXPECT_EQ(view->figures().clock, u("۰۱:۳۰:۰۰"));
    EXPECT_EQ(view->figures().caption, u("زمان باقیمانده"));
    EXPECT_EQ(view->figures().controllers, u("۲ دسته: ") + formatToman(80000) + u(" در ساعت"));

    // ---- running: time, pause, controllers, extension ----
    advance(1800);
    EXPECT_EQ(view->figures().clock, u("۰۱:۰۰:۰۰"));
    EXPECT_EQ(view->figures().played, u("بازیشده: ") + formatDuration(1800));
    tap(panel, QStringLiteral("pause"));
    EXPECT_EQ(openOn(ps5)->status, SessionStatus::paused);
    // From the first pause on, the running view is fetched from the panel again instead of going
    // through the pointer kept above.
    EXPECT_EQ(panel->runningView()->figures().stateLabel, label(DeviceState::paused));
    advance(600);
    EXPECT_EQ(panel->runningView()->figures().clock, u("۰۱:۰۰:۰۰"));
    // A controller change while paused counts from the second of the pause.
    tap(panel, QStringLiteral("ctrl-3"));
    // By now 2400 seconds have passed since the start, 600 of them paused. The change is logged at
    // 1800 because it is keyed by played time.
    EXPECT_EQ(openOn(ps5)->controllerChanges, (std::vector<ControllerChange>{{1800, 3}}));
    tap(panel, QStringLiteral("resume"));
    EXPECT_EQ(openOn(ps5)->status, SessionStatus::active);
    EXPECT_EQ(openOn(ps5)->pausedTotalSec, 600);
    tap(panel, QStringLiteral("extend-30"));
    EXPECT_EQ(openOn(ps5)->limitMinutes, 120);
    advance(60);
    // The new limit is 7200 seconds. Played are 1800 before the pause and 60 after it, so 5340
    // remain, which is 1:29:00.
    EXPECT_EQ(panel->runningView()->figures().clock, u("۰۱:۲۹:۰۰"));

    // ---- games ----
    GamePicker *games = panel->runningView()->gamePicker();
    ASSERT_TRUE(games);
    EXPECT_EQ(games->current(), u("FIFA 24"));
    QWidget *gta = nullptr;
    for (OptionChip *chip : games->findChildren<OptionChip *>(QStringLiteral("game-chip")))
        if (chip->isVisible() && chip->label() == u("GTA V"))
            gta = chip;
    tap(gta);
    EXPECT_EQ(store->currentGame(s->id)->game, u("GTA V"));
    advance(120);
    SessionGamesList *list = panel->runningView()->gamesList();
    // FIFA 24 ran 1800 seconds before the pause and 60 after it, 31 minutes in all; the 600 paused
    // seconds do not count. GTA V has the 120 seconds since the switch.
    EXPECT_EQ(list->durations(), (QStringList{u("۳۱ دقیقه"), u("۲ دقیقه")}));
    tap(panel, QStringLiteral("game-none"));
    EXPECT_FALSE(store->currentGame(s->id));
    EXPECT_EQ(panel->runningView()->gamePicker()->current(), std::nullopt);

    // ---- buffet ----
    tap(panel, QStringLiteral("product-%1").arg(tea));
    tap(panel, QStringLiteral("product-%1").arg(tea));
    tap(panel, QStringLiteral("product-%1").arg(tea));
    std::vector<LineItem> lines = store->sessionItems(s->id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].qty, 3);
    EXPECT_EQ(store->product(tea)->stock, 7);
    tap(find(find(panel, QStringLiteral("line-%1").arg(lines[0].id)), QStringLiteral("takeBack")));
    EXPECT_EQ(store->sessionItems(s->id)[0].qty, 2);
    EXPECT_EQ(store->product(tea)->stock, 8);
    // The time cost is computed by the session, not written as a literal, because the controllers
    // went from two to three on the way. The food part is the two teas left, 2 x 5000.
    EXPECT_EQ(panel->runningView()->figures().split,
              u("زمان ") + formatToman(openOn(ps5)->timeCost(clock.now())) + u(" + خوراکی ") + formatToman(10000));

    // ---- transfer ----
    tap(panel, QStringLiteral("transfer"));
    AppDialog *transfer = topDialog(&host.window);
    ASSERT_TRUE(transfer);
    // Free devices of any kind are offered; the session's own is not.
    EXPECT_TRUE(find(transfer, QStringLiteral("target-%1").arg(pc1)));
    EXPECT_FALSE(find(transfer, QStringLiteral("target-%1").arg(ps5)));
    tap(transfer, QStringLiteral("target-%1").arg(ps5b));
    EXPECT_FALSE(openOn(ps5));
    ASSERT_TRUE(openOn(ps5b));
    // The id is unchanged: a transfer moves the running session to the other device and does not
    // open a new one.
    EXPECT_EQ(openOn(ps5b)->id, s->id);
    // This panel is back at its start form, at its defaults.
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::start);
    EXPECT_EQ(panel->chosenTariff()->id, hourlyId);
    EXPECT_EQ(panel->controllerCount(), 1);
    EXPECT_FALSE(panel->customDuration());
    EXPECT_EQ(panel->minutesController()->text(), QString());
    EXPECT_EQ(panel->chosenGame(), std::nullopt);
    EXPECT_FALSE(panel->pickedCustomer());

    // ---- the bill, split over credit and cash ----
    DeviceSessionPanel *other = panelOf(ps5b);
    ASSERT_EQ(other->view(), DeviceSessionPanel::View::running);
    advance(45);
    tap(other, QStringLiteral("openBill"));
    AppDialog *billDialog = topDialog(&host.window);
    ASSERT_TRUE(billDialog);
    auto *bill = billDialog->findChild<SessionBill *>();
    ASSERT_TRUE(bill);
    // Read while the session is still open. The clock does not move again after this, so the same
    // total serves for the checks on the closed session.
    const SessionRow now = *openOn(ps5b);
    const qint64 total = now.amountAt(clock.now());
    EXPECT_EQ(bill->total(), total);
    EXPECT_EQ(bill->customer()->id, sara);
    typeInto(find(billDialog, QStringLiteral("discount")), u("۱۰۰۰"));
    EXPECT_EQ(bill->payable(), total - 1000);
    retype(find(billDialog, QStringLiteral("pay-cash")), QStringLiteral("20000"));
    // 20000 in cash does not cover the payable amount. The credit typed next is the exact rest,
    // total - 21000, and with it the bill can be submitted.
    EXPECT_FALSE(bill->canSubmit());
    typeInto(find(billDialog, QStringLiteral("pay-credit")), QString::number(total - 1000 - 20000));
    EXPECT_EQ(bill->error(), std::nullopt);
    EXPECT_TRUE(bill->canSubmit());
    typeInto(find(billDialog, QStringLiteral("note")), u("  مشتری ثابت "));
    tap(billDialog, QStringLiteral("billSubmit"));
    EXPECT_TRUE(closed(billDialog));
    const std::optional<SessionRow> done = store->session(s->id);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, SessionStatus::closed);
    // The stored amount is what was due after the discount; the discount itself is kept in its own
    // field.
    EXPECT_EQ(done->amount, total - 1000);
    EXPECT_EQ(done->discount, 1000);
    EXPECT_EQ(done->note, u("مشتری ثابت"));
    std::vector<SessionPayment> paid = store->sessionPayments(s->id);
    // Sorting by method, "cash" before "credit", keeps the comparison independent of the order in
    // which the store returns the payments.
    std::sort(paid.begin(), paid.end(), [](const auto &a, const auto &b) { return a.method < b.method; });
    EXPECT_EQ(paid, (std::vector<SessionPayment>{{20000, QStringLiteral("cash")},
                                                  {total - 21000, QStringLiteral("credit")}}));
    // Only the credit part comes off the customer's balance; the cash and the discount leave it as
    // it was.
    EXPECT_EQ(store->customer(sara)->balance, 200000 - (total - 21000));
    EXPECT_EQ(other->view(), DeviceSessionPanel::View::start);
}
