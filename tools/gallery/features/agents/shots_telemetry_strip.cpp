// The telemetry strip of a PC: healthy, under strain with alerts, with
// network figures and Steam updates, and narrow.
#include "tools/gallery/gallery.h"

#include "features/dashboard/telemetry_strip.h"
#include "ui/glass/glass_panel.h"

#include <QVBoxLayout>

#include <cmath>

namespace {

// Draws the telemetry strip from computed samples, without an app or a store. history makes sixty
// samples for a Look, build puts a strip with them in a glass panel on the test backdrop, and shot
// wraps that with a side margin that sets the strip's width. The alerts are listed by hand in
// build, not derived from the samples, so a change to the strained figures must be matched there.
enum class Look { healthy, strained, steam };

QList<AgentTelemetry> history(Look look)
{
    QList<AgentTelemetry> out;
    for (int i = 0; i < 60; ++i) {
        AgentTelemetry t;
        // Samples stand 30 seconds apart counted from zero, not from the clock, so the picture is
        // the same on each run.
        t.time = qint64(i) * 30000;
        const bool hot = look == Look::strained;
        // Samples 5, 22, 39 and 56 have no reading, which puts gaps in the graph.
        t.cpu = (i % 17 == 5) ? std::nullopt : std::optional<int>(std::min(100, int(35 + 25 * std::sin(i / 5.0) + (hot ? 40 : 0))));
        t.ram = hot ? 93 : 48 + i % 7;
        t.ramMb = 16384;
        t.diskTotal = 476;
        t.diskFree = hot ? 7.6 : 211.4;
        t.up = 93784 + i * 30;
        t.app = look == Look::healthy ? std::nullopt : std::optional<QString>(QStringLiteral("cs2.exe"));
        t.rx = hot ? 9000 : 3400000;
        t.tx = 420000;
        t.braxMs = hot ? 180 : 3;
        // Under strain the gateway loses 3 of 10 pings on each third sample and 1 on the others.
        t.gw = PingStat{10, hot ? (i % 3 == 0 ? 3 : 1) : 0, hot ? 24 : 2};
        // With all ten pings lost there is no time to report, hence the empty value.
        t.net = PingStat{10, hot ? 10 : 0, hot ? std::nullopt : std::optional<int>(48)};
        if (look == Look::steam) {
            SteamStatus s;
            s.updates = 5;
            s.list = {SteamUpdate{QStringLiteral("Counter-Strike 2"), SteamState::updating, 64, 3221225472},
                      SteamUpdate{QStringLiteral("Dota 2"), SteamState::paused, 20, 734003200},
                      SteamUpdate{QStringLiteral("A Game With A Rather Long Name: The Definitive Edition"),
                                  SteamState::queued, 40, 0}};
            t.steam = s;
        }
        out << t;
    }
    return out;
}

void build(QWidget *host, Look look, int margin)
{
    gallery::testBackdrop(host);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(margin, 40, margin, 40);
    auto *panel = new GlassPanel;
    panel->setPadding(QMargins(8, 8, 8, 8));
    QList<TelemetryAlert> alerts;
    if (look == Look::strained)
        alerts = {TelemetryAlert::diskLow, TelemetryAlert::ramHigh, TelemetryAlert::netLoss};
    panel->contentLayout()->addWidget(new TelemetryStrip(history(look), alerts, QMargins(12, 10, 12, 10)));
    column->addWidget(panel);
    column->addStretch(1);
}

gallery::Shot shot(const char *name, Look look, int margin = 120)
{
    return {QString::fromLatin1(name), QSize(1280, 800), [look, margin](QWidget *host) { build(host, look, margin); }};
}

const gallery::Register shots{
    shot("telemetry-strip-healthy", Look::healthy),
    shot("telemetry-strip-strained", Look::strained),
    shot("telemetry-strip-steam", Look::steam),
    shot("telemetry-strip-narrow", Look::steam, 420),
};

} // namespace
