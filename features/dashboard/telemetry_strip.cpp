/*
 * Turns a PC's agent samples into chips for two StatRow widgets and, when reported, a Steam block
 * below them. The constructor and setData() both store their input and hand over to apply(), the
 * one place that fills, shows or hides the widgets. The chips describe the newest sample, which is
 * the last in the list; the older ones feed the sparkline and the ping loss. The static builders
 * keep no state and work from their arguments alone.
 */
#include "features/dashboard/telemetry_strip.h"

#include "core/digits.h"
#include "features/dashboard/steam_block.h"
#include "features/dashboard/telemetry_text.h"

#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kRowGap = 8;
// Loss needs this many pings sent over this many newest samples.
constexpr int kLossMinSent = 4;
constexpr int kLossSamples = 10;

// Uses the same 0.1 megabit limit as mbitText(), so a rate that reads «ناچیز» is also muted. 12500
// bytes per second times 8 is 100000 bits, exactly 0.1 megabit, and already gets the accent
// colour.
ColorRef::Role rateColor(qint64 bytesPerSecond)
{
    return double(bytesPerSecond) * 8 / 1000000.0 >= 0.1 ? &LauncherPalette::accent : &LauncherPalette::textMuted;
}

// Two sample lists hold the same samples (the book answers copies of one
// shared list, and a sample's arrival time tells it).
bool sameSamples(const QList<AgentTelemetry> &a, const QList<AgentTelemetry> &b)
{
    // The size check comes first, so below it one empty list means both are empty, and first() and
    // last() have an element to read.
    if (a.size() != b.size())
        return false;
    // Equal data pointers mean both lists still share one buffer, which settles the question
    // without comparing a sample.
    if (a.isEmpty() || a.constData() == b.constData())
        return true;
    return a.first() == b.first() && a.last() == b.last();
}

} // namespace

TelemetryStrip::TelemetryStrip(const QList<AgentTelemetry> &history, const QList<TelemetryAlert> &alerts,
                               const QMargins &padding, QWidget *parent)
    : QWidget(parent), m_padding(padding), m_history(history), m_alerts(alerts), m_column(new QVBoxLayout(this)),
      m_stats(new StatRow(this)), m_network(new StatRow(this))
{
    setObjectName(QStringLiteral("telemetryStrip"));
    m_stats->setObjectName(QStringLiteral("telemetryStats"));
    m_network->setObjectName(QStringLiteral("telemetryNetwork"));
    m_column->setSpacing(kRowGap);
    m_column->addWidget(m_stats);
    m_column->addWidget(m_network);
    // Must come last: apply() uses the layout and both rows set up above. The Steam block is not
    // built here but on the first sample that carries Steam data.
    apply();
}

void TelemetryStrip::setData(const QList<AgentTelemetry> &history, const QList<TelemetryAlert> &alerts)
{
    // Unchanged input leaves the widgets alone. The alerts are compared too, as they can change
    // while the samples stay the same.
    if (alerts == m_alerts && sameSamples(history, m_history))
        return;
    m_history = history;
    m_alerts = alerts;
    apply();
}

SteamBlock *TelemetryStrip::steamView() const
{
    // The block is kept, hidden, once it has been built, so the pointer alone does not tell
    // whether it is in use. isHidden() looks at the block's own flag and gives the right answer
    // even while the whole strip is not on screen.
    return m_steam && !m_steam->isHidden() ? m_steam : nullptr;
}

// Both limits are inclusive and the higher one is tested first. With the defaults 75 is a warning,
// 89.9 still is, and 90 is danger.
ColorRef::Role TelemetryStrip::level(double value, double warn, double bad)
{
    if (value >= bad)
        return &LauncherPalette::danger;
    if (value >= warn)
        return &LauncherPalette::warning;
    return &LauncherPalette::success;
}

QList<Stat> TelemetryStrip::statsRow(const AgentTelemetry &last)
{
    // Converts free space to percent used, since level() treats high values as bad. 120 free of
    // 1000 gives 100 - 12 = 88, a warning between 85 and 92. A total of zero or less counts as 0
    // used, which avoids the division.
    const double used = last.diskTotal > 0 ? 100 - last.diskFree * 100 / last.diskTotal : 0;
    QList<Stat> out;
    out << Stat{QStringLiteral("memory"), QStringLiteral("پردازنده"),
                last.cpu ? faDigits(*last.cpu) + QStringLiteral("٪") : QStringLiteral("—"),
                last.cpu ? level(*last.cpu) : &LauncherPalette::textMuted, QString()};
    out << Stat{QStringLiteral("developer_board"), QStringLiteral("رم"),
                faDigits(last.ram) + QStringLiteral("٪ از ") + ramGbText(last.ramMb), level(last.ram, 80, 92),
                QString()};
    out << Stat{QStringLiteral("storage"), QStringLiteral("دیسک"),
                faDigits(qint64(std::round(last.diskFree))) + QStringLiteral(" گیگابایت آزاد"), level(used, 85, 92),
                QString()};
    out << Stat{QStringLiteral("schedule"), QStringLiteral("روشن"), uptimeText(last.up), &LauncherPalette::textMuted,
                QString()};
    // The chip for the running app is appended only when there is one, so the row has four or five
    // chips.
    if (last.app)
        out << Stat{QStringLiteral("sports_esports"), QStringLiteral("اجرا"), *last.app, &LauncherPalette::accent,
                    QString()};
    return out;
}

std::optional<Stat> TelemetryStrip::pingStat(const QString &label, const std::optional<PingStat> &stat,
                                             const QList<AgentTelemetry> &history, const PingPick &pick)
{
    if (!stat)
        return std::nullopt;
    Stat out{QStringLiteral("router"), label, QString(), &LauncherPalette::success, QString()};
    // Every ping of the last round was lost, so there is no delay to show; the chip returns early
    // in the danger colour, without loss figure or tooltip. Requiring at least one ping sent keeps
    // 0 lost of 0 from counting as dead.
    if (stat->sent >= 1 && stat->lost >= stat->sent) {
        out.value = QStringLiteral("جواب نمیدهد");
        out.color = &LauncherPalette::danger;
        return out;
    }
    const std::optional<double> loss = lossPercent(history, pick, kLossMinSent, kLossSamples);
    const int avg = stat->ms.value_or(0);
    // An unknown loss counts as 0 for the colour only; the text below leaves the loss out in that
    // case.
    const double lost = loss.value_or(0);
    // Loss outranks delay: 10 percent is danger whatever the delay, while a delay alone goes no
    // further than warning. 4 percent at 20 ms and no loss at 150 ms both give the warning colour.
    if (lost >= 10)
        out.color = &LauncherPalette::danger;
    else if (lost >= 3 || avg >= 150)
        out.color = &LauncherPalette::warning;
    out.value = faDigits(avg) + QStringLiteral(" میلیثانیه");
    if (loss) {
        // Zero is written without a decimal, below 10 one decimal is kept, and from 10 on none:
        // 3.3 stays 3.3 and 12.6 becomes 13.
        const QString percent = *loss == 0 ? QStringLiteral("۰") : decimalText(*loss, *loss >= 10 ? 0 : 1);
        out.value += QStringLiteral("، ") + percent + QStringLiteral("٪ گمشده");
    }
    out.tooltip = QStringLiteral("تأخیر میانگین دور آخر. درصد بستهٔ گمشده روی حدود ۵ دقیقهٔ اخیر حساب شده است.");
    return out;
}

QList<Stat> TelemetryStrip::networkRow(const QList<AgentTelemetry> &history)
{
    QList<Stat> out;
    if (history.isEmpty())
        return out;
    // A reference into the caller's list, valid only after the empty check above.
    const AgentTelemetry &last = history.last();
    if (last.rx)
        out << Stat{QStringLiteral("arrow_downward"), QStringLiteral("دانلود"), mbitText(*last.rx),
                    rateColor(*last.rx), QString()};
    if (last.tx)
        out << Stat{QStringLiteral("arrow_upward"), QStringLiteral("آپلود"), mbitText(*last.tx), rateColor(*last.tx),
                    QString()};
    if (last.braxMs) {
        const int ms = *last.braxMs;
        out << Stat{QStringLiteral("network_check"), QStringLiteral("پینگ تا Brax"),
                    faDigits(ms) + QStringLiteral(" میلیثانیه"),
                    ms < 40 ? &LauncherPalette::success
                            : (ms < 150 ? &LauncherPalette::warning : &LauncherPalette::danger),
                    QString()};
    }
    // pingStat() gets the newest figure directly and a picker that reads the same field from older
    // samples; the two must name the same field, or delay and loss would describe different
    // targets.
    if (auto s = pingStat(QStringLiteral("روتر"), last.gw, history, [](const AgentTelemetry &t) { return t.gw; }))
        out << *s;
    if (auto s = pingStat(QStringLiteral("اینترنت"), last.net, history, [](const AgentTelemetry &t) { return t.net; }))
        out << *s;
    return out;
}

void TelemetryStrip::apply()
{
    if (m_history.isEmpty()) {
        // The margins go to zero as well, since the padding would otherwise still take up space
        // with every row hidden.
        m_column->setContentsMargins(0, 0, 0, 0);
        m_stats->hide();
        m_network->hide();
        if (m_steam)
            m_steam->hide();
        updateGeometry();
        return;
    }
    m_column->setContentsMargins(m_padding);
    const AgentTelemetry &last = m_history.last();
    m_stats->setStats(statsRow(last));
    QStringList pills;
    for (TelemetryAlert alert : m_alerts)
        pills << telemetryAlertLabel(alert);
    m_stats->setPills(pills);
    // A sparkline needs two points. The CPU list keeps its gaps as empty values, and the memory
    // values are wrapped in optionals so that both lists have the same type and length.
    if (m_history.size() >= 2) {
        QList<std::optional<int>> cpu;
        QList<std::optional<int>> ram;
        cpu.reserve(m_history.size());
        ram.reserve(m_history.size());
        for (const AgentTelemetry &t : m_history) {
            cpu << t.cpu;
            ram << std::optional<int>(t.ram);
        }
        m_stats->setSpark(std::make_pair(cpu, ram), QStringLiteral("نیم ساعت اخیر: پردازنده (آبی) و رم (کهربایی)"));
    } else {
        // Clears the curve left from an earlier, longer history.
        m_stats->setSpark(std::nullopt);
    }
    m_stats->show();

    const QList<Stat> network = networkRow(m_history);
    m_network->setStats(network);
    m_network->setVisible(!network.isEmpty());

    if (last.steam) {
        // Built once and reused afterwards; later samples only replace its status.
        if (!m_steam) {
            m_steam = new SteamBlock(*last.steam, this);
            m_steam->setObjectName(QStringLiteral("steamBlock"));
            m_column->addWidget(m_steam);
        } else {
            m_steam->setStatus(*last.steam);
        }
        // Undoes the hide() of an earlier sample without Steam data.
        m_steam->show();
    } else if (m_steam) {
        m_steam->hide();
    }
    updateGeometry();
}
