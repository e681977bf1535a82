/*
 * Checks how TelemetryBook turns samples into a bounded history and a set of active alerts per
 * agent. Tests feed samples through add, which returns just the alerts that this sample newly
 * raised, while alertsOf tells which are active now. Raising and clearing use different limits, so
 * the order of the samples decides the outcome. A new book or a call to forget starts a scenario
 * from nothing. lossPercent is also checked on its own.
 */
#include "core/telemetry_book.h"

#include <gtest/gtest.h>

namespace {

const QString kAgent = QStringLiteral("ag_000000000001");

// The defaults raise no alert: half the disk is free, RAM is at 50 and there is no gateway figure.
// A test can vary one value and know that the alert comes from it.
AgentTelemetry sample(double diskFree = 100, double diskTotal = 200, int ram = 50,
                      std::optional<PingStat> gw = std::nullopt)
{
    AgentTelemetry t;
    t.diskFree = diskFree;
    t.diskTotal = diskTotal;
    t.ram = ram;
    t.ramMb = 8192;
    t.gw = gw;
    return t;
}

using Alerts = QList<TelemetryAlert>;

} // namespace

TEST(TelemetryBook, KeepsTheNewestSixtySamples)
{
    TelemetryBook book;
    EXPECT_TRUE(book.history(kAgent).isEmpty());
    EXPECT_TRUE(book.alertsOf(kAgent).isEmpty());
    // The 61st sample pushes out the oldest, so times 1 to 61 leave 2 to 61.
    for (int i = 1; i <= 61; ++i) {
        AgentTelemetry t = sample();
        t.time = i;
        book.add(kAgent, t);
    }
    const auto history = book.history(kAgent);
    ASSERT_EQ(history.size(), 60);
    EXPECT_EQ(history.first().time, 2);
    EXPECT_EQ(history.last().time, 61);
    EXPECT_TRUE(book.history(QStringLiteral("other")).isEmpty());

    book.forget(kAgent);
    EXPECT_TRUE(book.history(kAgent).isEmpty());
}

TEST(TelemetryBook, DiskAlertRaisesAndClearsWithHysteresis)
{
    // Too few GB or too small a percentage raises the alert, but clearing needs both to recover.
    // 11 of 100 GB is 11 % free, yet stays low because 11 GB is short of the 12 GB that clears. 95
    // of 1000 GB is plenty in GB, but 9.5 % holds the alert. A total of zero gives no percentage
    // to judge by.
    const struct {
        const char *name;
        QList<std::pair<double, double>> disks; // free, total
        QList<Alerts> raised;
        bool activeAtEnd;
    } cases[] = {
        {"100 GB disk", {{9, 100}, {11, 100}, {12, 100}},
         {{TelemetryAlert::diskLow}, {}, {}}, false},
        {"still low at 11 GB", {{9, 100}, {11, 100}}, {{TelemetryAlert::diskLow}, {}}, true},
        {"percent rule on a big disk", {{60, 1000}, {110, 1000}},
         {{TelemetryAlert::diskLow}, {}}, false},
        {"9.5 % free keeps it", {{60, 1000}, {95, 1000}}, {{TelemetryAlert::diskLow}, {}}, true},
        {"zero total: only the GB limits", {{11, 0}, {9.99, 0}, {11.9, 0}, {12, 0}},
         {{}, {TelemetryAlert::diskLow}, {}, {}}, false},
        {"raised again after clearing", {{5, 100}, {50, 100}, {5, 100}},
         {{TelemetryAlert::diskLow}, {}, {TelemetryAlert::diskLow}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryBook book;
        for (qsizetype i = 0; i < c.disks.size(); ++i)
            EXPECT_EQ(book.add(kAgent, sample(c.disks[i].first, c.disks[i].second)), c.raised[i]) << i;
        EXPECT_EQ(book.alertsOf(kAgent).contains(TelemetryAlert::diskLow), c.activeAtEnd);
    }
}

TEST(TelemetryBook, RamAlertNeedsThreeHighSamplesInARow)
{
    // 92 extends the streak and 91 breaks it. An active alert has a lower limit for clearing: 85
    // keeps it, 84 ends it. After that two samples of 95 are one short of raising it again.
    const struct {
        const char *name;
        QList<int> ram;
        int raisedAt; // index of the sample that raises it, -1 for none
        bool activeAtEnd;
    } cases[] = {
        {"three high", {95, 95, 95}, 2, true},
        {"interrupted", {95, 95, 91, 95}, -1, false},
        {"92 counts", {92, 92, 92}, 2, true},
        {"90 keeps it", {95, 95, 95, 90}, 2, true},
        {"90 resets the streak", {95, 95, 95, 90, 84, 95, 95}, 2, false},
        {"84 clears it", {95, 95, 95, 84}, 2, false},
        {"85 keeps it", {95, 95, 95, 85}, 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryBook book;
        for (qsizetype i = 0; i < c.ram.size(); ++i) {
            const Alerts raised = book.add(kAgent, sample(100, 200, c.ram[i]));
            // Checked at each index, so an alert reported a second time while still active fails
            // too.
            EXPECT_EQ(raised.contains(TelemetryAlert::ramHigh), i == c.raisedAt) << i;
        }
        EXPECT_EQ(book.alertsOf(kAgent).contains(TelemetryAlert::ramHigh), c.activeAtEnd);
    }
}

TEST(TelemetryBook, NetworkLossOverTheFiveNewestSamples)
{
    TelemetryBook book;
    auto add = [&](int sent, int lost) {
        return book.add(kAgent, sample(100, 200, 50, PingStat{sent, lost, std::nullopt}));
    };
    auto active = [&] { return book.alertsOf(kAgent).contains(TelemetryAlert::netLoss); };

    // 10 pings in all: too few for a figure.
    add(2, 1);
    add(2, 1);
    add(2, 1);
    add(2, 1);
    // 5 of 10 lost is 50 %, so it is the small number of pings that holds the alert back.
    EXPECT_TRUE(add(2, 1).isEmpty());
    EXPECT_FALSE(active());

    // Five samples of 4 pings, 2 lost in all: 10 %.
    book.forget(kAgent);
    add(4, 1);
    add(4, 0);
    add(4, 0);
    add(4, 0);
    EXPECT_EQ(add(4, 1), Alerts{TelemetryAlert::netLoss});
    // 1 of 20 lost (5 %): stays.
    EXPECT_TRUE(add(4, 0).isEmpty());
    // The sixth sample pushed the first lossy one out of the window. The alert stays active but is
    // not returned again.
    EXPECT_TRUE(active());
    // 1 of 40 lost (2.5 %): cleared.
    for (int i = 0; i < 3; ++i)
        add(8, 0);
    // The window holds the last lossy sample, one clean sample of 4 and three of 8: 1 of 32 lost,
    // about 3.1 %, which still keeps the alert.
    EXPECT_TRUE(active());
    // This pushes the lossy sample out, leaving 0 of 36 lost.
    add(8, 0);
    EXPECT_FALSE(active());

    // Samples without a gateway figure count for nothing.
    book.forget(kAgent);
    for (int i = 0; i < 4; ++i)
        book.add(kAgent, sample());
    EXPECT_TRUE(add(20, 5).contains(TelemetryAlert::netLoss));
}

TEST(TelemetryBook, SeveralAlertsAreReportedInOrder)
{
    TelemetryBook book;
    book.add(kAgent, sample(100, 200, 95, PingStat{20, 5, 1}));
    book.add(kAgent, sample(100, 200, 95, PingStat{20, 5, 1}));
    // The third high RAM sample and the low disk raise their alerts together. The network alert
    // dates from the first sample, so it is missing here but present in alertsOf.
    EXPECT_EQ(book.add(kAgent, sample(1, 200, 95, PingStat{20, 5, 1})),
              (Alerts{TelemetryAlert::diskLow, TelemetryAlert::ramHigh}));
    EXPECT_EQ(book.alertsOf(kAgent),
              (Alerts{TelemetryAlert::diskLow, TelemetryAlert::ramHigh, TelemetryAlert::netLoss}));
    EXPECT_EQ(telemetryAlertLabel(TelemetryAlert::diskLow), QStringLiteral("فضای دیسک کم است"));
    EXPECT_EQ(telemetryAlertLabel(TelemetryAlert::ramHigh), QStringLiteral("رم تقریباً پر است"));
    EXPECT_EQ(telemetryAlertLabel(TelemetryAlert::netLoss), QStringLiteral("افت بسته به روتر"));
}

TEST(TelemetryBook, LossPercent)
{
    QList<AgentTelemetry> samples;
    for (int lost : {4, 1, 0, 2}) {
        AgentTelemetry t = sample();
        t.net = PingStat{4, lost, std::nullopt};
        samples.append(t);
    }
    samples.append(sample()); // no figure
    auto pickNet = [](const AgentTelemetry &t) { return t.net; };
    EXPECT_EQ(lossPercent(samples, pickNet, 1, 5), 7 * 100.0 / 16);
    // The window counts samples without a figure: the newest two are 2 of 4 lost and an empty one,
    // hence 50 %.
    EXPECT_EQ(lossPercent(samples, pickNet, 1, 2), 50.0);
    // The newest three hold 8 pings, fewer than the 12 asked for.
    EXPECT_EQ(lossPercent(samples, pickNet, 12, 3), std::nullopt);
    EXPECT_EQ(lossPercent(samples, pickNet, 1, 1), std::nullopt);
    EXPECT_EQ(lossPercent({}, pickNet, 0, 5), std::nullopt);
}
