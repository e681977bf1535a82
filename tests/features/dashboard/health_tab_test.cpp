// The health tab of a device's dashboard against the real agent manager and
// test agents over loopback: no agent, an agent never seen, online without
// and with samples, offline with samples kept; the chart series and their
// gaps.
#include "core/digits.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/health_tab.h"
#include "features/dashboard/info_row.h"
#include "features/dashboard/line_chart_mini.h"
#include "features/dashboard/telemetry_strip.h"
#include "features/dashboard/telemetry_text.h"
#include "support/kit_host.h"
#include "support/wait_until.h"
#include "tests/core/agent_fixture.h"
#include "ui/kit/text_view.h"

#include <QVBoxLayout>

namespace {

// Fixture with a PC and a console on a started agent manager. Each test opens the tab in the host
// window and, after the manager's data changes, calls rebuild() itself before checking the cards.
class HealthTabTest : public AgentTest
{
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        start();
        pc = addDevice(QStringLiteral("PC-7"));
        ps = addDevice(QStringLiteral("PS-2"), DeviceKind::console);
        // The devices were just written to the store, so the floor has to reload before a tab can
        // be built for them.
        floor->reload();
        host.window.setLayout(new QVBoxLayout);
    }

    void TearDown() override
    {
        // The tab was given the floor and the manager, so it goes before the base class tears
        // down. If a test has already deleted it, the QPointer is null and this delete does
        // nothing.
        delete tab;
        AgentTest::TearDown();
    }

    HealthTab *open(qint64 device, bool withManager = true, int width = 1000)
    {
        // The member is simply overwritten. A test that opens a second tab deletes the first one
        // beforehand, or both would share the window's layout and the old one would stay there.
        tab = new HealthTab(*floor, device, withManager ? manager.get() : nullptr);
        host.window.layout()->addWidget(tab);
        host.window.resize(width, 1600);
        host.show();
        return tab;
    }

    // The agent card's rows as label: value.
    QStringList rows() const
    {
        QStringList out;
        for (InfoRow *r : tab->shownRows())
            out << r->label() + QStringLiteral(": ") + r->value();
        return out;
    }

    // The cast is unchecked: it relies on the hint card's body being a TextView.
    QString hintText() const { return static_cast<TextView *>(tab->stateHint()->body())->text(); }

    // A test agent's health sample, with the figures set.
    static Json sample(const std::function<void(Json &)> &set = {})
    {
        // Fixed figures make the expected texts predictable: 7260 seconds up is 2 hours and 1
        // minute. The callback runs last, so it can override any of them.
        Json s = TestAgent::sampleTelemetry(QStringLiteral("cs2.exe"));
        s["cpu"] = 40;
        s["ram"] = 61;
        s["up"] = 7260;
        if (set)
            set(s);
        return s;
    }

    qint64 pc = 0;
    qint64 ps = 0;
    // Becomes null by itself when the widget is deleted, which lets tests and TearDown both delete
    // it.
    QPointer<HealthTab> tab;
    KitHost host{ThemeId::braxDark, QSize(1000, 1600)};
};

} // namespace

// With no agent bound, a single card explains the state and the rest is hidden. The text depends
// on the kind of device: a console is told where its timer and bill are managed, a PC how to
// connect an agent, with its own name in the text.
TEST_F(HealthTabTest, DevicesWithoutAnAgent)
{
    open(ps);
    ASSERT_TRUE(tab->noAgentCard()->isVisible());
    EXPECT_EQ(tab->noAgentCard()->title(), u("ایجنتی به این دستگاه وصل نیست"));
    EXPECT_TRUE(static_cast<TextView *>(tab->noAgentCard()->body())
                    ->text()
                    .endsWith(u("تایمر و صورتحساب کنسول از Brax مدیریت میشود.")));
    EXPECT_FALSE(tab->agentCard()->isVisible());
    EXPECT_FALSE(tab->stateHint()->isVisible());
    EXPECT_FALSE(tab->charts()->isVisible());
    delete tab;

    open(pc);
    EXPECT_EQ(static_cast<TextView *>(tab->noAgentCard()->body())->text(),
              u("برای دیدن پردازنده، رم، دیسک، شبکه و آپدیتهای Steam، ایجنت این کامپیوتر را در صفحهٔ «ایجنتها» به «PC-7» وصل کن."));
}

TEST_F(HealthTabTest, AnAgentNeverConnected)
{
    boundAgent(pc, QStringLiteral("MACHINE-0123456789ABCDEF"));
    // The tab must read the same without a manager: an agent that is bound but has never connected
    // shows as offline either way.
    for (bool withManager : {true, false}) {
        open(pc, withManager);
        EXPECT_FALSE(tab->noAgentCard()->isVisible());
        EXPECT_EQ(tab->agentCard()->title(), u("ایجنت «PC»"));
        EXPECT_EQ(static_cast<Pill *>(tab->agentCard()->trailing())->label(), u("قطع"));
        EXPECT_EQ(tab->agentCard()->color(), PaletteScope::of(tab)->danger);
        // The id is cut after 18 characters, "MACHINE-0123456789", and an ellipsis marks the rest.
        EXPECT_EQ(rows(), (QStringList{u("نسخهٔ ایجنت: —"), u("شناسهٔ کامپیوتر: MACHINE-0123456789…"),
                                       u("آخرین اتصال: هنوز وصل نشده")}));
        EXPECT_EQ(tab->stateHint()->title(), u("ایجنت قطع است"));
        EXPECT_FALSE(tab->liveCard()->isVisible());
        EXPECT_FALSE(tab->charts()->isVisible());
        delete tab;
    }
}

// One agent goes through three states in the same tab: online with no sample, online with two
// samples, then offline. The steps depend on each other, as the last one checks that the samples
// of the second are kept.
TEST_F(HealthTabTest, OnlineThenReportingThenGone)
{
    const PairResult id = boundAgent(pc, QStringLiteral("MACHINE-0123456789AB"));
    TestAgent *agent = online(id);
    open(pc);
    EXPECT_EQ(static_cast<Pill *>(tab->agentCard()->trailing())->label(), u("آنلاین"));
    EXPECT_EQ(tab->agentCard()->color(), PaletteScope::of(tab)->success);
    EXPECT_EQ(rows(), (QStringList{u("نسخهٔ ایجنت: ۱.۰.۰"), u("شناسهٔ کامپیوتر: MACHINE-0123456789…"),
                                   u("آخرین اتصال: همین الان")}));
    EXPECT_EQ(tab->stateHint()->title(), u("منتظر گزارش سلامت"));
    EXPECT_EQ(hintText(), u("ایجنت هر ۳۰ ثانیه گزارش میفرستد؛ چند لحظهٔ دیگر اینجا پر میشود."));
    EXPECT_FALSE(tab->charts()->isVisible());

    // Two samples: the rows of the last, the strip and the four charts.
    agent->telemetry(sample());
    agent->telemetry(sample([](Json &s) {
        s["ram"] = 93;
        s["diskFree"] = 7.6;
        s["rx"] = 1245000; // 9.96 megabits
    }));
    // Samples travel over a real loopback connection, so the test waits until both are in the
    // history; a rebuild before that could show the first sample or none.
    ASSERT_TRUE(waitUntil([&] { return manager->telemetry().history(id.agentId).size() == 2; }));
    tab->rebuild();
    // Lets the pending layout work run before positions and visibility are checked.
    QApplication::processEvents();
    // The expected time is taken from the stored sample itself, so the check does not depend on
    // when the test runs.
    const QString lastReport =
        formatHm(QDateTime::fromMSecsSinceEpoch(manager->telemetry().history(id.agentId).last().time));
    // Three rows about the agent come first, then five from the last sample. Its changed figures
    // are the ones shown: memory 93 rather than 61, and 7.6 GB free rounded to 8.
    const QStringList want{u("نسخهٔ ایجنت: ۱.۰.۰"),
                           u("شناسهٔ کامپیوتر: MACHINE-0123456789…"),
                           u("آخرین اتصال: همین الان"),
                           u("روشن بودن: ۲ ساعت و ۱ دقیقه"),
                           u("آخرین گزارش: ") + lastReport,
                           u("رم: ۹۳٪ از ۱۶ گیگابایت"),
                           u("دیسک: ۸ از ۴۷۷ گیگابایت آزاد"),
                           u("در حال اجرا: cs2.exe")};
    EXPECT_EQ(rows(), want);
    EXPECT_FALSE(tab->stateHint()->isVisible());
    ASSERT_TRUE(tab->liveCard()->isVisible());
    EXPECT_TRUE(tab->strip()->statsView()->hasSpark());
    EXPECT_TRUE(tab->strip()->statsView()->pills().isEmpty()); // alerts stay in the agent card
    ASSERT_TRUE(tab->charts()->isVisible());
    const QList<LineChartMini *> charts = tab->chartViews();
    ASSERT_EQ(charts.size(), 4);
    EXPECT_EQ(charts[0]->maximum(), 100);
    // Legend values are those of the last sample. Index 1 of the first chart is memory, and index
    // 0 of the second is the download rate, 9.96 megabits shown as 10.0.
    EXPECT_EQ(charts[0]->legendValue(1), u("۹۳٪"));
    EXPECT_EQ(charts[1]->legendValue(0), u("۱۰٫۰"));
    EXPECT_EQ(charts[2]->legendValue(2), u("۳۸ms"));
    EXPECT_EQ(charts[3]->legendValue(0), u("۰٪"));
    // Two columns of charts from 760 px, one below.
    EXPECT_EQ(tab->chartCards()[0]->y(), tab->chartCards()[1]->y());
    // 700 is below the 760 px limit, so the second card must move under the first.
    host.window.resize(700, 1600);
    QApplication::processEvents();
    EXPECT_GT(tab->chartCards()[1]->y(), tab->chartCards()[0]->y());

    // The PC goes away: its last sample's rows stay, the strip and the
    // charts give way to the offline hint.
    agent->disconnectFromHall();
    // The manager notices the closed connection some time later, so the rebuild waits until it
    // reports the agent offline.
    ASSERT_TRUE(waitUntil([&] { return !manager->isOnline(id.agentId); }));
    tab->rebuild();
    EXPECT_EQ(static_cast<Pill *>(tab->agentCard()->trailing())->label(), u("قطع"));
    // The same eight rows as online: losing the connection does not remove the figures of the last
    // sample, it changes the last connection row.
    EXPECT_EQ(rows().size(), 8);
    EXPECT_TRUE(rows()[2].startsWith(u("آخرین اتصال: ")));
    EXPECT_NE(rows()[2], u("آخرین اتصال: همین الان"));
    EXPECT_EQ(tab->stateHint()->title(), u("ایجنت قطع است"));
    EXPECT_FALSE(tab->liveCard()->isVisible());
    EXPECT_FALSE(tab->charts()->isVisible());
}

// Checks the series without a window or an agent. The charts are, in order, processor and memory,
// download and upload, ping times, and lost packets.
TEST(HealthTabSeries, GapsAndFigures)
{
    AgentTelemetry a;
    a.cpu = 30;
    a.ram = 50;
    a.rx = 2500000;
    a.braxMs = 2;
    a.gw = PingStat{12, 3, 4};
    a.net = PingStat{0, 0, std::nullopt}; // nothing sent: no figure
    AgentTelemetry b; // no CPU, rates, pings
    b.ram = 52;
    // Both samples give an entry in every series. A missing figure is an empty optional, not zero,
    // so the two places stay aligned and the line can show a gap.
    const QList<QList<LineSeries>> s = HealthTab::chartSeries({a, b});
    ASSERT_EQ(s.size(), 4);
    using V = QList<std::optional<double>>;
    EXPECT_EQ(s[0][0].values, (V{30, std::nullopt}));
    EXPECT_EQ(s[0][1].values, (V{50, 52}));
    // Bytes per second become megabits: 2500000 * 8 / 1000000 = 20.
    EXPECT_EQ(s[1][0].values, (V{20, std::nullopt}));
    EXPECT_EQ(s[1][1].values, (V{std::nullopt, std::nullopt}));
    EXPECT_EQ(s[2][0].values, (V{2, std::nullopt}));
    EXPECT_EQ(s[2][1].values, (V{4, std::nullopt}));
    EXPECT_EQ(s[2][2].values, (V{std::nullopt, std::nullopt}));
    // 3 lost of 12 sent is 25 percent. The other ping has nothing sent, so the series below it has
    // no figure instead of a division by zero.
    EXPECT_EQ(s[3][0].values, (V{25, std::nullopt}));
    EXPECT_EQ(s[3][1].values, (V{std::nullopt, std::nullopt}));
    EXPECT_EQ(s[2][0].unit, QStringLiteral("ms"));
    EXPECT_EQ(s[3][1].name, QString::fromUtf8("اینترنت"));
}

TEST(HealthTabText, SpeedsMachineIdsAndLoss)
{
    struct Speed
    {
        double mbit;
        const char *want;
    };
    // The number of decimals is chosen before rounding: 9.96 is below ten, keeps one decimal and
    // reads 10.0, while 10.4 reads 10. Halves go up, so 120.5 gives 121.
    const Speed speeds[] = {{9.96, "۱۰٫۰"}, {10.4, "۱۰"}, {0, "۰٫۰"}, {2.45, "۲٫۵"}, {120.5, "۱۲۱"}};
    for (const Speed &c : speeds)
        EXPECT_EQ(HealthTab::speedText(c.mbit), QString::fromUtf8(c.want)) << c.mbit;

    // The limit itself: 18 characters are shown whole, and a 19th is replaced by the ellipsis.
    const QString eighteen = QStringLiteral("ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(HealthTab::machineIdText(eighteen), eighteen);
    EXPECT_EQ(HealthTab::machineIdText(eighteen + QLatin1Char('S')), eighteen + QString::fromUtf8("…"));

    struct Loss
    {
        std::optional<PingStat> stat;
        std::optional<double> want;
    };
    // Nothing sent gives no percentage even when an average is present. Otherwise it is lost /
    // sent * 100, so 4 of 4 gives 100 and a missing average does not matter.
    const Loss losses[] = {
        {std::nullopt, std::nullopt}, {PingStat{0, 0, 5}, std::nullopt}, {PingStat{12, 3, 5}, 25},
        {PingStat{4, 4, std::nullopt}, 100}, {PingStat{3, 1, 9}, 100.0 / 3},
    };
    // The comparison is exact, also for 100.0 / 3, so reordering the arithmetic in lostPercent
    // could fail here through the last digit alone.
    for (const Loss &c : losses)
        EXPECT_EQ(HealthTab::lostPercent(c.stat), c.want);
}
