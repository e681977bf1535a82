#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

class LauncherPalette;
class QPainter;

// How a framed panel of the TV board looks: black at fill opacity slightly
// tinted toward glow, a thin border and a soft outer glow in glow (accent
// unless given), corners rounded by radius × s.
struct TvPanelLook
{
    qreal fill = 0.34;
    std::optional<QColor> glow;
    qreal radius = 24;
};

// How far the glow reaches outside the panel at size factor s; a panel
// drawn into a widget is inset by this much so its glow is not cut.
qreal tvPanelGlowMargin(qreal s);

// Paints the panel into rect (the glow falls outside it, within
// tvPanelGlowMargin; painted from cached blurred templates).
void tvPanel(QPainter &p, const QRectF &rect, const LauncherPalette &palette, qreal s, const TvPanelLook &look = {});
