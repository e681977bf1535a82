#pragma once

#include "features/dashboard/stat_row.h"
#include "tavrin_lan/steam_status.h"

#include <QWidget>

// The Steam part of a PC's health: one chip that says whether every game is
// up to date or how many wait for or run an update, then a line per listed
// update (name, progress bar, percent or state, size) and how many more
// there are. Painted; names are plain text cut with an ellipsis.
class SteamBlock : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal nameMaxWidth = 190;
    static constexpr qreal barWidth = 120;
    static constexpr qreal barHeight = 6;

    // One listed update as shown.
    struct Line
    {
        QString name;
        qreal bar = 0; // 0..1
        ColorRef::Role barColor = &LauncherPalette::warning;
        QString state;
        ColorRef::Role stateColor = &LauncherPalette::warning;
        QString size; // empty without a byte figure
    };

    explicit SteamBlock(const SteamStatus &status, QWidget *parent = nullptr);

    void setStatus(const SteamStatus &status);
    const SteamStatus &status() const { return m_status; }

    Stat header() const;
    QList<Line> lines() const;
    // «و ۲ بازی دیگر», or empty when every pending update is listed.
    QString moreText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal lineHeight(const Line &line, qreal width) const;
    qreal nameWidth(qreal width) const;

    SteamStatus m_status;
};
