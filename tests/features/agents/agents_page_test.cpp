// The agents page against the real agent manager and server, test agents over
// TCP and the cloud stand-in: pairing from the code the page shows, the rows
// and their state, commands reaching the agent, binding, renaming, removal,
// updates, the admin login, alerts and events, and what a refresh keeps.
#include "agents_fixture.h"

#include "core/floor_controller.h"
#include "features/agents/account_card.h"
#include "features/agents/admin_panel.h"
#include "features/agents/agents_field.h"
#include "features/agents/agent_event_label.h"
#include "features/agents/agent_list.h"
#include "features/agents/alerts_banner.h"
#include "features/agents/events_panel.h"
#include "features/agents/lan_addresses.h"
#include "features/agents/pairing_panel.h"
#include "features/agents/steam_card.h"
#include "features/agents/update_bar.h"
#include "features/common/empty_state.h"
#include "features/common/pill.h"
#include "features/common/section_title.h"
#include "features/dashboard/telemetry_strip.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_view.h"

#include "features/common/text_format.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

using Json = nlohmann::ordered_json;

} // namespace

// Follows one pairing from the empty page to an online row. The code must come from the page, not
// from the manager, since this is what proves that the number a person reads on the screen is the
// number the server accepts.
TEST_F(AgentsPageTest, APcPairsWithTheCodeThePageShowsAndComesOnline)
{
    open();
    EXPECT_EQ(page->pcsTitle()->subtitleView()->text(), u("۰ ایجنت جفتشده، ۰ آنلاین"));
    EXPECT_FALSE(page->updateAllButton()->isVisibleTo(page));
    EXPECT_TRUE(page->agentList()->emptyState()->isVisibleTo(page));
    PrimaryButton *newCode = page->pairing()->newCodeButton();
    ASSERT_TRUE(newCode->isTappable());

    tap(newCode);
    // The page reads the manager's new code on a refresh, so code() and timeLeft() below are read
    // after one.
    refresh();
    const QString code = page->pairing()->code();
    ASSERT_EQ(code.size(), 6);
    // The fixture's clock has not moved since the tap, so the full 300 seconds are left, shown in
    // Persian digits.
    EXPECT_EQ(page->pairing()->timeLeft(), u("۵:۰۰ مانده"));
    EXPECT_FALSE(newCode->isVisibleTo(page));

    // The agent types the code it read on the screen.
    TestAgent::Options o;
    o.port = port();
    o.machineId = QStringLiteral("machine-front");
    o.name = QStringLiteral("PC کنار در");
    o.version = QStringLiteral("1.8.2");
    o.pairCode = code;
    TestAgent agent(o);
    agent.connectToHall();
    ASSERT_TRUE(spinUntil([&] { return agent.isAuthenticated(); }));
    // isAuthenticated() tells the agent's side; the row appears when the page has caught up with
    // the manager, so this is a second wait. The size test comes first and keeps rows()[0] from
    // being read on an empty list.
    ASSERT_TRUE(spinUntil([&] { return page->agentList()->rows().size() == 1 && page->agentList()->rows()[0]->data().online; }));

    AgentRowView *row = page->agentList()->rows()[0];
    EXPECT_EQ(row->nameView()->text(), u("PC کنار در"));
    EXPECT_EQ(row->statusView()->text(), u("آنلاین، نسخه ۱.۸.۲"));
    EXPECT_EQ(row->deviceText(), u("وصل به دستگاه…"));
    EXPECT_EQ(page->pcsTitle()->subtitleView()->text(), u("۱ ایجنت جفتشده، ۱ آنلاین"));
    EXPECT_TRUE(page->updateAllButton()->isVisibleTo(page));
    EXPECT_TRUE(page->updateAllButton()->isEnabled());
    EXPECT_FALSE(page->agentList()->emptyState()->isVisibleTo(page));
    // The code paired one machine and is gone: the button is back.
    EXPECT_TRUE(newCode->isVisibleTo(page));
    // Column 2 of an event row is the kind in words. value() yields an empty result when there is
    // no such row, so a missing event fails the comparison instead of reading out of range.
    EXPECT_EQ(page->events()->rows().value(0).value(2), u("جفتسازی"));
}

// The fixture's clock moves by hand through a lifetime of 300 seconds: after 235 there are 65
// left, shown as 1:05, and after 56 more there are 9 left, shown as 0:09 with the seconds padded
// to two digits.
TEST_F(AgentsPageTest, TheCodeCountsDownAndGivesWayToTheButton)
{
    open();
    manager->newPairingCode();
    clock.advanceSeconds(300 - 65);
    refresh();
    EXPECT_EQ(page->pairing()->timeLeft(), u("۱:۰۵ مانده"));
    clock.advanceSeconds(56);
    refresh();
    EXPECT_EQ(page->pairing()->timeLeft(), u("۰:۰۹ مانده"));
    // Nine seconds were left, so ten put the code one second past its end. No refresh() follows on
    // purpose: the page's own timer has to notice, and the 2500 ms limit leaves it room for two
    // ticks.
    clock.advanceSeconds(10);
    // The one-second refresh shows the button once the code expired.
    ASSERT_TRUE(waitUntil([&] { return page->pairing()->newCodeButton()->isVisibleTo(page); }, 2500));
    EXPECT_TRUE(page->pairing()->timeLeft().isEmpty());

    // Without the server no code can be made; the pill says why.
    manager->stop();
    refresh();
    // The button is back on the page but must not take a tap while the manager is stopped.
    EXPECT_FALSE(page->pairing()->newCodeButton()->isTappable());
    EXPECT_EQ(page->network()->findChild<Pill *>(QStringLiteral("serverState"))->label(), u("خاموش"));
}

TEST_F(AgentsPageTest, ACodeVoidedByWrongGuessesIsReplacedAtOnce)
{
    open();
    tap(page->pairing()->newCodeButton());
    refresh();
    const QString first = page->pairing()->code();
    // Each guess has to be wrong whatever the random code is: 100000 is tried, or 100001 when the
    // code happens to be 100000. The results are ignored, as what counts is the number of failures
    // reaching kWrongPairingCodes.
    for (int i = 0; i < AgentManager::kWrongPairingCodes; ++i)
        manager->pair(first == QStringLiteral("100000") ? QStringLiteral("100001") : QStringLiteral("100000"),
                      QStringLiteral("m"), QStringLiteral("x"), [](std::optional<PairResult>) {});
    refresh();
    const QString second = page->pairing()->code();
    EXPECT_EQ(second.size(), 6);
    // The page must show the code the manager now holds and not a stale one, so validity, equality
    // and the hidden button are checked together. The new code is not compared with the first.
    EXPECT_TRUE(manager->pairingCodeValid());
    EXPECT_EQ(*manager->pairingCode(), second);
    EXPECT_FALSE(page->pairing()->newCodeButton()->isVisibleTo(page));
}

TEST_F(AgentsPageTest, CopyingTheCodeAndAnAddress)
{
    open({QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.7")});
    tap(page->pairing()->newCodeButton());
    refresh();
    tap(page->pairing()->codeBox());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page->pairing()->code());
    EXPECT_EQ(toastText(), u("کد کپی شد"));

    // addresses() has no value until the lookup has answered, so the chips are counted after that.
    ASSERT_TRUE(waitUntil([&] { return page->network()->addresses().has_value(); }));
    const QList<QWidget *> chips = page->network()->addressChips();
    ASSERT_EQ(chips.size(), 2);
    // The second chip is tapped so that a page which copies the first address for whichever chip
    // is tapped would fail.
    tap(chips[1]);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(toastText(), u("کپی شد"));
}

TEST_F(AgentsPageTest, NoAddressFound)
{
    open({});
    // An empty list is an answer too: has_value() turns true with no addresses in it, which is how
    // the page tells "none found" from "still looking".
    ASSERT_TRUE(waitUntil([&] { return page->network()->addresses().has_value(); }));
    EXPECT_TRUE(find(page, QStringLiteral("noAddress")));
    EXPECT_TRUE(page->network()->addressChips().isEmpty());
}

TEST(LanAddresses, LoopbackAndLinkLocalAreLeftOut)
{
    const QList<QHostAddress> all = {QHostAddress(QStringLiteral("127.0.0.1")),
                                     QHostAddress(QStringLiteral("192.168.1.20")),
                                     QHostAddress(QStringLiteral("169.254.3.4")),
                                     QHostAddress(QStringLiteral("::1")),
                                     QHostAddress(QStringLiteral("fe80::1")),
                                     QHostAddress(QStringLiteral("127.5.5.5")),
                                     QHostAddress(QStringLiteral("10.0.0.7"))};
    EXPECT_EQ(lanAddresses(all), (QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.7")}));
    // The addresses of the machine running the test are not known, so this checks what must be
    // absent. A colon would mean an IPv6 address. With no network the loop has nothing to check
    // and passes.
    for (const QString &a : loadLanAddresses()) {
        EXPECT_FALSE(a.startsWith(QLatin1String("127.")));
        EXPECT_FALSE(a.startsWith(QLatin1String("169.254.")));
        EXPECT_FALSE(a.contains(QLatin1Char(':')));
    }
}

TEST_F(AgentsPageTest, CommandsReachTheAgentAfterTheirConfirmation)
{
    open();
    TestAgent *agent = onlineAgent(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    // value(0) gives a null pointer on an empty list, so the assertion below reports a missing row
    // instead of the test crashing on it.
    AgentRowView *row = page->agentList()->rows().value(0);
    ASSERT_TRUE(row);

    struct Case
    {
        const char *item;
        const char *title;
        const char *confirm; // empty: no question
        const char *kind;
        const char *toast;
    };
    // The first three kinds ask before they are sent. The update goes out at once, so its title
    // and confirm texts are empty.
    const Case cases[] = {
        {"حالت مدیر (باز کردن ویندوز)", "حالت مدیر برای «PC-1»؟", "باز کن", "admin", "حالت مدیر فعال شد"},
        {"ریاستارت", "ریاستارت «PC-1»؟", "ریاستارت", "restart", "فرمان فرستاده شد"},
        {"خاموش کردن", "خاموش کردن «PC-1»؟", "خاموش کن", "shutdown", "فرمان فرستاده شد"},
        {"بهروزرسانی ایجنت", "", "", "update",
         "فرمان فرستاده شد؛ پیشرفت زیر همان کامپیوتر نشان داده میشود (نصب فقط وقتی مشتری پشت سیستم نیست)"},
    };
    for (const Case &c : cases) {
        // Counted afresh in each round, so that a command left from the previous case cannot pass
        // for this one: the third case starts at 2 and waits for 3.
        const int before = agent->count(QStringLiteral("command"));
        tap(row->actionsButton());
        chooseInMenu(u(c.item));
        // An empty C string begins with its terminating zero, so this is false for the update and
        // the dialog part is skipped.
        if (*c.confirm) {
            auto *dialog = host.window.findChild<AppDialog *>();
            ASSERT_TRUE(dialog) << c.kind;
            EXPECT_TRUE(dialog->findChildren<TextView *>().size() > 0);
            // Nothing is sent before the answer.
            QTest::qWait(50);
            EXPECT_EQ(agent->count(QStringLiteral("command")), before) << c.kind;
            QWidget *confirm = inDialog(QStringLiteral("confirm"));
            ASSERT_TRUE(confirm) << c.kind;
            tap(confirm);
        }
        ASSERT_TRUE(received(agent, "command", before + 1)) << c.kind;
        // The default "" makes a frame without a kind fail the comparison rather than throw.
        EXPECT_EQ(agent->last(QStringLiteral("command"))->d.value("kind", ""), std::string(c.kind));
        EXPECT_EQ(toastText(), u(c.toast)) << c.kind;
        // The dialog must be gone before the next round, or findChild could return the old one and
        // the test would confirm the wrong question.
        ASSERT_TRUE(waitUntil([&] { return !host.window.findChild<AppDialog *>(); }));
    }
    // The update shows its bar at once, queued.
    ASSERT_TRUE(row->updateBar());
    // The agent has reported no progress of its own here, so this stage comes from sending the
    // command.
    EXPECT_EQ(row->updateBar()->progress().stage, QStringLiteral("queued"));

    // Cancelling sends nothing.
    const int before = agent->count(QStringLiteral("command"));
    tap(row->actionsButton());
    chooseInMenu(u("ریاستارت"));
    tap(inDialog(QStringLiteral("cancel")));
    // That nothing was sent cannot be waited for as an event, so the test gives a stray command
    // 100 ms to arrive before it counts.
    QTest::qWait(100);
    EXPECT_EQ(agent->count(QStringLiteral("command")), before);
}

TEST_F(AgentsPageTest, AMessageOfAtMost140CharactersIsSentOnEnter)
{
    open();
    TestAgent *agent = onlineAgent(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    AgentRowView *row = page->agentList()->rows().value(0);
    tap(row->actionsButton());
    chooseInMenu(u("ارسال پیام"));
    QWidget *field = inDialog(QStringLiteral("messageText"));
    ASSERT_TRUE(field);
    QLineEdit *line = lineOf(field);
    // The keys go to the line edit itself, and the dialog moves the focus there after it opens, so
    // typing waits for it.
    ASSERT_TRUE(waitUntil([&] { return line->hasFocus(); }));
    // Two spaces and 150 letters make 152 characters. The field stops at 140, which leaves the two
    // spaces and 138 letters, and the text is trimmed when it is sent, so the agent receives 138
    // letters.
    keys(line, QStringLiteral("  ") + QString(150, QChar(u'ب')));
    EXPECT_EQ(line->text().size(), 140);
    pressEnter(field);
    ASSERT_TRUE(received(agent, "command"));
    const Frame frame = *agent->last(QStringLiteral("command"));
    EXPECT_EQ(frame.d.value("kind", ""), "message");
    EXPECT_EQ(QString::fromStdString(frame.d.value("text", "")), QString(138, QChar(u'ب')));
    EXPECT_EQ(toastText(), u("پیام فرستاده شد"));

    // Spaces only: nothing is sent and nothing said.
    ASSERT_TRUE(waitUntil([&] { return !host.window.findChild<AppDialog *>(); }));
    // A marker toast: if its text still stands after the tap on send, the page has shown no newer
    // one.
    Toast::show(page, QStringLiteral("-"), ToastKind::info);
    tap(row->actionsButton());
    chooseInMenu(u("ارسال پیام"));
    typeInto(inDialog(QStringLiteral("messageText")), QStringLiteral("   "));
    tap(inDialog(QStringLiteral("messageSend")));
    QTest::qWait(100);
    EXPECT_EQ(agent->count(QStringLiteral("command")), 1);
    EXPECT_EQ(toastText(), QStringLiteral("-"));
}

// Runs the test agent as a separate process, so that its connection ends the way it does when a PC
// dies and not through an orderly disconnect in this process.
TEST_F(AgentsPageTest, AnAgentEndedByItsPidGoesOfflineAndItsDropIsLogged)
{
    const QString program = QStringLiteral(BRAX_BINARY_DIR "/tools/test_agent/test_agent");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "the test agent program is not built";
    const qint64 rate = hourly();
    const qint64 pc = addDevice(u("PC ۱"));
    // The devices are reloaded before the page opens, since the row's menu is used below to pick
    // the one just added.
    floor->reload();
    open();
    tap(page->pairing()->newCodeButton());
    refresh();

    // Declared before the process, so it is destroyed after it: the agent has ended by the time
    // its ids file and the folder are removed.
    QTemporaryDir ids;
    QProcess agent;
    agent.start(program, {QStringLiteral("--port"), QString::number(port()), QStringLiteral("--pair"),
                          page->pairing()->code(), QStringLiteral("--ids"), ids.filePath(QStringLiteral("ids.json")),
                          QStringLiteral("--telemetry"), QStringLiteral("100"), QStringLiteral("--quiet")});
    ASSERT_TRUE(agent.waitForStarted());
    // Waits for the telemetry strip as well as for the connection, because the strip appears with
    // the first sample and its hiding is checked later. The tests run from left to right, so the
    // row and the strip exist before they are used.
    ASSERT_TRUE(spinUntil([&] {
        const QList<AgentRowView *> rows = page->agentList()->rows();
        return rows.size() == 1 && rows[0]->data().online && rows[0]->strip() && rows[0]->strip()->isVisibleTo(page);
    }));
    AgentRowView *row = page->agentList()->rows()[0];
    const QString id = row->agentId();
    // Bound to a device with an open session, then gone.
    tap(row->deviceButton());
    chooseInMenu(u("PC ۱"));
    EXPECT_EQ(row->deviceText(), u("PC ۱"));
    // floor->run hands back an error if there is one, so std::nullopt means the session started.
    // The session has to be open before the agent is killed, as the event expected at the end is a
    // drop during a session.
    ASSERT_EQ(floor->run([&] { store->startSession(std::nullopt, pc, std::nullopt, tariff(rate)); }), std::nullopt);

    // kill() gives the program no chance to say goodbye, so the server has to find out from the
    // closed connection.
    agent.kill();
    agent.waitForFinished();
    ASSERT_TRUE(spinUntil([&] { return !row->data().online; }));
    refresh();
    // The clock has not been advanced, so the time of the last connection equals the present time
    // of the test.
    EXPECT_EQ(row->statusView()->text(), u("آخرین اتصال ") + jalaliDayTime(clock.now()));
    EXPECT_FALSE(row->strip() && row->strip()->isVisibleTo(page));
    EXPECT_EQ(page->pcsTitle()->subtitleView()->text(), u("۱ ایجنت جفتشده، ۰ آنلاین"));
    EXPECT_FALSE(page->updateAllButton()->isEnabled());
    tap(row->actionsButton());
    const QHash<QString, bool> items = menuItems();
    // The default is true here and false for the two items below, so in both cases an item missing
    // from the menu fails the check instead of passing unnoticed.
    for (const char *item : {"ارسال پیام", "بهروزرسانی ایجنت", "حالت مدیر (باز کردن ویندوز)", "ریاستارت", "خاموش کردن"})
        EXPECT_FALSE(items.value(u(item), true)) << item;
    EXPECT_TRUE(items.value(u("تغییر نام")));
    EXPECT_TRUE(items.value(u("حذف از Brax")));
    page->openMenu()->close();

    // A command run anyway says the PC is offline.
    page->runAction(id, QStringLiteral("update"));
    EXPECT_EQ(toastText(), u("این کامپیوتر الان آنلاین نیست"));

    // The test moves the clock 91 seconds on and hands the time to checkDrops itself, so nothing
    // waits in real time. The list is newest first, which puts the drop in row 0.
    clock.advanceSeconds(91);
    manager->checkDrops(clock.now());
    refresh();
    const QList<QStringList> events = page->events()->rows();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events[0].value(1), store->agent(id)->name);
    EXPECT_EQ(events[0].value(2), u("قطع ارتباط حین نشست"));
}

TEST_F(AgentsPageTest, BindingFromTheDeviceMenu)
{
    hourly();
    const qint64 a = addDevice(u("PC ۱"));
    const qint64 b = addDevice(u("PS5 & co"), DeviceKind::console);
    floor->reload();
    const PairResult id = pairMachine(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    open();
    AgentRowView *row = page->agentList()->rowOf(id.agentId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->deviceText(), u("وصل به دستگاه…"));

    tap(row->deviceButton());
    // The two devices and the item for no device.
    EXPECT_EQ(menuItems().keys().size(), 3);
    // Qt takes a single & in a menu text for the mark of a shortcut key, so the item's text
    // carries it doubled. The row is no menu and shows the name with one.
    chooseInMenu(u("PS5 && co"));
    EXPECT_EQ(store->agent(id.agentId)->deviceId, b);
    EXPECT_EQ(row->deviceText(), u("PS5 & co"));

    // The bound device archived: no value, the hint; "no device" unbinds.
    ASSERT_EQ(floor->run([&] { store->bindAgent(id.agentId, a); }), std::nullopt);
    ASSERT_EQ(floor->run([&] { store->archiveDevice(a); }), std::nullopt);
    refresh();
    EXPECT_EQ(row->deviceText(), u("وصل به دستگاه…"));
    tap(row->deviceButton());
    chooseInMenu(u("بدون دستگاه"));
    EXPECT_EQ(store->agent(id.agentId)->deviceId, std::nullopt);

    // A device archived while the menu was open: the store's refusal.
    tap(row->deviceButton());
    // The menu was built before this, so it still offers the device. The choice then reaches the
    // store, which refuses it, and the agent has to stay unbound.
    ASSERT_EQ(floor->run([&] { store->archiveDevice(b); }), std::nullopt);
    chooseInMenu(u("PS5 && co"));
    EXPECT_EQ(toastText(), u("دستگاه پیدا نشد"));
    EXPECT_EQ(store->agent(id.agentId)->deviceId, std::nullopt);
}

TEST_F(AgentsPageTest, RenamingAndRemoving)
{
    const PairResult id = pairMachine(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    // Gives the agent an event before the rename, so that the event list can be checked against
    // the new name and, later, against no name at all.
    store->logAgentEvent(id.agentId, QStringLiteral("login"), QStringLiteral("{\"u\":1}"));
    open();
    AgentRowView *row = page->agentList()->rowOf(id.agentId);

    tap(row->actionsButton());
    chooseInMenu(u("تغییر نام"));
    QWidget *field = inDialog(QStringLiteral("renameText"));
    ASSERT_TRUE(field);
    EXPECT_EQ(lineOf(field)->text(), QStringLiteral("PC-1"));
    // A name of spaces counts as empty: the page asks for a name and the stored one stays as it
    // was.
    retype(field, QStringLiteral("   "));
    tap(inDialog(QStringLiteral("renameSave")));
    EXPECT_EQ(toastText(), u("نام را وارد کن"));
    EXPECT_EQ(store->agent(id.agentId)->name, QStringLiteral("PC-1"));

    tap(row->actionsButton());
    chooseInMenu(u("تغییر نام"));
    // The spaces around the name are dropped before it is stored, and Enter in the field saves
    // like the button.
    retype(inDialog(QStringLiteral("renameText")), u("  پیشخوان "));
    pressEnter(inDialog(QStringLiteral("renameText")));
    EXPECT_EQ(row->nameView()->text(), u("پیشخوان"));
    EXPECT_EQ(page->events()->rows().value(0).value(1), u("پیشخوان"));

    tap(row->actionsButton());
    chooseInMenu(u("حذف از Brax"));
    tap(inDialog(QStringLiteral("confirm")));
    EXPECT_TRUE(page->agentList()->rows().isEmpty());
    EXPECT_TRUE(page->agentList()->emptyState()->isVisibleTo(page));
    // Its events stay, without a name.
    const QList<QStringList> events = page->events()->rows();
    ASSERT_FALSE(events.isEmpty());
    // This loop passes on an empty list, so the assertion above makes sure there are rows to look
    // at.
    for (const QStringList &e : events)
        EXPECT_EQ(e.value(1), u("—"));
}

TEST_F(AgentsPageTest, AnAgentRemovedWhileTheQuestionWaitsIsLeftAlone)
{
    TestAgent *agent = nullptr;
    open();
    agent = onlineAgent(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    AgentRowView *row = page->agentList()->rows().value(0);
    // The id is copied now, because the row may go away with its agent.
    const QString id = row->agentId();
    tap(row->actionsButton());
    chooseInMenu(u("ریاستارت"));
    manager->remove(id);
    // Counted after the removal and before the answer, so a higher number later could only come
    // from the confirmation. The test wants neither a command sent nor one logged.
    const int logged = int(events(QStringLiteral("command")).size());
    tap(inDialog(QStringLiteral("confirm")));
    QTest::qWait(100);
    EXPECT_EQ(agent->count(QStringLiteral("command")), 0);
    EXPECT_EQ(int(events(QStringLiteral("command")).size()), logged);
}

TEST_F(AgentsPageTest, UpdatingEveryOnlineAgent)
{
    // Paired but not connected, so the page has one agent while the number online is zero. The
    // same agent later shows that an update for all passes over those that are offline.
    const PairResult offline = pairMachine(QStringLiteral("m-0"), QStringLiteral("PC-0"));
    open();
    EXPECT_FALSE(page->updateAllButton()->isEnabled());
    // Run anyway: the error and no question.
    page->updateAll();
    EXPECT_EQ(toastText(), u("هیچ ایجنتی آنلاین نیست"));
    EXPECT_FALSE(host.window.findChild<AppDialog *>());

    TestAgent *a = onlineAgent(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    TestAgent *b = onlineAgent(QStringLiteral("m-2"), QStringLiteral("PC-2"));
    ASSERT_TRUE(page->updateAllButton()->isEnabled());
    tap(page->updateAllButton());
    auto *dialog = host.window.findChild<AppDialog *>();
    ASSERT_TRUE(dialog);
    bool saysTwo = false;
    // The question must give the number of online agents: three are paired and it says 2. The
    // whole text is compared, and it may stand in whichever text view of the dialog holds it.
    for (TextView *t : dialog->findChildren<TextView *>())
        saysTwo = saysTwo || t->text() == u("فرمان برای 2 کامپیوتر آنلاین فرستاده میشود. هر کدام که مشتری پشتش نشسته، "
                                           "بعد از پایان نشست بهروز میشود.");
    EXPECT_TRUE(saysTwo);
    tap(inDialog(QStringLiteral("confirm")));
    ASSERT_TRUE(received(a, "command"));
    ASSERT_TRUE(received(b, "command"));
    EXPECT_EQ(toastText(), u("فرمان برای 2 کامپیوتر فرستاده شد"));
    EXPECT_FALSE(page->agentList()->rowOf(offline.agentId)->updateBar());
    EXPECT_TRUE(page->agentList()->rowOf(a->agentId())->updateBar());
}

TEST_F(AgentsPageTest, UpdateProgressFromTheAgentShowsUnderItsRow)
{
    open();
    TestAgent *agent = onlineAgent(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    AgentRowView *row = page->agentList()->rows().value(0);
    agent->updateProgress(QStringLiteral("downloading"), 37, QStringLiteral("2.0.1"));
    // The row has no update bar before the first report, so the pointer is tested before the
    // progress is read. 37 is the value sent, which tells this report from the others.
    ASSERT_TRUE(spinUntil([&] { return row->updateBar() && row->updateBar()->progress().pct == 37; }));
    EXPECT_EQ(row->updateBar()->description(), u("در حال دانلود نسخهٔ ۲.۰.۱"));
    EXPECT_EQ(row->updateBar()->percentText(), u("۳۷٪"));
    agent->updateProgress(QStringLiteral("done"), 100, QStringLiteral("2.0.1"));
    ASSERT_TRUE(spinUntil([&] { return row->updateBar()->progress().stage == QLatin1String("done"); }));
    // Finished progress goes after 15 minutes at a refresh.
    clock.advanceSeconds(15 * 60 + 1);
    // The clock stands at 901 seconds after the report, one past the limit. The bar is then hidden
    // but still there, so its visibility can be asked.
    refresh();
    EXPECT_FALSE(row->updateBar()->isVisibleTo(page));
}

// Checks the look as a plain function of the progress, without a page. A step or value of
// std::nullopt means that there is none to show, while a value of 0.0 is a real amount, an empty
// bar.
TEST(UpdateBarLook, EachStage)
{
    struct Case
    {
        const char *stage;
        ColorRef::Role color;
        std::optional<int> step;
        std::optional<qreal> value;
        const char *icon;
    };
    const auto accent = &LauncherPalette::accent;
    // Downloading is the one stage that takes its amount from the report. The finished stages show
    // a full bar and the failed one an empty bar, whatever was reported. The last row stands for a
    // stage the function does not know: it gets the accent colour, no step and no amount.
    const Case cases[] = {
        {"queued", accent, 0, std::nullopt, "update"},
        {"checking", accent, 0, std::nullopt, "update"},
        {"deferred", &LauncherPalette::warning, 0, std::nullopt, "update"},
        {"downloading", accent, 1, 0.42, "update"},
        {"verifying", accent, 2, std::nullopt, "update"},
        {"installing", accent, 3, std::nullopt, "update"},
        {"done", &LauncherPalette::success, 4, 1.0, "check"},
        {"uptodate", &LauncherPalette::success, 4, 1.0, "check"},
        {"failed", &LauncherPalette::danger, std::nullopt, 0.0, "error"},
        {"later", accent, std::nullopt, std::nullopt, "update"},
    };
    for (const Case &c : cases) {
        // Each case reports 42 percent, so a stage that wrongly used the number would show 0.42
        // instead of the value in the table.
        const UpdateBar::Look look = UpdateBar::lookOf(UpdateProgress{QString::fromLatin1(c.stage), 42});
        EXPECT_EQ(look.color, c.color) << c.stage;
        EXPECT_EQ(look.step, c.step) << c.stage;
        EXPECT_EQ(look.value, c.value) << c.stage;
        EXPECT_EQ(look.icon, QString::fromLatin1(c.icon)) << c.stage;
    }
}

TEST_F(AgentsPageTest, TheUpdateBarTurnsOnlyWhileItHasNoAmountAndIsShown)
{
    open();
    const PairResult id = pairMachine(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    // Installing has no amount, so the bar turns; failed has the fixed amount 0.0, so it stops.
    // The percentage passed here plays no part in this.
    manager->recordUpdateProgress(id.agentId, UpdateProgress{QStringLiteral("installing"), 0});
    refresh();
    UpdateBar *bar = page->agentList()->rowOf(id.agentId)->updateBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isRunning());
    manager->recordUpdateProgress(id.agentId, UpdateProgress{QStringLiteral("failed"), 0});
    refresh();
    EXPECT_FALSE(bar->isRunning());
    // A hidden bar does not turn.
    manager->recordUpdateProgress(id.agentId, UpdateProgress{QStringLiteral("checking"), 0});
    refresh();
    EXPECT_TRUE(bar->isRunning());
    // Hiding the page hides the bar inside it. The stage is still checking, so visibility alone
    // has to stop the movement.
    page->hide();
    EXPECT_FALSE(bar->isRunning());
}

TEST_F(AgentsPageTest, TheAdminLogin)
{
    open();
    AdminPanel *admin = page->admin();
    EXPECT_EQ(admin->statePill()->label(), u("تنظیم نشده"));
    EXPECT_EQ(admin->saveButton()->label(), u("ذخیره"));
    auto *password = find(page, QStringLiteral("adminPassword"));
    ASSERT_TRUE(password);
    EXPECT_EQ(lineOf(password)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(lineOf(admin->repeatField())->echoMode(), QLineEdit::Password);

    struct Case
    {
        const char *user;
        const char *password;
        const char *repeat;
        const char *toast;
    };
    // The cases are arranged to fail on one rule at a time. In the last one the name has four
    // characters with its spaces but two without, so it passes only if the length is taken before
    // trimming, and the test wants it refused.
    const Case cases[] = {
        {"admin", "12345678", "12345679", "تکرار رمز با رمز یکی نیست"},
        // Empty both: the repeat matches; the manager refuses the length.
        {"admin", "", "", "رمز حداقل ۸ حرف باشد (کامپیوتر مشتریها نزدیک است؛ رمز قویتر امنتر)"},
        {" ab ", "12345678", "12345678", "شناسه حداقل ۳ حرف باشد"},
    };
    for (const Case &c : cases) {
        retype(find(page, QStringLiteral("adminUser")), u(c.user));
        retype(password, u(c.password));
        retype(admin->repeatField(), u(c.repeat));
        tap(admin->saveButton());
        EXPECT_EQ(toastText(), u(c.toast)) << c.toast;
        EXPECT_FALSE(manager->hasAdmin());
    }

    TestAgent *agent = onlineAgent(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    // The agent may have been given a configuration when it connected, so the test waits for one
    // more than it has now.
    const int configs = agent->count(QStringLiteral("config"));
    retype(find(page, QStringLiteral("adminUser")), QStringLiteral("boss"));
    retype(password, QStringLiteral("long enough"));
    retype(admin->repeatField(), QStringLiteral("long enough"));
    pressEnter(admin->repeatField());
    EXPECT_EQ(toastText(), u("رمز مدیر ذخیره و برای همهٔ کامپیوترها فرستاده شد"));
    EXPECT_TRUE(manager->hasAdmin());
    // The name stays in its field after saving, while both password fields are emptied.
    EXPECT_EQ(admin->user()->text(), QStringLiteral("boss"));
    EXPECT_TRUE(admin->password()->text().isEmpty());
    EXPECT_TRUE(admin->repeat()->text().isEmpty());
    EXPECT_EQ(admin->statePill()->label(), u("تنظیم شده"));
    EXPECT_EQ(admin->saveButton()->label(), u("تغییر رمز مدیر"));
    ASSERT_TRUE(received(agent, "config", configs + 1));
}

TEST_F(AgentsPageTest, HealthAlertsOfOnlinePcs)
{
    open();
    TestAgent *agent = onlineAgent(QStringLiteral("m-1"), QStringLiteral("PC-<b>1</b>"));
    EXPECT_FALSE(page->alerts()->isVisibleTo(page));
    Json sample = TestAgent::sampleTelemetry();
    // The sample differs from the usual one in its memory load, so the list must hold exactly one
    // line, which the comparison of the whole list below checks.
    sample["ram"] = 95;
    for (int i = 0; i < 3; ++i)
        agent->telemetry(sample);
    // The name holds markup on purpose: the banner has to show the tags as letters, as the row
    // does.
    const QString line = u("• PC-<b>1</b>: رم تقریباً پر است");
    ASSERT_TRUE(spinUntil([&] { return page->alerts()->lines() == QStringList{line}; }));
    EXPECT_TRUE(page->alerts()->isVisibleTo(page));
    AgentRowView *row = page->agentList()->rows().value(0);
    // Names are plain text.
    EXPECT_EQ(row->nameView()->text(), QStringLiteral("PC-<b>1</b>"));
    ASSERT_TRUE(row->strip());
    EXPECT_EQ(row->strip()->statsView()->pills(), QStringList{u("رم تقریباً پر است")});
    // Offline agents' alerts are not listed.
    agent->disconnectFromHall();
    ASSERT_TRUE(spinUntil([&] { return page->alerts()->lines().isEmpty(); }));
    EXPECT_FALSE(page->alerts()->isVisibleTo(page));
}

// An agent's name of any length stays on its one line inside the row.
TEST_F(AgentsPageTest, ALongNameIsCutOnItsLine)
{
    open();
    // W is among the widest letters, so 300 of them are far wider than the row and the name has to
    // be cut.
    pairMachine(QStringLiteral("m-1"), QString(300, QLatin1Char('W')));
    refresh();
    AgentRowView *row = page->agentList()->rows().value(0);
    ASSERT_TRUE(row);
    TextView *name = row->nameView();
    EXPECT_LE(name->height(), 30);
    EXPECT_LE(row->width(), page->agentList()->width());
    // The name's rectangle is moved into the row's coordinates, so that its edges can be compared
    // with the row's width even if it lies in a nested widget.
    const QRect inRow(name->mapTo(row, QPoint(0, 0)), name->size());
    EXPECT_GE(inRow.left(), 0);
    EXPECT_LE(inRow.right(), row->width());
    // A long name must not push the page wider than the window either.
    EXPECT_EQ(page->width(), host.window.width());
}

TEST(AgentEventLabel, KindsInWords)
{
    const std::pair<const char *, const char *> cases[] = {
        {"update-requested", "درخواست بهروزرسانی"}, {"paired", "جفتسازی"},
        {"login", "ورود مشتری"},                    {"session-closed", "پایان نشست"},
        {"admin-exit", "خروج مدیر"},                {"admin-fail", "رمز مدیر اشتباه"},
        {"admin-config", "رمز مدیر"},               {"command", "فرمان"},
        {"alert", "هشدار سلامت"},                   {"agent-drop", "قطع ارتباط حین نشست"},
        {"error", "خطا"},                           {"wallet", "wallet"},
        {"custom-kind", "custom-kind"},
    };
    // The last two kinds in the table have no words of their own and must come back unchanged, so
    // an unknown kind still shows something readable.
    for (const auto &[kind, label] : cases)
        EXPECT_EQ(agentEventLabel(QString::fromLatin1(kind)), u(label)) << kind;
}

TEST_F(AgentsPageTest, TheNewestFifteenEvents)
{
    open();
    EXPECT_TRUE(find(page, QStringLiteral("eventsEmpty")));
    const PairResult id = pairMachine(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    // Twenty events e0 to e19 and then one of the agent's make at least 21. The page shows 15 with
    // the newest first: row 0 is the agent's, and rows 1 to 14 are e19 down to e6.
    for (int i = 0; i < 20; ++i)
        store->logAgentEvent(std::nullopt, QStringLiteral("error"), QStringLiteral("e%1").arg(i));
    store->logAgentEvent(id.agentId, QStringLiteral("admin-exit"), QString(600, QLatin1Char('x')));
    refresh();
    const QList<QStringList> rows = page->events()->rows();
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows[0].value(0), jalaliDayTime(clock.now()));
    EXPECT_EQ(rows[0].value(1), QStringLiteral("PC-1"));
    EXPECT_EQ(rows[0].value(2), u("خروج مدیر"));
    // These events were logged without an agent, and the name column shows a dash for them.
    EXPECT_EQ(rows[1].value(1), u("—"));
    EXPECT_EQ(rows[1].value(3), QStringLiteral("e19"));
    EXPECT_EQ(rows[14].value(3), QStringLiteral("e6"));
    EXPECT_FALSE(find(page, QStringLiteral("eventsEmpty")));
    // The long data is cut to one line.
    TextView *label = page->events()->findChildren<TextView *>().value(3);
    ASSERT_TRUE(label);
    EXPECT_LE(label->height(), 30);
}

TEST_F(AgentsPageTest, ARefreshKeepsTextFocusAndScroll)
{
    open();
    // Eight rows make the page taller than the window, so there is something to scroll.
    for (int i = 0; i < 8; ++i)
        pairMachine(QStringLiteral("m-%1").arg(i), QStringLiteral("PC-%1").arg(i));
    refresh();
    QWidget *user = find(page, QStringLiteral("adminUser"));
    typeInto(user, QStringLiteral("typed"));
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // setValue stops at the maximum without a word, so a page too short would make the scroll
    // check below meaningless.
    ASSERT_GT(bar->maximum(), 400);
    bar->setValue(400);
    // The pointer is kept for comparison: a refresh must update this row widget and not build a
    // new one, which would lose its state.
    QWidget *rowBefore = page->agentList()->rows()[3];
    // Both the list of agents and the pairing panel get news in each round, and the pauses give
    // the page time to refresh in between.
    for (int i = 0; i < 5; ++i) {
        emit manager->changed();
        manager->newPairingCode();
        QTest::qWait(30);
    }
    ASSERT_TRUE(waitUntil([&] { return page->refreshCount() > 3; }));
    refresh();
    EXPECT_EQ(lineOf(user)->text(), QStringLiteral("typed"));
    EXPECT_TRUE(lineOf(user)->hasFocus());
    EXPECT_EQ(bar->value(), 400);
    EXPECT_EQ(page->agentList()->rows()[3], rowBefore);
}

TEST_F(AgentsPageTest, ABurstOfNotificationsRefreshesOnceAFrame)
{
    open();
    // Lets the refreshes caused by opening the page run out, or they would be counted with the
    // burst.
    QTest::qWait(50);
    const int before = page->refreshCount();
    for (int i = 0; i < 17; ++i)
        emit manager->changed();
    // Three frames are enough for a second refresh to show up if the 17 notifications were not
    // gathered into one.
    QTest::qWait(AgentsPage::frameMs * 3);
    EXPECT_EQ(page->refreshCount(), before + 1);
    // Notifications spread over a second: never more than one a frame.
    QElapsedTimer timer;
    timer.start();
    const int start = page->refreshCount();
    while (timer.elapsed() < 1000) {
        emit manager->changed();
        QTest::qWait(5);
    }
    // The division gives the whole frames in a second, and the limit allows two refreshes beyond
    // that. There is no lower limit, so a slow machine does not fail the test.
    EXPECT_LE(page->refreshCount() - start, 1000 / AgentsPage::frameMs + 2);
}

// The order matters: the question is opened while the manager still works and answered after
// dispose(), so the answer carries a request that may no longer be carried out.
TEST_F(AgentsPageTest, ThePageLetsGoWhenTheServicesStop)
{
    open();
    const PairResult id = pairMachine(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    refresh();
    AgentRowView *row = page->agentList()->rowOf(id.agentId);
    tap(row->actionsButton());
    chooseInMenu(u("حذف از Brax"));
    manager->dispose();
    // The dialog's answer, the timer and notifications find nothing to do.
    tap(inDialog(QStringLiteral("confirm")));
    // Longer than the page's one-second timer, so that it fires at least once after dispose().
    QTest::qWait(1200);
    // The agent is still in the store, so the confirmed removal did not happen.
    EXPECT_TRUE(store->agent(id.agentId).has_value());
    // The page was given a plain pointer to the manager, so from here on it must know that the
    // object is gone. The wait lets the timer fire once more in this state.
    manager.reset();
    QTest::qWait(1100);
    // These three calls have no check after them: the test passes if they return without using the
    // destroyed manager.
    page->runAction(id.agentId, QStringLiteral("update"));
    page->updateAll();
    page->saveAdmin();
}
