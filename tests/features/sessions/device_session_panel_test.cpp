// The panel's start form and maintenance view, driven through their widgets.
#include "features/common/balance_pill.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "features/customers/customer_picker.h"
#include "features/customers/customer_rows.h"
#include "session_panel_fixture.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_view.h"

#include <functional>

namespace {

// The last direct child dialog that is not closing, or null. Dialogs on their way out can still be
// children of the window, so without the isClosing() test a caller could tap one that has already
// been dismissed.
AppDialog *topDialog(QWidget *window)
{
    AppDialog *top = nullptr;
    for (AppDialog *d : window->findChildren<AppDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!d->isClosing())
            top = d;
    }
    return top;
}

// Labels of the shown chips whose object name starts with prefix, in the order findChildren meets
// them. Callers compare whole lists, so the order counts, and hidden chips left by a rebuild are
// skipped.
QStringList chipLabels(QWidget *root, const QString &prefix)
{
    QStringList out;
    for (OptionChip *chip : root->findChildren<OptionChip *>()) {
        if (chip->isVisibleTo(root->window()) && chip->objectName().startsWith(prefix))
            out.append(chip->label());
    }
    return out;
}

} // namespace

TEST_F(SessionPanelTest, StartFormOffersTheTariffsControllersAndDurations)
{
    // Rates for 2 and 6 only: the highest count differs from that of the other controller tariff,
    // which the switch between the two below depends on.
    BraxStore::TariffFields six;
    six.controllerRates = {{2, 70000}, {6, 150000}};
    const qint64 sixId = store->saveTariff(u("شش دسته"), TariffMode::hourly, 40000, 1, six);
    DeviceSessionPanel *panel = panelOf(ps5);

    // No group: the first tariff; the chips follow the floor's order.
    ASSERT_TRUE(panel->chosenTariff());
    EXPECT_EQ(panel->chosenTariff()->id, hourlyId);
    EXPECT_EQ(chipLabels(panel, QStringLiteral("tariff-")), (QStringList{u("ساعتی"), u("کنسول دسته‌ای"), u("شش دسته")}));
    EXPECT_TRUE(find<OptionChip>(panel, QStringLiteral("tariff-%1").arg(hourlyId))->isSelected());
    EXPECT_TRUE(chipLabels(panel, QStringLiteral("controllers-")).isEmpty());
    EXPECT_EQ(chipLabels(panel, QStringLiteral("duration-")), DeviceSessionPanel::durationLabels());
    // Spells the labels out as well, because the check above only compares the chips with the
    // panel's own list and would pass if both were wrong together.
    EXPECT_EQ(DeviceSessionPanel::durationLabels(),
              (QStringList{u("باز (تا وقتی تمام کنی)"), u("۳۰ دقیقه"), u("۱ ساعت"), u("۲ ساعت"), u("۳ ساعت"), u("دلخواه")}));
    EXPECT_TRUE(find<OptionChip>(panel, QStringLiteral("duration-open"))->isSelected());
    EXPECT_FALSE(find(panel, QStringLiteral("customMinutes")));

    // A tariff with rates for 2 to 4 controllers offers four chips.
    tap(panel, QStringLiteral("tariff-%1").arg(padsId));
    // The chip for one controller has no entry in controllerRates; its price is the tariff's base
    // rate of 50000. The others take 80000, 100000 and 120000 from the map.
    EXPECT_EQ(chipLabels(panel, QStringLiteral("controllers-")),
              (QStringList{u("۱ دسته: ") + formatToman(50000) + u(" در ساعت"),
                           u("۲ دسته: ") + formatToman(80000) + u(" در ساعت"),
                           u("۳ دسته: ") + formatToman(100000) + u(" در ساعت"),
                           u("۴ دسته: ") + formatToman(120000) + u(" در ساعت")}));
    // Six chosen on another tariff drop to four.
    tap(panel, QStringLiteral("tariff-%1").arg(sixId));
    tap(panel, QStringLiteral("controllers-6"));
    EXPECT_EQ(panel->controllerCount(), 6);
    tap(panel, QStringLiteral("tariff-%1").arg(padsId));
    // The count is cut to the highest one the new tariff has a rate for, 6 to 4, rather than going
    // back to 1.
    EXPECT_EQ(panel->controllerCount(), 4);
    EXPECT_TRUE(find<OptionChip>(panel, QStringLiteral("controllers-4"))->isSelected());
    // A tap on the selected chip keeps it selected.
    tap(panel, QStringLiteral("controllers-4"));
    EXPECT_TRUE(find<OptionChip>(panel, QStringLiteral("controllers-4"))->isSelected());

    // Presets and the custom chip; the custom chip keeps the preset.
    tap(panel, QStringLiteral("duration-120"));
    EXPECT_EQ(panel->durationPreset(), 120);
    tap(panel, QStringLiteral("duration-custom"));
    EXPECT_TRUE(panel->customDuration());
    // The custom flag and the preset are separate state: 120 stays stored although its chip is no
    // longer selected. Only choosing the open duration clears both.
    EXPECT_EQ(panel->durationPreset(), 120);
    EXPECT_FALSE(find<OptionChip>(panel, QStringLiteral("duration-120"))->isSelected());
    EXPECT_TRUE(find(panel, QStringLiteral("customMinutes")));
    tap(panel, QStringLiteral("duration-open"));
    EXPECT_FALSE(panel->customDuration());
    EXPECT_EQ(panel->durationPreset(), std::nullopt);

    // A tariff without controller rates starts with one controller.
    tap(panel, QStringLiteral("tariff-%1").arg(hourlyId));
    tap(panel, QStringLiteral("startSession"));
    const std::optional<SessionRow> s = openOn(ps5);
    ASSERT_TRUE(s);
    // The form stood at four controllers before the tariff changed; the stored session must not
    // carry that count over. The open duration is stored as no limit at all.
    EXPECT_EQ(s->controllers, 1);
    EXPECT_EQ(s->limitMinutes, std::nullopt);
    EXPECT_EQ(s->tariff.id, hourlyId);
}

TEST_F(SessionPanelTest, TheGroupsTariffIsOfferedWhileItExists)
{
    const qint64 group = store->saveGroup(u("کنسول‌ها"), DeviceKind::console, padsId, 0);
    // Passing the id of ps5 puts the existing console into the group instead of adding a second
    // device.
    store->saveDevice(u("PS5"), DeviceKind::console, group, BraxStore::DeviceFields{ps5, {}, {}});
    EXPECT_EQ(panelOf(ps5)->chosenTariff()->id, padsId);
    // Its tariff archived: the first tariff of the list.
    store->archiveTariff(padsId);
    // The tariff was archived directly in the store, so the floor has to reload before a new panel
    // can see the change.
    floor->reload();
    EXPECT_EQ(panelOf(ps5)->chosenTariff()->id, hourlyId);
}

TEST_F(SessionPanelTest, EmptyPanelsAndTheNoTariffHint)
{
    // A device that is not in the floor's list.
    DeviceSessionPanel *missing = panelOf(9999);
    EXPECT_EQ(missing->view(), DeviceSessionPanel::View::none);
    EXPECT_FALSE(find(missing, QStringLiteral("startSession")));

    // An archived device: the shown panel empties.
    DeviceSessionPanel *panel = panelOf(pc2);
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::start);
    // Work done through floor->run reaches the panel already on screen without a separate reload.
    // A false result means that it went through.
    ASSERT_FALSE(floor->run([&] { store->archiveDevice(pc2); }));
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::none);
    EXPECT_FALSE(find(panel, QStringLiteral("startSession")));

    // No tariffs: only the hint, without start or repair.
    store->archiveTariff(hourlyId);
    // These two are the tariffs made in SetUp, so none is left. The store is called directly here,
    // hence the reload that follows.
    store->archiveTariff(padsId);
    floor->reload();
    DeviceSessionPanel *bare = panelOf(pc1);
    // The view is still the start view; what changes is its content, so the missing buttons are
    // checked one by one.
    EXPECT_EQ(bare->view(), DeviceSessionPanel::View::start);
    QWidget *hint = find(bare, QStringLiteral("noTariffHint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(static_cast<TextView *>(hint)->text(), u("اول یک تعرفه بساز (صفحهٔ «تعرفهها»)."));
    EXPECT_FALSE(find(bare, QStringLiteral("startSession")));
    EXPECT_FALSE(find(bare, QStringLiteral("repair")));
}

TEST_F(SessionPanelTest, CustomDurationIsReadAsTyped)
{
    // One typed text and the limit it must give; a case without a limit expects the toast and no
    // session.
    struct Case
    {
        const char *name;
        QString typed;
        std::optional<qint64> limit; // none: refused with the text
    };
    // The fourth number fits in 64 bits as minutes but not as seconds: 153722867280912931 * 60 is
    // 9223372036854775860, which is 53 above the largest signed 64-bit value. One minute less
    // would still fit.
    const Case cases[] = {
        {"empty", QString(), std::nullopt},
        {"zero", u("۰"), std::nullopt},
        {"beyond 64 bits", QStringLiteral("99999999999999999999"), std::nullopt},
        {"seconds beyond 64 bits", QStringLiteral("153722867280912931"), std::nullopt},
        {"Arabic-Indic digits", u("٤٥"), 45},
        {"Persian digits", u("۱۲۰"), 120},
    };
    DeviceSessionPanel *panel = panelOf(pc1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearToast();
        // After a session the form is back at its defaults.
        tap(panel, QStringLiteral("duration-custom"));
        // A refused case leaves its text in the form, so the field is emptied first; typeInto
        // would append to the old digits.
        retype(find(panel, QStringLiteral("customMinutes")), c.typed);
        tap(panel, QStringLiteral("startSession"));
        const std::optional<SessionRow> s = openOn(pc1);
        if (!c.limit) {
            EXPECT_FALSE(s);
            // The toast was cleared at the start of the round, so this text cannot be left over
            // from the case before.
            EXPECT_EQ(toastText(), u("مدت را بر حسب دقیقه وارد کن"));
            continue;
        }
        ASSERT_TRUE(s);
        EXPECT_EQ(s->limitMinutes, c.limit);
        // Closing the session through the floor brings the start form back for the next case. The
        // cash paid equals the session's amount at the test clock's present time.
        ASSERT_FALSE(floor->run([&] {
            store->closeSession(s->id, std::nullopt, 0, QString(), {{PayMethod::cash, s->amountAt(clock.now())}});
        }));
    }
}

TEST_F(SessionPanelTest, RefusalsShowTheStoresTextAndKeepTheForm)
{
    DeviceSessionPanel *panel = panelOf(pc1);
    typeInto(find(panel, QStringLiteral("customerName")), u("علی"));
    tap(panel, QStringLiteral("duration-60"));
    // Another screen started a session a moment ago; the snapshot does not know.
    store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    tap(panel, QStringLiteral("startSession"));
    EXPECT_EQ(toastText(), u("روی «PC ۱» الان نشست باز هست"));
    EXPECT_EQ(toastKind(), ToastKind::error);
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::start);
    // The refusal must not clear what was entered, so the name and the 60 minutes are still there
    // for another try.
    EXPECT_EQ(panel->nameController()->text(), u("علی"));
    EXPECT_EQ(panel->durationPreset(), 60);
    // Repair is refused for the same reason.
    clearToast();
    tap(panel, QStringLiteral("repair"));
    EXPECT_EQ(toastText(), u("این دستگاه نشست باز دارد؛ اول نشست را ببند"));
    // The next reload shows the session.
    floor->reload();
    // The panel that was already shown changes its view by itself; no new panel is made.
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::running);
}

TEST_F(SessionPanelTest, RepairAndBack)
{
    DeviceSessionPanel *panel = panelOf(pc2);
    tap(panel, QStringLiteral("repair"));
    // Both sides are checked at each step: the flag saved in the store and the view of the panel,
    // which follows without an explicit reload.
    EXPECT_TRUE(store->device(pc2)->maintenance);
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::maintenance);
    EXPECT_FALSE(find(panel, QStringLiteral("startSession")));
    tap(panel, QStringLiteral("endRepair"));
    EXPECT_FALSE(store->device(pc2)->maintenance);
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::start);
}

TEST_F(SessionPanelTest, ThePickedCustomerFollowsTheNameField)
{
    const qint64 mina = store->saveCustomer(u("مینا"), QString(), QString());
    // The balance is set before the picker opens, so that the picked customer already carries it
    // into the pill.
    store->db().exec("UPDATE customers SET balance = -3000 WHERE id = ?", {mina});
    DeviceSessionPanel *panel = panelOf(pc1);
    tap(panel, QStringLiteral("pickCustomer"));
    auto *body = host.window.findChild<CustomerPickerBody *>();
    ASSERT_TRUE(body);
    tap(body->rows()->rowWidget(0));
    ASSERT_TRUE(panel->pickedCustomer());
    EXPECT_EQ(panel->nameController()->text(), u("مینا"));
    auto *pill = find<BalancePill>(panel, QStringLiteral("customerBalance"));
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->balance(), -3000);

    // Spaces around the name keep the customer; another letter drops it.
    typeInto(find(panel, QStringLiteral("customerName")), QStringLiteral("  "));
    EXPECT_TRUE(panel->pickedCustomer());
    typeInto(find(panel, QStringLiteral("customerName")), u("ش"));
    EXPECT_FALSE(panel->pickedCustomer());
    // typeInto adds at the end of the present text, so the two spaces typed earlier now stand
    // between the name and the new letter.
    EXPECT_EQ(panel->nameController()->text(), u("مینا  ش"));
    EXPECT_FALSE(find(panel, QStringLiteral("customerBalance")));
    tap(panel, QStringLiteral("startSession"));
    // With the customer dropped, the session keeps only the typed name, inner spaces included, and
    // no link to the customer's account.
    EXPECT_EQ(openOn(pc1)->customerId, std::nullopt);
    EXPECT_EQ(openOn(pc1)->customer, u("مینا  ش"));
}

TEST_F(SessionPanelTest, ALateCustomerForADeviceThatLeftIsDropped)
{
    store->saveCustomer(u("مینا"), QString(), QString());
    DeviceSessionPanel *panel = panelOf(pc1);
    tap(panel, QStringLiteral("pickCustomer"));
    auto *body = host.window.findChild<CustomerPickerBody *>();
    ASSERT_TRUE(body);
    // The device is archived while the picker is open.
    ASSERT_FALSE(floor->run([&] { store->archiveDevice(pc1); }));
    tap(body->rows()->rowWidget(0));
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::none);
    EXPECT_FALSE(panel->pickedCustomer());
    EXPECT_EQ(panel->nameController()->text(), QString());
}

TEST_F(SessionPanelTest, AGameThatCannotBeWrittenLeavesTheConsoleFree)
{
    store->addConsoleGame(u("GTA V"));
    // The trigger makes every insert into session_games fail, so the start breaks at the game and
    // not at the session itself.
    store->db().exec("CREATE TRIGGER no_plays BEFORE INSERT ON session_games BEGIN SELECT RAISE(ABORT, 'full'); END");
    DeviceSessionPanel *panel = panelOf(ps5);
    // The game chips share one object name, so the label finds the right one; hidden chips are
    // passed over.
    for (OptionChip *chip : panel->findChildren<OptionChip *>(QStringLiteral("game-chip")))
        if (chip->isVisible() && chip->label() == u("GTA V"))
            tap(chip);
    // The loop does nothing when no chip matches, so this stops the test before a start without a
    // game could mislead it.
    ASSERT_EQ(panel->chosenGame(), u("GTA V"));
    tap(panel, QStringLiteral("startSession"));
    EXPECT_EQ(toastText(), u("عملیات انجام نشد؛ دوباره تلاش کن"));
    EXPECT_FALSE(store->openSessionOfDevice(ps5));
    // Counts the whole table, closed sessions included: the failed start must leave no session row
    // behind, not merely no open one.
    EXPECT_EQ(store->db().queryOne("SELECT COUNT(*) n FROM sessions")->integer("n"), 0);
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::start);

    // Once the game can be written, the same start takes both.
    store->db().exec("DROP TRIGGER no_plays");
    // The game is not chosen again: the form kept it through the failure, and the second press
    // stores the session and its game together.
    tap(panel, QStringLiteral("startSession"));
    const std::optional<SessionRow> s = openOn(ps5);
    ASSERT_TRUE(s);
    EXPECT_EQ(store->currentGame(s->id)->game, u("GTA V"));
}

TEST_F(SessionPanelTest, AConsoleStartsWithItsChosenGameAndTheFormForgetsItAfterTheSession)
{
    store->addConsoleGame(u("GTA V"));
    DeviceSessionPanel *panel = panelOf(ps5);
    ASSERT_TRUE(find(panel, QStringLiteral("startGames")));
    // A PC's start form has no games section, even though the store has a game to offer.
    EXPECT_FALSE(find(panelOf(pc1), QStringLiteral("startGames")));
    for (OptionChip *chip : panel->findChildren<OptionChip *>(QStringLiteral("game-chip")))
        if (chip->isVisible() && chip->label() == u("GTA V"))
            tap(chip);
    EXPECT_EQ(panel->chosenGame(), u("GTA V"));
    tap(panel, QStringLiteral("duration-30"));
    tap(panel, QStringLiteral("startSession"));
    const std::optional<SessionRow> s = openOn(ps5);
    ASSERT_TRUE(s);
    EXPECT_EQ(store->currentGame(s->id)->game, u("GTA V"));

    // Closed elsewhere: the form comes back at its defaults.
    ASSERT_FALSE(floor->run([&] {
        // The session ends without a tap on the panel, so the form must be reset by the change of
        // view and not by one of its own buttons.
        store->closeSession(s->id, std::nullopt, 0, QString(), {{PayMethod::cash, s->amountAt(clock.now())}});
    }));
    QApplication::processEvents();
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::start);
    EXPECT_EQ(panel->chosenGame(), std::nullopt);
    EXPECT_EQ(panel->durationPreset(), std::nullopt);
    auto *chip = find<OptionChip>(panel, QStringLiteral("duration-30"));
    ASSERT_TRUE(chip);
    // Looks at the chip as well as the value: a cleared preset with a chip still drawn as selected
    // would mislead the operator.
    EXPECT_FALSE(chip->isSelected());
}

// Fills in the whole form, sends it off the screen in three ways, and expects the defaults each
// time it returns. A second start then proves that nothing hidden survived either.
TEST_F(SessionPanelTest, TheStartFormBeginsFromItsDefaultsWhenShownAgain)
{
    const qint64 sara = store->saveCustomer(u("سارا"), QString(), QStringLiteral("09121112233"));
    store->addConsoleGame(u("GTA V"));
    // How the form leaves the screen and comes back.
    struct Case
    {
        // Each function gets a panel with a filled form and must leave it at the start view again.
        // A failed ASSERT inside one only returns from that function, so the loop checks the view
        // itself afterwards.
        const char *name;
        std::function<void(DeviceSessionPanel *)> leaveAndComeBack;
    };
    const Case cases[] = {
        {"a transfer to another device",
         [&](DeviceSessionPanel *panel) {
             tap(panel, QStringLiteral("startSession"));
             tap(panel, QStringLiteral("transfer"));
             AppDialog *transfer = topDialog(&host.window);
             ASSERT_TRUE(transfer);
             // The session moves to pc1 and stays open there, which frees ps5 and brings its start
             // form back.
             tap(transfer, QStringLiteral("target-%1").arg(pc1));
         }},
        {"a bill",
         [&](DeviceSessionPanel *panel) {
             tap(panel, QStringLiteral("startSession"));
             // Ten minutes stay well within the 60 chosen on the form, so the bill is opened
             // before the session reaches its limit.
             advance(600);
             tap(panel, QStringLiteral("openBill"));
             // A QPointer turns null when the dialog is deleted, so it can still be asked about
             // after the submit, where a plain pointer might dangle.
             QPointer<AppDialog> bill = topDialog(&host.window);
             ASSERT_TRUE(bill);
             tap(bill, QStringLiteral("billSubmit"));
             EXPECT_TRUE(closed(bill));
         }},
        {"a repair",
         [&](DeviceSessionPanel *panel) {
             // No session is started on this path; passing through the maintenance view alone has
             // to reset the form.
             tap(panel, QStringLiteral("repair"));
             ASSERT_EQ(panel->view(), DeviceSessionPanel::View::maintenance);
             tap(panel, QStringLiteral("endRepair"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSessionPanel *panel = panelOf(ps5);
        // The tariff goes first because it decides which controller chips exist. Every choice made
        // from here on differs from its default, so a field that was not reset shows up below.
        tap(panel, QStringLiteral("tariff-%1").arg(padsId));
        tap(panel, QStringLiteral("controllers-2"));
        for (OptionChip *chip : panel->findChildren<OptionChip *>(QStringLiteral("game-chip")))
            if (chip->isVisible() && chip->label() == u("GTA V"))
                tap(chip);
        tap(panel, QStringLiteral("duration-60"));
        tap(panel, QStringLiteral("pickCustomer"));
        AppDialog *pickerDialog = topDialog(&host.window);
        ASSERT_TRUE(pickerDialog);
        auto *picker = pickerDialog->findChild<CustomerPickerBody *>();
        ASSERT_TRUE(picker);
        tap(picker->rows()->rowWidget(0));
        ASSERT_TRUE(panel->pickedCustomer());
        // Confirms that the first row was the customer saved above, so the later checks really
        // start from a picked customer.
        ASSERT_EQ(panel->pickedCustomer()->id, sara);

        c.leaveAndComeBack(panel);
        ASSERT_EQ(panel->view(), DeviceSessionPanel::View::start);
        EXPECT_EQ(panel->chosenTariff()->id, hourlyId);
        EXPECT_EQ(panel->controllerCount(), 1);
        EXPECT_EQ(panel->chosenGame(), std::nullopt);
        EXPECT_EQ(panel->durationPreset(), std::nullopt);
        EXPECT_FALSE(panel->customDuration());
        // The text fields are checked apart from the choices: an old name or number left in them
        // would go into the next session.
        EXPECT_EQ(panel->minutesController()->text(), QString());
        EXPECT_FALSE(panel->pickedCustomer());
        EXPECT_EQ(panel->nameController()->text(), QString());
        EXPECT_TRUE(find<OptionChip>(panel, QStringLiteral("tariff-%1").arg(hourlyId))->isSelected());
        EXPECT_TRUE(find<OptionChip>(panel, QStringLiteral("duration-open"))->isSelected());
        EXPECT_FALSE(find<OptionChip>(panel, QStringLiteral("duration-60"))->isSelected());
        EXPECT_FALSE(find(panel, QStringLiteral("customerBalance")));

        // One press starts an open session for nobody, not a copy of the last.
        tap(panel, QStringLiteral("startSession"));
        const std::optional<SessionRow> next = openOn(ps5);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->customerId, std::nullopt);
        EXPECT_EQ(next->customer, std::nullopt);
        EXPECT_EQ(next->limitMinutes, std::nullopt);
        EXPECT_EQ(next->tariff.id, hourlyId);
        EXPECT_FALSE(store->currentGame(next->id));

        // After the transfer case two sessions are open, one on pc1 and one on ps5. All are closed
        // so that the next round finds both devices free.
        for (const SessionRow &open : store->openSessions())
            ASSERT_FALSE(floor->run([&] {
                store->closeSession(open.id, std::nullopt, 0, QString(), {{PayMethod::cash, open.amountAt(clock.now())}});
            }));
        // The panel belongs to the window and would otherwise stay there, following the floor
        // during the next round beside the new panel.
        delete panel;
    }
}
