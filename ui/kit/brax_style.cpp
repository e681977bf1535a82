/*
 * Gives menus, tooltips and combo box drop-downs the look of the launcher palette and leaves other
 * elements to the base style. Drawing asks for the palette each time, but the colours of tooltips
 * and drop-downs are also written into a QPalette and stay until applyTooltips() or polish() runs
 * again. Menu items are measured in sizeFromContents() and painted in drawControl() with the same
 * text style and insets, so the two must change together. The window masks from styleHint() use
 * the same radii as the painted panels.
 */
#include "ui/kit/brax_style.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"

#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>
#include <QToolTip>

#include <cmath>

namespace {

// A QRegion is built from whole-pixel points, so the curve is rounded to a polygon here and its
// edge is stepped, not smoothed.
QRegion roundedRegion(const QRect &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

QFont menuFont()
{
    return appTextStyle(BraxStyle::menuTextSize).withWeight(600).font();
}

} // namespace

BraxStyle::BraxStyle(PaletteSource palette) : m_palette(std::move(palette)) {}

// Falls back to the dark theme when no source was given or the source answers null, so the drawing
// code can use the result without a check.
PalettePtr BraxStyle::palette() const
{
    PalettePtr p = m_palette ? m_palette() : nullptr;
    return p ? p : LauncherPalette::forTheme(ThemeId::braxDark);
}

// Outside dark themes the tooltip is inverted: the palette's text colour becomes the box, and
// tooltipText() answers white to go on it.
QColor BraxStyle::tooltipBox(const LauncherPalette &palette)
{
    return palette.isDark ? QColor(27, 36, 51) : palette.text;
}

QColor BraxStyle::tooltipText(const LauncherPalette &palette)
{
    return palette.isDark ? palette.text : QColor(255, 255, 255);
}

void BraxStyle::applyTooltips(const LauncherPalette &palette)
{
    QPalette tips = QToolTip::palette();
    // Both pairs of roles get the same colours, so it does not matter which pair a widget reads,
    // and setting all three groups keeps them the same when the window loses focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        tips.setColor(g, QPalette::ToolTipBase, tooltipBox(palette));
        tips.setColor(g, QPalette::ToolTipText, tooltipText(palette));
        tips.setColor(g, QPalette::Window, tooltipBox(palette));
        tips.setColor(g, QPalette::WindowText, tooltipText(palette));
    }
    QToolTip::setPalette(tips);
    QToolTip::setFont(appTextStyle(12).withWeight(600).font());
}

void BraxStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // The combo box container is a private Qt class that cannot be named in a cast, so the other
    // branch recognises it by its class name.
    if (qobject_cast<QMenu *>(widget)) {
        widget->setFont(menuFont());
        // The menu stays an opaque window; its round corners are cut by the SH_Menu_Mask region
        // instead of by transparency.
        widget->setAttribute(Qt::WA_TranslucentBackground, false);
    } else if (widget->inherits("QComboBoxPrivateContainer")) {
        // The drop-down list of a combo box: the opaque panel colour.
        QPalette pal = widget->palette();
        const QColor panel = palette()->opaquePanel();
        pal.setColor(QPalette::Window, panel);
        pal.setColor(QPalette::Base, panel);
        widget->setPalette(pal);
    }
}

void BraxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    switch (element) {
    case PE_PanelTipLabel: {
        const PalettePtr pal = palette();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tooltipBox(*pal));
        painter->drawRoundedRect(QRectF(option->rect), tooltipRadius, tooltipRadius);
        painter->restore();
        return;
    }
    case PE_PanelMenu: {
        const PalettePtr pal = palette();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(pal->border, 1));
        painter->setBrush(pal->opaquePanel());
        // Inset by half the pen width so that the 1 px border lies within the rectangle; the
        // radius shrinks by the same amount to keep the corner concentric.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), menuRadius - 0.5,
                                 menuRadius - 0.5);
        painter->restore();
        return;
    }
    case PE_FrameMenu:
        // The border is part of the panel.
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void BraxStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    if (element != CE_MenuItem) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const PalettePtr pal = palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF r(item->rect);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // Puts the 1 px line on exactly one row of pixels: a separator at top 40 and 9 px high has
        // its centre at 44.5, floored to 44, so y is 44.5 and row 44 is filled.
        const qreal y = std::floor(r.center().y()) + 0.5;
        painter->setPen(QPen(pal->border, 1));
        painter->drawLine(QPointF(r.left() + 10, y), QPointF(r.right() - 10, y));
        painter->restore();
        return;
    }
    const bool enabled = item->state & State_Enabled;
    // A disabled item gets no highlight, even while the keyboard or mouse has selected it.
    const bool selected = enabled && (item->state & State_Selected);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(pal->panelStrong);
        painter->drawRoundedRect(r.adjusted(2, 1, -2, -1), 10, 10);
    }
    KitText::Options options;
    options.align = Qt::AlignLeading | Qt::AlignVCenter;
    options.direction = item->direction;
    QString text = item->text;
    // Menu text carries its shortcut after a tab and marks its mnemonic with "&"; both are
    // dropped, so "&Open\tCtrl+O" is painted as "Open".
    text = text.left(text.indexOf(QLatin1Char('\t')) < 0 ? text.size() : text.indexOf(QLatin1Char('\t')));
    text.remove(QLatin1Char('&'));
    KitText::paint(*painter, r.adjusted(14, 0, -14, 0), text,
                   appTextStyle(menuTextSize).withWeight(600).withHeight(1.3),
                   enabled ? pal->text : pal->textMuted, options);
    painter->restore();
}

int BraxStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    // Leaves room for the 1 px border that PE_PanelMenu paints as part of the panel.
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 6;
    case PM_ToolTipLabelFrameWidth:
        return 6;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int BraxStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ToolTip_Mask:
    case SH_Menu_Mask:
        // The region can only be handed back through a mask object, and its shape comes from the
        // option's rectangle. If either is absent, 0 tells Qt that there is no mask.
        if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData); mask && option) {
            mask->region = roundedRegion(option->rect, hint == SH_Menu_Mask ? menuRadius : tooltipRadius);
            return 1;
        }
        return 0;
    // A menu too tall for the screen scrolls instead of breaking into columns.
    case SH_Menu_Scrollable:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QSize BraxStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const
{
    if (type == CT_MenuItem) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // The odd height lets the line sit in the middle, with 4 px above and 4 px below it.
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                return QSize(size.width(), 9);
            QString text = item->text;
            text.remove(QLatin1Char('&'));
            const qreal w = KitText::measure(text, appTextStyle(menuTextSize).withWeight(600).withHeight(1.3)).width();
            // 28 is the two 14 px text insets of drawControl(), and 24 is extra room. A text 80.2
            // px wide is rounded up to 81, which gives 133; rounding down could leave the text
            // short of space.
            return QSize(int(std::ceil(w)) + 28 + 24, menuItemHeight);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}
