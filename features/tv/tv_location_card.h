#pragma once

#include "core/brax_models.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class TvTime;

// The board's card of where the gamenet is: a drawn city map with a route
// to a bouncing pin, "ما اینجاییم", the gamenet's name and its city and
// address, in a TV panel. Fills the box it is given (the panel is inset by
// the glow margin); repaints as the board's time advances.
class TvLocationCard : public QWidget
{
    Q_OBJECT

public:
    TvLocationCard(std::optional<GamenetPlace> place, const QString &name, const QString &gamenetId, TvTime *time,
                   qreal s, QWidget *parent = nullptr);

    // round(lat × 1000) × 7919 + round(lon × 1000) with a place, else a
    // stable hash of the gamenet id.
    static std::int64_t seedOf(const std::optional<GamenetPlace> &place, const QString &gamenetId);
    // The place's city and address that are not empty, joined by " · ".
    static QString sublineOf(const std::optional<GamenetPlace> &place);

    std::int64_t seed() const { return m_seed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::int64_t m_seed;
    QString m_name;
    QString m_subline;
    TvTime *m_time;
    qreal m_s;
};
