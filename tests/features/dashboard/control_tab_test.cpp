// The dashboard's control tab against the real agent manager and test agents
// over loopback: messages and commands reach the PC, offline and removed
// agents are refused, repair and the session move go through the floor.
#include "features/dashboard/control_tab.h"

#include "features/common/app_dialog.h"
#include "features/dashboard/action_tile.h"
#include "features/dashboard/dash_event_label.h"
#include "features/dashboard/dashboard_dialog.h"
#include "features/dashboard/device_dashboard.h"
#include "features/dashboard/device_dashboard_state.h"
#include "features/common/filled_button.h"
#include "features/common/editor_field.h"
#include "screen_driver.h"
#include "support/pointer.h"
#include "support/kit_host.h"
#include "tests/core/agent_fixture.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"
#include "ui/kit/toast_view.h"

#include <QPointer>

namespace {

using Json = nlohmann::ordered_json;

// Puts a device dashboard on a host window, with the hall and its agent manager coming from
// AgentTest. open() shows the dashboard and switches to the control tab, onlineOn() connects a
// test agent to a device, and commands() reads what that agent received. Network traffic and
// widget updates both need the event loop, so tests pump or spin it before they look.
class ControlTabTest : public AgentTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the store and floor used below belong to the base class.
        AgentTest::SetUp();
        start();
        tariffId = hourly();
        pc = addDevice(u("PC ۱"));
        other = addDevice(u("PC ۲"));
        // Devices are added to the store, and the floor learns of them only by reloading.
        floor->reload();
        host.show();
    }
    void TearDown() override
    {
        // Dashboards left open hold on to the floor and the manager, so they go before the base
        // class takes those down. Only direct children are deleted, since each takes its own
        // children with it; a full list would hold pointers already freed.
        for (QWidget *child : host.window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        QApplication::processEvents();
        AgentTest::TearDown();
    }

    // Starts each dashboard with closes at 0, so a test that opens several counts each one alone.
    // Returns null if no dashboard appeared, which callers check before using the tab.
    ControlTab *open(qint64 device, bool withManager = true)
    {
        closes = 0;
        showDeviceDashboard(&host.window, *floor, *store->device(device), withManager ? manager.get() : nullptr,
                            [this] { ++closes; });
        pump();
        dialog = find<DashboardDialog>(&host.window, QStringLiteral("deviceDashboard"));
        EXPECT_TRUE(dialog);
        if (!dialog)
            return nullptr;
        dialog->dashboard()->state().setTab(DashTab::control);
        pump();
        return tab();
    }
    // Looks the tab up each time. Tests call it again after a pump instead of trusting a pointer
    // taken before the dashboard could update.
    ControlTab *tab() const { return dialog ? dialog->findChild<ControlTab *>() : nullptr; }
    // Several rounds, because handling one event may post another that is only due in the next
    // round.
    static void pump()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    // A hidden toast reads as no text, so after clearToast() an earlier message cannot pass for a
    // new one.
    static QString toastText()
    {
        ToastView *t = Toast::current();
        return t && t->isVisible() ? t->message() : QString();
    }
    static void clearToast()
    {
        if (ToastView *t = Toast::current())
            t->hide();
    }
    // The top dialog over the dashboard, or null.
    AppDialog *question() const
    {
        // A question that has been answered may still be closing, and it must not count as open.
        for (AppDialog *d : host.window.findChildren<AppDialog *>(QString(), Qt::FindDirectChildrenOnly))
            if (!d->isClosing() && d->isVisible())
                return d;
        return nullptr;
    }
    // The pump afterwards lets the answer take effect before the caller looks at toasts or tiles.
    // A failed ASSERT leaves only this helper.
    void answer(bool yes)
    {
        AppDialog *d = question();
        ASSERT_TRUE(d);
        tap(find(d, yes ? QStringLiteral("confirm") : QStringLiteral("cancel")));
        pump();
    }
    QStringList questionTexts() const
    {
        QStringList out;
        if (AppDialog *d = question())
            for (TextView *t : d->findChildren<TextView *>())
                out << t->text();
        return out;
    }
    // The command frames of a kind the agent got, oldest first.
    static QList<Json> commands(TestAgent *agent, const char *kind)
    {
        // Reads what has arrived so far and does not wait. A frame without a kind is treated as
        // having an empty one, so it is skipped without an error.
        QList<Json> out;
        for (const Frame &f : agent->received())
            if (f.y == QLatin1String("command") && f.d.value("kind", std::string()) == kind)
                out << f.d;
        return out;
    }
    // Waits for at least n frames, so it proves arrival but not that there was no extra one; tests
    // that need an exact number compare the size themselves.
    static bool got(TestAgent *agent, const char *kind, int n = 1)
    {
        return spinUntil([&] { return commands(agent, kind).size() >= n; });
    }
    // Binds an agent to the device, brings it online and keeps its id for tests that ask the
    // manager or the event log about it.
    TestAgent *onlineOn(qint64 device)
    {
        const PairResult id = boundAgent(device);
        agentId = id.agentId;
        TestAgent *agent = online(id);
        pump();
        return agent;
    }

    KitHost host{ThemeId::braxDark, QSize(1280, 800)};
    // Turns null when the dashboard is destroyed, which tab() and open() check for.
    QPointer<DashboardDialog> dialog;
    qint64 tariffId = 0;
    qint64 pc = 0;
    qint64 other = 0;
    QString agentId;
    int closes = 0;
};

} // namespace

TEST_F(ControlTabTest, WithoutAnAgentOnlyRepairAndMoveWork)
{
    const qint64 console = addDevice(u("PS ۱"), DeviceKind::console);
    floor->reload();
    struct Case
    {
        qint64 device;
        QString text;
    };
    // A PC and a console get different explanations, but the same tiles are disabled: the four
    // that need an agent. Repair goes through the floor and works without one.
    const Case cases[] = {
        {pc, u("ایجنتی به این دستگاه وصل نیست. بعد از وصل کردن ایجنت در صفحهٔ «ایجنتها»، پیام، ریستارت، خاموشی و حالت "
               "مدیر اینجا فعال میشود.")},
        {console, u("کنسول ایجنت ندارد؛ فقط کارهای زیر (تعمیر، انتقال نشست) برایش در دسترس است.")},
    };
    for (const Case &c : cases) {
        ControlTab *t = open(c.device);
        ASSERT_TRUE(t);
        EXPECT_EQ(static_cast<TextView *>(find(t, QStringLiteral("noAgentText")))->text(), c.text);
        EXPECT_FALSE(t->messageField());
        for (const char *name : {"restart", "shutdown", "admin", "update"}) {
            ActionTile *tile = t->tile(QString::fromLatin1(name));
            ASSERT_TRUE(tile) << name;
            EXPECT_FALSE(tile->isEnabled()) << name;
            EXPECT_EQ(tile->subtitle(), u("نیازمند ایجنت متصل")) << name;
        }
        EXPECT_TRUE(t->tile(QStringLiteral("repair"))->isEnabled());
        // No session is open on the device, so there is nothing to move and the tile is missing
        // altogether, not just disabled.
        EXPECT_FALSE(t->tile(QStringLiteral("move")));
        EXPECT_EQ(t->eventLines(), QStringList{u("ایجنتی وصل نیست")});
        // Closed before the next case, so that open() finds the new dashboard and not this one.
        dialog->close();
        pump();
    }
}

TEST_F(ControlTabTest, MessagesAndCommandsReachTheAgentOnce)
{
    TestAgent *agent = onlineOn(pc);
    ControlTab *t = open(pc);
    ASSERT_TRUE(t && t->messageField());
    EXPECT_TRUE(t->sendButton()->isEnabled());

    // Enter sends; the field empties; the agent gets the text.
    typeInto(t->messageField(), u("  ده دقیقه مانده  "));
    pressEnter(t->messageField());
    ASSERT_TRUE(got(agent, "message"));
    // The spaces typed around the text are gone: the message is trimmed before it is sent.
    EXPECT_EQ(commands(agent, "message").last().value("text", std::string()), "ده دقیقه مانده");
    EXPECT_EQ(toastText(), u("پیام ارسال شد"));
    EXPECT_TRUE(dialog->dashboard()->state().messageEditor()->text().isEmpty());

    // A double click on the send button sends once.
    pump();
    typeInto(tab()->messageField(), u("سلام"));
    FilledButton *send = tab()->sendButton();
    pointer::doubleClick(send);
    pump();
    // Gives a wrongly sent second message time to arrive; without the wait, the count could be
    // read too early and look right.
    QTest::qWait(150);
    // One message from Enter and one from the double click; a click counted twice would make
    // three.
    EXPECT_EQ(commands(agent, "message").size(), 2);

    // Each confirmed command reaches the agent; a cancelled one does not.
    struct Command
    {
        const char *tile;
        const char *frame;
        QString toast;
    };
    const Command asked[] = {{"restart", "restart", u("فرمان ریستارت ارسال شد")},
                                {"shutdown", "shutdown", u("فرمان خاموشی ارسال شد")},
                                {"admin", "admin", u("حالت مدیر فعال شد")}};
    for (const Command &c : asked) {
        SCOPED_TRACE(c.tile);
        // The count before asking is the baseline: cancelling must leave it alone, and confirming
        // must raise it by one.
        const int before = commands(agent, c.frame).size();
        tap(tab()->tile(QString::fromLatin1(c.tile)));
        answer(false);
        // Nothing should come, so there is no event to wait for; a fixed pause gives a stray
        // command the chance to show up.
        QTest::qWait(100);
        EXPECT_EQ(commands(agent, c.frame).size(), before);
        tap(tab()->tile(QString::fromLatin1(c.tile)));
        answer(true);
        ASSERT_TRUE(got(agent, c.frame, before + 1));
        EXPECT_EQ(toastText(), c.toast);
    }
    // The update needs no question.
    tap(tab()->tile(QStringLiteral("update")));
    ASSERT_TRUE(got(agent, "update"));
    EXPECT_EQ(toastText(), u("فرمان بهروزرسانی ارسال شد"));
    // The commands show among the agent's events, newest first.
    pump();
    ASSERT_FALSE(tab()->eventLines().isEmpty());
    EXPECT_TRUE(tab()->eventLines().first().startsWith(u("فرمان: ")));
}

TEST_F(ControlTabTest, AnOpenSessionWarnsInTheQuestion)
{
    onlineOn(pc);
    // A session without a customer is enough to block repair and to add the warning to the
    // question.
    store->startSession(std::nullopt, pc, std::nullopt, tariff(tariffId));
    floor->reload();
    ControlTab *t = open(pc);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->tile(QStringLiteral("repair"))->isEnabled());
    EXPECT_EQ(t->tile(QStringLiteral("repair"))->subtitle(), u("اول نشست باز را ببند"));
    tap(t->tile(QStringLiteral("restart")));
    EXPECT_TRUE(questionTexts().contains(u("کامپیوتر تا چند ثانیهٔ دیگر ریستارت میشود.\n\n⚠ الان یک نشست باز روی این "
                                           "سیستم هست؛ ممکن است کار مشتری قطع شود.")));
    // Cancelled, so that the restart is not sent; this test is only about the wording.
    answer(false);
}

TEST_F(ControlTabTest, AnAgentThatDropsIsShownOfflineAndRefused)
{
    TestAgent *agent = onlineOn(pc);
    ControlTab *t = open(pc);
    ASSERT_TRUE(t && t->sendButton()->isEnabled());
    // A question open while the agent goes: the answer finds it offline.
    tap(t->tile(QStringLiteral("restart")));
    agent->disconnectFromHall();
    // The manager notices the dropped connection only while events run. Answering earlier could
    // still find the agent online.
    ASSERT_TRUE(spinUntil([&] { return !manager->isOnline(agentId); }));
    // Whether the agent is online is checked when the answer comes, not when the question opened,
    // so a confirmed command can still be refused.
    answer(true);
    EXPECT_EQ(toastText(), u("ارتباط با ایجنت قطع است؛ فرمان ارسال نشد"));
    pump();
    t = tab();
    EXPECT_FALSE(t->sendButton()->isEnabled());
    for (const char *name : {"restart", "shutdown", "admin", "update"})
        EXPECT_FALSE(t->tile(QString::fromLatin1(name))->isEnabled()) << name;
    // Enter still tries, and says why nothing went.
    clearToast();
    typeInto(t->messageField(), u("سلام"));
    pressEnter(t->messageField());
    EXPECT_EQ(toastText(), u("ارتباط با ایجنت قطع است؛ پیام ارسال نشد"));
    // A refused message stays in the field, ready to be sent again once the agent is back.
    EXPECT_EQ(dialog->dashboard()->state().messageEditor()->text(), u("سلام"));
    // A blank message does nothing at all.
    clearToast();
    // The agent is still offline, so an empty toast also shows that blank text is dropped before
    // the connection is looked at.
    retype(tab()->messageField(), QStringLiteral("   "));
    pressEnter(tab()->messageField());
    EXPECT_EQ(toastText(), QString());
}

TEST_F(ControlTabTest, RepairTurnsOnAndOffWithoutAToast)
{
    ControlTab *t = open(pc);
    tap(t->tile(QStringLiteral("repair")));
    pump();
    EXPECT_TRUE(store->device(pc)->maintenance);
    // The tile's new title is the only feedback: it turns into the offer to end the repair, and
    // back again after the second tap.
    EXPECT_EQ(toastText(), QString());
    EXPECT_EQ(tab()->tile(QStringLiteral("repair"))->title(), u("تعمیر تمام شد؛ آزاد کن"));
    tap(tab()->tile(QStringLiteral("repair")));
    pump();
    EXPECT_FALSE(store->device(pc)->maintenance);
    EXPECT_EQ(tab()->tile(QStringLiteral("repair"))->title(), u("گذاشتن در حالت تعمیر"));
}

TEST_F(ControlTabTest, TheSessionMovesToAFreeDeviceAndTheDashboardCloses)
{
    const qint64 session = store->startSession(std::nullopt, pc, std::nullopt, tariff(tariffId));
    floor->reload();

    // Every other device busy or in repair: nothing to pick.
    store->setMaintenance(other, true);
    floor->reload();
    ControlTab *t = open(pc);
    tap(t->tile(QStringLiteral("move")));
    EXPECT_EQ(toastText(), u("دستگاه آزادی برای انتقال نیست"));
    EXPECT_FALSE(question());
    dialog->close();
    pump();

    store->setMaintenance(other, false);
    floor->reload();
    t = open(pc);
    tap(t->tile(QStringLiteral("move")));
    ASSERT_TRUE(question());
    tap(find(question(), QStringLiteral("moveTo-%1").arg(other)));
    pump();
    EXPECT_EQ(toastText(), u("نشست منتقل شد"));
    // The same session id on the other device: the session was moved, not closed and started
    // again.
    EXPECT_EQ(floor->sessionOf(other)->id, session);
    EXPECT_EQ(closes, 1);

    // A target taken while the picker waits: the store's refusal, and the
    // dashboard closes all the same.
    const qint64 third = addDevice(u("PC ۳"));
    floor->reload();
    // Opens the dashboard of the device that holds the session now; open() sets closes back to 0,
    // so the last check expects 1 and not 2.
    t = open(other);
    tap(t->tile(QStringLiteral("move")));
    ASSERT_TRUE(question());
    // Takes the target after the picker has listed it as free. The picker keeps its entry through
    // the reload, so the tap reaches the store, which refuses.
    store->startSession(std::nullopt, third, std::nullopt, tariff(tariffId));
    floor->reload();
    tap(find(question(), QStringLiteral("moveTo-%1").arg(third)));
    pump();
    EXPECT_EQ(toastText(), u("«PC ۳» الان نشست باز دارد"));
    // The refused move leaves the session where it was.
    EXPECT_EQ(floor->sessionOf(other)->id, session);
    EXPECT_EQ(closes, 1);
}

TEST_F(ControlTabTest, EventsAreTheAgentsOwnNewestTwelve)
{
    onlineOn(pc);
    // Paired but not bound to this PC. Its events alternate with those of the PC's own agent, so a
    // list that mixed agents would show them among the newest lines.
    const PairResult stranger = pairMachine(QStringLiteral("m-2"));
    for (int i = 0; i < 15; ++i) {
        store->logAgentEvent(agentId, QStringLiteral("wallet"), QStringLiteral("e%1").arg(i));
        store->logAgentEvent(stranger.agentId, QStringLiteral("alert"), QStringLiteral("x"));
    }
    ControlTab *t = open(pc);
    const QStringList lines = t->eventLines();
    ASSERT_EQ(lines.size(), ControlTab::eventLimit);
    // The last event logged, e14, comes first; counting back from there, the oldest events fall
    // off once the limit is reached.
    EXPECT_EQ(lines.first(), QStringLiteral("wallet: e14"));
    EXPECT_FALSE(lines.contains(u("هشدار: x")));
}

TEST(DashEventLabel, ByKind)
{
    struct Case
    {
        const char *kind;
        const char *data;
        const char *label;
    };
    // "command" and "alert" show their data after the label, while "paired" and "login" drop it,
    // so the phone number of a login is not shown. A kind without a label appears as it is, with
    // its data if there is any. Kinds are matched by exact case, which is why "Paired" is not
    // translated.
    const Case cases[] = {
        {"paired", "x", "جفت شد"},
        {"command", "restart", "فرمان: restart"},
        {"alert", "CPU", "هشدار: CPU"},
        {"agent-drop", "", "قطع ارتباط حین نشست باز"},
        {"login", "09121234567", "ورود مشتری"},
        {"logout", "", "خروج مشتری"},
        {"wallet", "hold 50", "wallet: hold 50"},
        {"wallet", "", "wallet"},
        {"Paired", "", "Paired"},
    };
    for (const Case &c : cases) {
        AgentEvent e;
        e.kind = QString::fromUtf8(c.kind);
        e.data = QString::fromUtf8(c.data);
        EXPECT_EQ(dashEventLabel(e), QString::fromUtf8(c.label)) << c.kind;
    }
}
