#pragma once

#include "core/launcher_palette.h"

#include <QProxyStyle>

#include <functional>

// The application's theme for what Qt itself draws: tooltips (a rounded box,
// 12 px at weight 600; dark themes an opaque slate box with the text colour,
// light themes a box in the text colour with white text), pop-up and
// drop-down menus (the opaque panel colour, rounded 16 with a 1 px border,
// items at 13.5 px weight 600). Colours come from the palette on screen, read
// when painted.
class BraxStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using PaletteSource = std::function<PalettePtr()>;

    static constexpr qreal tooltipRadius = 10;
    static constexpr qreal menuRadius = 16;
    static constexpr qreal menuTextSize = 13.5;
    static constexpr int menuItemHeight = 36;

    explicit BraxStyle(PaletteSource palette);
    // Where the palette on screen is read from now (a new main window).
    void setPaletteSource(PaletteSource palette) { m_palette = std::move(palette); }

    // Tooltip texts and colours follow a new palette.
    static void applyTooltips(const LauncherPalette &palette);
    static QColor tooltipBox(const LauncherPalette &palette);
    static QColor tooltipText(const LauncherPalette &palette);

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;

private:
    PalettePtr palette() const;

    PaletteSource m_palette;
};
