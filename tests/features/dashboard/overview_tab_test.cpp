// The dashboard's overview over a real hall and the real agent manager: the
// live card's rows, the health card by the agent's state, the week's figures
// and the texts of empty data.
#include "features/dashboard/overview_tab.h"

#include "features/dashboard/dash_card.h"
#include "features/dashboard/dashboard_dialog.h"
#include "features/dashboard/device_dashboard.h"
#include "features/dashboard/device_dashboard_state.h"
#include "features/dashboard/live_card.h"
#include "features/dashboard/ring_gauge.h"
#include "screen_driver.h"
#include "support/kit_host.h"
#include "tests/core/agent_fixture.h"
#include "ui/kit/text_view.h"

#include <QPointer>

namespace {

using Json = nlohmann::ordered_json;

// Each test runs on a started hall from AgentTest with an hourly tariff, one PC and one console,
// and opens device dashboards inside a shown host window. Tests change the store directly and then
// reload the floor. Elapsed time comes from advancing the clock, not from waiting.
class OverviewTabTest : public AgentTest
{
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        start();
        tariffId = hourly();
        pc = addDevice(u("PC ۱"));
        console = addDevice(u("PS ۱"), DeviceKind::console);
        // Both devices must be in the store before this reload, so that the floor handed to the
        // dashboards knows them.
        floor->reload();
        host.show();
    }
    void TearDown() override
    {
        // Only direct children are listed: deleting a widget deletes its descendants, so a
        // recursive list would hold pointers already freed. This runs before AgentTest::TearDown
        // because the dashboards were given the floor and the manager.
        for (QWidget *child : host.window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        QApplication::processEvents();
        AgentTest::TearDown();
    }
    OverviewTab *open(qint64 device)
    {
        // A dashboard still open is closed first, so a test can call open again for another device
        // and the lookup below is for the new one.
        if (dialog)
            dialog->close();
        showDeviceDashboard(&host.window, *floor, *store->device(device), manager.get());
        pump();
        dialog = find<DashboardDialog>(&host.window, QStringLiteral("deviceDashboard"));
        // Null when no dialog or no overview is found; the tests assert on it before using the
        // tab.
        return dialog ? dialog->findChild<OverviewTab *>() : nullptr;
    }
    static void pump()
    {
        // Several passes, because handling one event may queue work that only a later pass
        // delivers. No time is waited for, so results that come over the wire need spinUntil
        // instead.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    // A missing message and an empty one both give an empty string. Comparing with a non-empty
    // text therefore also proves that the message is there.
    QString healthMessage() const
    {
        auto *t = find<TextView>(dialog, QStringLiteral("healthMessage"));
        return t ? t->text() : QString();
    }
    QList<RingGauge *> gauges() const
    {
        QList<RingGauge *> out;
        // Hidden gauges are left out, so an empty result means that none is on screen. The order
        // is that of findChildren, and the health test indexes into it.
        for (RingGauge *g : dialog->findChildren<RingGauge *>())
            if (g->isVisible())
                out << g;
        return out;
    }

    KitHost host{ThemeId::braxDark, QSize(1280, 800)};
    // QPointer turns null when the dialog is destroyed, so open() can test it even after the
    // window has deleted its children.
    QPointer<DashboardDialog> dialog;
    qint64 tariffId = 0, pc = 0, console = 0;
};

} // namespace

TEST_F(OverviewTabTest, CardsInOrderByKind)
{
    OverviewTab *t = open(pc);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cardTitles(), (QStringList{u("وضعیت لحظهای"), u("امروز"), u("هفتهٔ اخیر"), u("سلامت سیستم"),
                                            u("برنامه و Steam"), u("ساعتهای شلوغ"), u("آخرین نشستها")}));
    EXPECT_EQ(t->columns(), 3);
    EXPECT_TRUE(find(dialog, QStringLiteral("sessionsEmpty")));
    EXPECT_EQ(find<TextView>(dialog, QStringLiteral("busiest"))->text(), u("بدون داده"));
    t = open(console);
    ASSERT_TRUE(t);
    // The fifth card is the one that depends on the kind: a PC has the app and Steam there, a
    // console its most played games.
    EXPECT_EQ(t->cardTitles()[4], u("بازیهای پرتکرار (هفته)"));
    // Games played only eight days ago are not this week's.
    clock.advanceSeconds(-8 * 86400);
    const qint64 id = store->startSession(std::nullopt, console, std::nullopt, tariff(tariffId));
    store->setSessionGame(id, u("FIFA"));
    clock.advanceSeconds(1800);
    // The row is read again after the half hour has passed, so that amountAt below prices the
    // session at the moment of closing.
    const SessionRow s = *store->openSessionOfDevice(console);
    store->closeSession(id, std::nullopt, 0, QString(), {{PayMethod::cash, s.amountAt(clock.now())}});
    // The clock went back 691200 s and then forward 1800 s. Adding 691200 - 1800 = 689400 s
    // returns it exactly to where it began, eight days after the session started.
    clock.advanceSeconds(8 * 86400 - 1800);
    floor->reload();
    pump();
    // The same dashboard has stayed open throughout. The FIFA session now exists in the store, so
    // the empty text shows that it was left out by its age.
    EXPECT_TRUE(find(dialog, QStringLiteral("gamesEmpty")));
    // The live card's button leads to the session tab.
    tap(dialog, QStringLiteral("liveButton"));
    pump();
    EXPECT_EQ(dialog->dashboard()->state().tab(), DashTab::session);
}

TEST_F(OverviewTabTest, TheLiveCardShowsTheLimitThePackageAndOvertime)
{
    BraxStore::TariffFields pads;
    pads.controllerRates = {{2, 90000}};
    const qint64 padsTariff = store->saveTariff(u("دستهای"), TariffMode::hourly, 60000, 15, pads);
    // The package has the same rate for two controllers as the tariff above, but its case starts
    // with one controller, so no controller line is expected for it.
    BraxStore::TariffFields package;
    package.controllerRates = {{2, 90000}};
    package.packageMinutes = 60;
    package.packagePrice = 50000;
    const qint64 packageTariff = store->saveTariff(u("بسته"), TariffMode::package, 60000, 0, package);
    struct Case
    {
        qint64 tariff;
        // The limit is in minutes while the advance below is in seconds.
        std::optional<qint64> limit;
        qint64 advance;
        std::optional<QString> remainLabel;
        QString remainValue;
        bool controllers;
    };
    // With a limit of 30 minutes, 1890 s played is 90 s over and shows one whole minute past the
    // limit, while 600 s played leaves 20 minutes. Without a limit there is no such row, even for
    // a 60 minute package with 1 minute used.
    const Case cases[] = {
        {tariffId, std::nullopt, 600, std::nullopt, QString(), false},
        {tariffId, 30, 30 * 60 + 90, u("از سقف گذشته"), u("۱ دقیقه"), false},
        {tariffId, 30, 600, u("باقیمانده"), u("۲۰ دقیقه"), false},
        {padsTariff, std::nullopt, 60, std::nullopt, QString(), true},
        {packageTariff, std::nullopt, 60, std::nullopt, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.advance);
        StoreStartSessionFields f;
        f.controllers = c.tariff == padsTariff ? 2 : 1;
        const qint64 id = store->startSession(std::nullopt, pc, c.limit, tariff(c.tariff), f);
        // The session is stored and the clock moved before the reload and the tick, so the
        // dashboard opens on the figures of the advanced time.
        clock.advanceSeconds(c.advance);
        floor->reload();
        floor->tick();
        OverviewTab *t = open(pc);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->liveCard()->title(), u("نشست جاری"));
        const QStringList lines = t->liveCard()->lines();
        bool remain = false;
        for (const QString &l : lines) {
            if (l.startsWith(u("باقیمانده: ")) || l.startsWith(u("از سقف گذشته: "))) {
                remain = true;
                EXPECT_EQ(l, *c.remainLabel + QStringLiteral(": ") + c.remainValue);
            }
        }
        // The text is compared only for a row that the loop finds, so this check is what catches a
        // row that is missing.
        EXPECT_EQ(remain, c.remainLabel.has_value());
        EXPECT_EQ(lines.contains(u("دسته: ۲ دسته")), c.controllers);
        EXPECT_TRUE(lines.contains(u("مشتری: مهمان")));
        const SessionRow s = *store->openSessionOfDevice(pc);
        // Each case starts its own session on the same PC, so the current one is paid in full and
        // closed before the next.
        store->closeSession(id, std::nullopt, 0, QString(), {{PayMethod::cash, s.amountAt(clock.now())}});
        floor->reload();
    }
}

TEST_F(OverviewTabTest, TheHealthCardFollowsTheAgent)
{
    OverviewTab *t = open(pc);
    ASSERT_TRUE(t);
    EXPECT_EQ(healthMessage(), u("ایجنتی به این دستگاه وصل نیست. در صفحهٔ «ایجنتها» ایجنت این کامپیوتر را به «PC ۱» "
                                 "وصل کن تا سلامت و کنترل از راه دور فعال شود."));
    open(console);
    EXPECT_EQ(healthMessage(), u("کنسول ایجنت ندارد؛ فقط تایمر و صورتحساب در Brax ثبت میشود."));

    const PairResult id = boundAgent(pc);
    TestAgent *agent = online(id);
    open(pc);
    // The agent is online but has sent nothing yet, so the card waits instead of showing gauges.
    EXPECT_EQ(healthMessage(), u("منتظر اولین گزارش سلامت (حدود نیم دقیقه)…"));
    // A sample over the wire: three gauges; a disk of 0 GB is 0 % used.
    agent->telemetry(Json{{"cpu", 91}, {"ram", 50}, {"ramMb", 8192}, {"diskFree", 0.0}, {"diskTotal", 0.0},
                              {"up", 3600}, {"braxMs", 3}});
    // The sample arrives asynchronously. The wait ends once the manager holds it, and the pump
    // after it lets the card redraw.
    ASSERT_TRUE(spinUntil([&] { return !manager->telemetry().history(id.agentId).isEmpty(); }));
    pump();
    QList<RingGauge *> rings = gauges();
    ASSERT_EQ(rings.size(), 3);
    EXPECT_EQ(rings[0]->value(), 91);
    // The third gauge is the disk. With a total of 0 the used share has no valid division, and the
    // expected result is 0.
    EXPECT_EQ(rings[2]->value(), 0);
    // Offline with samples still held: the disconnected message.
    agent->disconnectFromHall();
    ASSERT_TRUE(spinUntil([&] { return !manager->isOnline(id.agentId); }));
    pump();
    EXPECT_EQ(healthMessage(), u("ایجنت قطع است؛ سلامت سیستم نشان داده نمیشود."));
    EXPECT_TRUE(gauges().isEmpty());
}

TEST(OverviewText, ShortPlayTimeAndBusiestHour)
{
    struct Duration
    {
        qint64 seconds;
        const char *text;
    };
    // 8100 s is 2 × 3600 + 15 × 60, so both parts show. A part that is zero is dropped: 7200 s has
    // no minutes and 300 s has no hours.
    for (const Duration d : {Duration{8100, "۲س ۱۵د"}, Duration{7200, "۲س"}, Duration{300, "۵د"}}) {
        EXPECT_EQ(OverviewTab::shortPlayDuration(d.seconds), QString::fromUtf8(d.text)) << d.seconds;
    }
    std::array<qint64, 24> hours{};
    EXPECT_EQ(OverviewTab::busiestText(hours), QString::fromUtf8("بدون داده"));
    hours[14] = 600;
    // Hours 14 and 20 tie at 600 s, and the earlier one wins.
    hours[20] = 600;
    EXPECT_EQ(OverviewTab::busiestText(hours), QString::fromUtf8("شلوغترین: ۱۴ تا ۱۵"));
    // The end of the range wraps at midnight: hour 23 runs to 0, not to 24.
    hours[23] = 900;
    EXPECT_EQ(OverviewTab::busiestText(hours), QString::fromUtf8("شلوغترین: ۲۳ تا ۰"));
}
