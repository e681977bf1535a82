/*
 * Keeps a rolling window of health samples per agent and turns each new sample into alert states.
 * add stores the sample, moves the alert bits between raise and clear limits that lie apart, and
 * returns just the alerts whose bit was off before, so a lasting problem is reported once. history
 * and alertsOf read the same entries without creating one, and forget drops samples, bits and RAM
 * streak together.
 */
#include "core/telemetry_book.h"

namespace {

unsigned bit(TelemetryAlert a)
{
    return 1u << unsigned(a);
}

} // namespace

QString telemetryAlertLabel(TelemetryAlert alert)
{
    switch (alert) {
    case TelemetryAlert::diskLow: return QStringLiteral("فضای دیسک کم است");
    case TelemetryAlert::ramHigh: return QStringLiteral("رم تقریباً پر است");
    case TelemetryAlert::netLoss: return QStringLiteral("افت بسته به روتر");
    }
    return QString();
}

// A sample without the picked ping still uses up one of the count places. The pings are summed
// before dividing, so 1 lost of 4 and 0 of 16 give 5 percent, not the mean of 12.5.
std::optional<double> lossPercent(
    const QList<AgentTelemetry> &samples,
    const std::function<std::optional<PingStat>(const AgentTelemetry &)> &pick, int minSent,
    int count)
{
    qint64 lost = 0;
    qint64 sent = 0;
    for (qsizetype i = samples.size() - 1, taken = 0; i >= 0 && taken < count; --i, ++taken) {
        if (const auto p = pick(samples[i])) {
            lost += p->lost;
            sent += p->sent;
        }
    }
    if (sent >= minSent && sent > 0)
        return double(lost) * 100.0 / double(sent);
    return std::nullopt;
}

QList<TelemetryAlert> TelemetryBook::add(const QString &agentId, const AgentTelemetry &sample)
{
    Entry &e = m_entries[agentId];
    e.samples.append(sample);
    if (e.samples.size() > kMaxSamples)
        e.samples.remove(0, e.samples.size() - kMaxSamples);

    QList<TelemetryAlert> raised;
    auto raise = [&](TelemetryAlert a) {
        if (!(e.alerts & bit(a)))
            raised.append(a);
        e.alerts |= bit(a);
    };
    auto clear = [&](TelemetryAlert a) { e.alerts &= ~bit(a); };

    const double freeGb = sample.diskFree;
    // A total of 0 counts as 100 percent free, which avoids the division and leaves the decision
    // to the gigabyte figure.
    const double freePct = sample.diskTotal > 0 ? freeGb * 100.0 / sample.diskTotal : 100.0;
    // Between the two pairs of limits the bit stays as it was: 11 GB free at 9 percent neither
    // raises nor clears.
    if (freeGb < 10 || freePct < 8)
        raise(TelemetryAlert::diskLow);
    else if (freeGb >= 12 && freePct >= 10)
        clear(TelemetryAlert::diskLow);

    // The third sample in a row at 92 or more raises. A value from 85 to below 92 breaks the
    // streak but leaves an active alert on.
    if (sample.ram < 92) {
        e.ramStreak = 0;
        if (sample.ram < 85)
            clear(TelemetryAlert::ramHigh);
    } else if (++e.ramStreak >= 3) {
        raise(TelemetryAlert::ramHigh);
    }

    const auto loss = lossPercent(
        e.samples, [](const AgentTelemetry &t) { return t.gw; }, 12, 5);
    // With too few pings there is no verdict, so the bit keeps its state.
    if (loss) {
        if (*loss >= 10)
            raise(TelemetryAlert::netLoss);
        else if (*loss < 3)
            clear(TelemetryAlert::netLoss);
    }
    return raised;
}

void TelemetryBook::forget(const QString &agentId)
{
    m_entries.remove(agentId);
}

QList<AgentTelemetry> TelemetryBook::history(const QString &agentId) const
{
    const auto it = m_entries.constFind(agentId);
    return it == m_entries.cend() ? QList<AgentTelemetry>() : it->samples;
}

QList<TelemetryAlert> TelemetryBook::alertsOf(const QString &agentId) const
{
    QList<TelemetryAlert> out;
    const auto it = m_entries.constFind(agentId);
    if (it == m_entries.cend())
        return out;
    for (TelemetryAlert a : {TelemetryAlert::diskLow, TelemetryAlert::ramHigh, TelemetryAlert::netLoss})
        if (it->alerts & bit(a))
            out.append(a);
    return out;
}
