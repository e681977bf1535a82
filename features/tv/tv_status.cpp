/*
 * Derives the status of a device from its maintenance flag and session, and turns a status into a
 * label, a name and a palette colour. The switches have no default branch, so the return after
 * each one serves only values outside the enum.
 */
#include "features/tv/tv_status.h"

#include "core/launcher_palette.h"
#include "core/models.h"

QString tvStatusLabel(TvStatus status)
{
    switch (status) {
    case TvStatus::free:
        return QStringLiteral("آزاد");
    case TvStatus::playing:
        return QStringLiteral("در حال بازی");
    case TvStatus::endingSoon:
        return QStringLiteral("بهزودی آزاد میشود");
    case TvStatus::paused:
        return QStringLiteral("استراحت");
    case TvStatus::offline:
        return QStringLiteral("خارج از سرویس");
    }
    return QString();
}

QString tvStatusName(TvStatus status)
{
    switch (status) {
    case TvStatus::free:
        return QStringLiteral("TvStatus.free");
    case TvStatus::playing:
        return QStringLiteral("TvStatus.playing");
    case TvStatus::endingSoon:
        return QStringLiteral("TvStatus.endingSoon");
    case TvStatus::paused:
        return QStringLiteral("TvStatus.paused");
    case TvStatus::offline:
        return QStringLiteral("TvStatus.offline");
    }
    return QString();
}

QColor tvStatusColor(TvStatus status, const LauncherPalette &palette)
{
    switch (status) {
    case TvStatus::free:
        return palette.success;
    case TvStatus::playing:
        return palette.accent;
    // Ending soon and paused share one colour, so only the label tells them apart.
    case TvStatus::endingSoon:
    case TvStatus::paused:
        return palette.warning;
    case TvStatus::offline:
        return palette.textMuted;
    }
    return palette.textMuted;
}

// The order of the tests is the priority: maintenance hides an open session, and a paused session
// stays paused even with 300 seconds left.
TvStatus tvStatusOf(const Device &device, const SessionRow *session, const QDateTime &now)
{
    if (device.maintenance)
        return TvStatus::offline;
    if (!session)
        return TvStatus::free;
    if (session->status == SessionStatus::paused)
        return TvStatus::paused;
    // With 600 seconds left the device is ending soon, with 601 it is playing. At 0 or below, or
    // when there is no remaining time to report, it also counts as playing.
    if (const std::optional<qint64> left = session->remainingSeconds(now); left && *left >= 1 && *left <= 600)
        return TvStatus::endingSoon;
    return TvStatus::playing;
}
