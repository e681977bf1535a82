#pragma once

#include "core/launcher_palette.h"

#include <QWidget>

class QPainter;

// A floating panel of the floor view (toolbars, catalogue, inspector, hint):
// filled with the selected fill, outlined in the accent at 60 %, rounded. Its
// soft accent glow and drop shadow lie outside it on the hall, painted by the
// canvas under it (paintShadow). Presses and wheel turns on the panel stay
// with it.
class IsoPanel : public QWidget
{
    Q_OBJECT

public:
    explicit IsoPanel(QWidget *parent = nullptr, qreal radius = 18);

    qreal radius() const { return m_radius; }
    // The glow and the shadow outside the panel, in its parent's coordinates.
    void paintShadow(QPainter &p, const LauncherPalette &palette) const;

    // The accent at 60 %: the panels' outline.
    static QColor accentBorder(const LauncherPalette &palette);
    // The resting fill of tiles, chips and the label field: the selected fill
    // a little toward the text colour.
    static QColor tileFill(const LauncherPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    qreal m_radius;
};
