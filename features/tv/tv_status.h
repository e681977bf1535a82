#pragma once

#include <QColor>
#include <QString>

#include <array>

class LauncherPalette;
class QDateTime;
struct Device;
struct SessionRow;

// What a customer needs to know about one device; the order picks the colour.
enum class TvStatus { free, playing, endingSoon, paused, offline };

inline constexpr std::array<TvStatus, 5> kTvStatuses = {TvStatus::free, TvStatus::playing, TvStatus::endingSoon,
                                                        TvStatus::paused, TvStatus::offline};

// The Persian label shown on the board.
QString tvStatusLabel(TvStatus status);
// "TvStatus." followed by the member's name.
QString tvStatusName(TvStatus status);
// success, accent, warning, warning, textMuted.
QColor tvStatusColor(TvStatus status, const LauncherPalette &palette);

// The status of a device with its open session (or none) at now: under
// maintenance offline; no session free; paused; a limit with 1..600 s left
// ending soon; anything else playing.
TvStatus tvStatusOf(const Device &device, const SessionRow *session, const QDateTime &now);
