// The dashboard's settings tab on a real hall file: the device's fields saved
// through the floor with the store's refusals shown as they are, the model on
// the floor plan, and the removal with its question.
#include "dashboard_fixture.h"
#include "support/pointer.h"

#include "features/common/editor_field.h"
#include "features/common/option_chip.h"
#include "features/dashboard/settings_tab.h"
#include "ui/buttons/ghost_button.h"
#include "ui/fields/text_controller.h"

#include <QScrollArea>

namespace {

// Each test gets one PC without a group and three groups, one each of kind pc, other and console.
// Edits go through the widgets and are then checked against the toast, the draft in the
// dashboard's state and the row in the store, which may differ until a save.
class SettingsTabTest : public DeviceDashTest
{
protected:
    void SetUp() override
    {
        DeviceDashTest::SetUp();
        tariffId = hourly();
        // The last arguments 0, 1 and 2 match the order in which the tests expect the group chips.
        pcGroup = store->saveGroup(u("کامپیوترها"), DeviceKind::pc, tariffId, 0);
        otherGroup = store->saveGroup(u("سیمها"), DeviceKind::other, tariffId, 1);
        consoleGroup = store->saveGroup(u("کنسولها"), DeviceKind::console, tariffId, 2);
        pc = addDevice(u("PC ۱"));
        // The floor opens last, when the groups and the PC are already stored.
        openFloor();
    }
    // Gives null when the dashboard does not open, so callers assert on the result before touching
    // a field.
    SettingsTab *openSettings(qint64 device)
    {
        if (!open(device))
            return nullptr;
        goTo(DashTab::settings);
        return tab();
    }
    // Looks the tab up anew at each call, so that no pointer is kept across a tab switch or a
    // reopened dialog.
    SettingsTab *tab() const { return dialog ? dialog->findChild<SettingsTab *>() : nullptr; }
    DeviceDashboardState &state() const { return dash()->state(); }
    void save()
    {
        // The old toast goes first, so that the text read afterwards can only come from this save.
        clearToast();
        tap(dialog, QStringLiteral("saveDevice"));
        settle();
    }
    // The labels of the group chips shown, in order.
    QStringList groupLabels() const
    {
        QStringList out;
        for (OptionChip *chip : tab()->groupChips()->findChildren<OptionChip *>())
            out << chip->label();
        return out;
    }
    // The key is the group's id or the kind or model cast to qint64, and nullopt stands for no
    // group. A failed assertion here leaves only this helper; the calling test runs on.
    void choose(ChipChoice *row, ChipChoice::Key key)
    {
        ASSERT_TRUE(row);
        tap(row->chipOf(key));
        settle();
    }

    qint64 tariffId = 0, pcGroup = 0, otherGroup = 0, consoleGroup = 0, pc = 0;
};

} // namespace

TEST_F(SettingsTabTest, SavingShowsTheStoresOwnRefusalsAndStoresTrimmedFields)
{
    // This name exists only to collide with the second case below.
    addDevice(u("Xbox"));
    floor->reload();
    ASSERT_TRUE(openSettings(pc));
    struct Case
    {
        QString name;
        QString note;
        QString toast;
        QString storedName;
        std::optional<QString> storedNote;
    };
    // The cases run in order on one device, so the stored name carries over. The first two are
    // refused and leave the old name. " xbox " clashes with "Xbox" once trimmed and compared
    // without case, and the toast quotes it as typed but trimmed. A note of spaces is stored as no
    // note. The last case saves the device's own name again, which is no duplicate.
    const Case cases[] = {
        {u("   "), QString(), u("نام دستگاه را وارد کن"), u("PC ۱"), std::nullopt},
        {u(" xbox "), QString(), u("دستگاهی با نام «xbox» از قبل هست"), u("PC ۱"), std::nullopt},
        {u("  PC VIP  "), u("   "), u("ذخیره شد"), u("PC VIP"), std::nullopt},
        {u("PC VIP"), u(" کارت گرافیک عوض شده "), u("ذخیره شد"), u("PC VIP"), u("کارت گرافیک عوض شده")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        retype(tab()->nameField(), c.name);
        retype(tab()->noteField(), c.note);
        save();
        // The toast tells a refusal from a success, and the two store checks after it prove that a
        // refused save wrote nothing.
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_EQ(store->device(pc)->name, c.storedName);
        EXPECT_EQ(store->device(pc)->note, c.storedNote);
        // The editors keep what was typed, refused or not.
        EXPECT_EQ(state().nameEditor()->text(), c.name);
    }
    // The header follows the saved name.
    EXPECT_EQ(find<TextView>(dialog, QStringLiteral("dashName"))->text(), u("PC VIP"));
}

TEST_F(SettingsTabTest, TheFieldsTakeThirtyAndAHundredTwentyCharacters)
{
    ASSERT_TRUE(openSettings(pc));
    // Both texts are longer than their limits, 40 against 30 and 150 against 120. The surplus is
    // cut in the editor itself, without any save.
    retype(tab()->nameField(), QString(40, QLatin1Char('n')));
    retype(tab()->noteField(), QString(150, QLatin1Char('t')));
    EXPECT_EQ(state().nameEditor()->text().size(), 30);
    EXPECT_EQ(state().noteEditor()->text().size(), 120);
}

TEST_F(SettingsTabTest, AKindChangeKeepsOnlyAGroupOfThatKind)
{
    ASSERT_TRUE(openSettings(pc));
    // A pc offers its own groups and those of kind other.
    EXPECT_EQ(groupLabels(), (QStringList{u("بدون گروه"), u("کامپیوترها"), u("سیمها")}));
    choose(tab()->groupChips(), pcGroup);
    EXPECT_EQ(state().draftGroupId, pcGroup);
    // The PC group does not belong to a console, so the draft falls back to no group and the
    // offered list changes with it.
    choose(tab()->kindChips(), qint64(DeviceKind::console));
    EXPECT_EQ(state().draftGroupId, std::nullopt);
    EXPECT_EQ(groupLabels(), (QStringList{u("بدون گروه"), u("سیمها"), u("کنسولها")}));
    EXPECT_TRUE(tab()->groupChips()->chipOf(std::nullopt)->isSelected());
    // Back to pc: the group is not restored.
    choose(tab()->kindChips(), qint64(DeviceKind::pc));
    EXPECT_EQ(state().draftGroupId, std::nullopt);
    // A group of kind other is dropped by a change to pc or console too.
    choose(tab()->groupChips(), otherGroup);
    // The group of kind other is still offered for a console, yet the change of kind clears it.
    // Being offered is not enough to be kept.
    choose(tab()->kindChips(), qint64(DeviceKind::console));
    EXPECT_EQ(state().draftGroupId, std::nullopt);
    // Drafts live through a tab switch until saved.
    choose(tab()->groupChips(), consoleGroup);
    goTo(DashTab::control);
    goTo(DashTab::settings);
    EXPECT_TRUE(tab()->kindChips()->chipOf(qint64(DeviceKind::console))->isSelected());
    EXPECT_TRUE(tab()->groupChips()->chipOf(consoleGroup)->isSelected());
    // The store still has the old kind here: chips change only the draft, and the save below
    // writes kind and group together.
    EXPECT_EQ(store->device(pc)->kind, DeviceKind::pc);
    save();
    EXPECT_EQ(store->device(pc)->kind, DeviceKind::console);
    EXPECT_EQ(store->device(pc)->groupId, consoleGroup);
}

TEST_F(SettingsTabTest, TheModelIsOfferedOnlyOnTheFloorPlanAndMustFit)
{
    ASSERT_TRUE(openSettings(pc));
    // The PC has no place on the plan yet, so a hint stands where the model chips would be.
    EXPECT_FALSE(tab()->modelChips());
    EXPECT_TRUE(find(dialog, QStringLiteral("modelHint")));
    // The dashboard is closed before the placement, so that the reopened one is built from a
    // device that has a position.
    dialog->close();
    settle();

    const qint64 neighbour = addDevice(u("PC ۲"));
    // At 2 and 4 on the same row both PC models fit. The wider change tried below would run into
    // the second one.
    store->placeDevice(pc, 2, 2, DeviceModel::pc, 0);
    store->placeDevice(neighbour, 4, 2, DeviceModel::pc, 0);
    floor->reload();
    ASSERT_TRUE(openSettings(pc));
    ASSERT_TRUE(tab()->modelChips());
    EXPECT_TRUE(tab()->modelChips()->chipOf(qint64(DeviceModel::pc))->isSelected());
    // The simulator's footprint reaches the neighbour: refused, kept.
    choose(tab()->modelChips(), qint64(DeviceModel::sim));
    EXPECT_EQ(toastText(), u("اینجا دستگاه دیگری هست"));
    // No save is tapped in this test: choosing a model is written at once, unlike the kind and the
    // group, so the refusal must already have left the store unchanged.
    EXPECT_EQ(store->device(pc)->model, DeviceModel::pc);
    // Without clearing, the refusal's text could remain and spoil the check that a fitting model
    // brings no toast.
    clearToast();
    choose(tab()->modelChips(), qint64(DeviceModel::pcVip));
    EXPECT_EQ(toastText(), QString());
    EXPECT_EQ(store->device(pc)->model, DeviceModel::pcVip);
    // Changing the model leaves the device at its position on the plan.
    EXPECT_EQ(store->device(pc)->gx, 2);
}

TEST_F(SettingsTabTest, RemovalAsksRespectsOpenSessionsAndClosesTheDashboard)
{
    // An open session: refused before any question.
    const qint64 session = store->startSession(std::nullopt, pc, std::nullopt, tariff(tariffId));
    floor->reload();
    ASSERT_TRUE(openSettings(pc));
    tap(dialog, QStringLiteral("removeDevice"));
    EXPECT_EQ(toastText(), u("این دستگاه نشست باز دارد؛ اول نشست را ببند"));
    // The refusal comes as a toast alone; no dialog may be open on top of it.
    EXPECT_FALSE(find<AppDialog>(&host.window, QString()));
    const SessionRow running = *floor->sessionOf(pc);
    store->closeSession(session, std::nullopt, 0, QString(), {{PayMethod::cash, running.amountAt(clock.now())}});
    // The floor must learn that the session is closed, or the next tap would be judged by the old
    // state.
    floor->reload();
    settle();

    // Cancelled: nothing changes.
    tap(dialog, QStringLiteral("removeDevice"));
    auto *question = host.window.findChild<AppDialog *>();
    ASSERT_TRUE(question);
    tap(find(question, QStringLiteral("cancel")));
    settle();
    EXPECT_TRUE(store->device(pc));
    // The counter shows that cancelling left the dashboard open; after the confirmed removal it
    // must be exactly 1.
    EXPECT_EQ(closes, 0);

    // A double click on the button asks once; yes removes and closes.
    QTest::qWait(600);
    clearToast();
    GhostButton *remove = find<GhostButton>(dialog, QStringLiteral("removeDevice"));
    // The button has to be scrolled into view first, because the double click is sent as pointer
    // input to the widget.
    dash()->scrollArea()->ensureWidgetVisible(remove);
    pointer::doubleClick(remove);
    settle();
    // Dialogs that are hidden or already closing are skipped, so the question cancelled earlier
    // cannot count as a second one.
    int open = 0;
    for (AppDialog *d : host.window.findChildren<AppDialog *>())
        open += d->isVisible() && !d->isClosing();
    EXPECT_EQ(open, 1);
    for (AppDialog *d : host.window.findChildren<AppDialog *>())
        if (d->isVisible() && !d->isClosing())
            tap(find(d, QStringLiteral("confirm")));
    settle();
    // A removed device is no longer found by its id.
    EXPECT_FALSE(store->device(pc));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(toastText(), QString());
}

TEST_F(SettingsTabTest, ADeviceArchivedWhileTheQuestionWaitsIsLeftAlone)
{
    ASSERT_TRUE(openSettings(pc));
    tap(dialog, QStringLiteral("removeDevice"));
    auto *question = host.window.findChild<AppDialog *>();
    ASSERT_TRUE(question);
    // The device goes while the question is still open, so the confirmation below acts on
    // something that no longer exists.
    change([&] { store->archiveDevice(pc); });
    EXPECT_TRUE(dash()->isGone());
    clearToast();
    tap(find(question, QStringLiteral("confirm")));
    settle();
    // The late yes must have no effect: no toast, no closing, and the dashboard stays in its gone
    // state.
    EXPECT_EQ(toastText(), QString());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(dash()->isGone());
}
