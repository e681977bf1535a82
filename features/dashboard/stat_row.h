#pragma once

#include "core/launcher_palette.h"
#include "ui/kit/color_ref.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPainter;

// One figure of a PC's health: icon, label, value and colour (a palette
// role, so it follows the theme), with an optional tooltip.
struct Stat
{
    QString icon;
    QString label;
    QString value;
    ColorRef::Role color = &LauncherPalette::textMuted;
    QString tooltip;

    bool operator==(const Stat &) const = default;
};

// A wrapping row of figure chips, then danger pills, then a sparkline of CPU
// and memory, all painted (a strip per PC on a page of hundreds costs one
// widget). Each chip is rounded, tinted with its colour and holds the icon,
// the label in muted text and the value in bold (two lines at most, 240 px
// wide at most). Texts are plain, never rich. Tooltips come from the chip or
// the sparkline under the pointer.
class StatRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal sparkWidth = 120;
    static constexpr qreal sparkHeight = 30;
    static constexpr qreal valueMaxWidth = 240;

    explicit StatRow(QWidget *parent = nullptr);

    void setStats(const QList<Stat> &stats);
    void setPills(const QStringList &pills);
    // The sparkline's series (none: no sparkline) and its tooltip.
    void setSpark(std::optional<std::pair<QList<std::optional<int>>, QList<std::optional<int>>>> series,
                  const QString &tooltip = QString());

    const QList<Stat> &stats() const { return m_stats; }
    const QStringList &pills() const { return m_pills; }
    bool hasSpark() const { return m_spark.has_value(); }
    // Where item i lies at the present width: the chips, then the pills,
    // then the sparkline.
    QRectF itemRect(int i) const;

    // A chip's size and look, for other painted blocks.
    static QSizeF measureStat(const Stat &stat);
    static void paintStat(QPainter &p, const QRectF &rect, const Stat &stat, const LauncherPalette &palette,
                          Qt::LayoutDirection direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The items' rectangles when laid out in width, and the height they take.
    QList<QRectF> place(qreal width, qreal *height) const;
    QList<QSizeF> itemSizes() const;
    void changed();

    QList<Stat> m_stats;
    QStringList m_pills;
    std::optional<std::pair<QList<std::optional<int>>, QList<std::optional<int>>>> m_spark;
    QString m_sparkTip;
    // The sizes of the items, measured once per content.
    mutable std::optional<QList<QSizeF>> m_sizes;
};
