#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

// The built-in themes, in this order.
enum class ThemeId { braxDark, braxLight };

// The stored name of a theme ("braxDark", "braxLight").
QString themeIdName(ThemeId id);
// The theme whose name is exactly the text, or nothing.
std::optional<ThemeId> themeIdFromName(const QString &text);

class LauncherPalette;
// Palettes are shared immutable objects; two palettes are the same palette only
// when they are the same object, so compare the pointers.
using PalettePtr = std::shared_ptr<const LauncherPalette>;

// One theme: its name, brightness and fifteen colours.
class LauncherPalette
{
public:
    ThemeId id = ThemeId::braxDark;
    QString label;
    QString subtitle;
    bool isDark = true;
    QColor background;
    QColor surface;
    QColor panel;
    QColor panelStrong;
    QColor border;
    QColor text;
    QColor textMuted;
    QColor accent;
    QColor accentDeep;
    QColor onAccent;
    QColor glow;
    QColor accentCyan;
    QColor danger;
    QColor success;
    QColor warning;

    // A palette made by lerp remembers the two palettes it lies between and
    // where (the colours are those of the blend at blendT). Pictures whose
    // colours mix linearly can be blended from pictures of the two instead
    // of being made again for every step.
    std::weak_ptr<const LauncherPalette> blendFrom;
    std::weak_ptr<const LauncherPalette> blendTo;
    double blendT = 0;

    // The built-in palettes in theme order.
    static const std::vector<PalettePtr> &builtIns();
    // The first built-in palette of the theme.
    static PalettePtr forTheme(ThemeId id);
    // A new palette between from (t = 0) and to (t = 1).
    static PalettePtr lerp(const PalettePtr &from, const PalettePtr &to, double t);

    // The palette itself, or for the end of a blend (t 0 or 1) the palette it
    // ended on (the same colours), so that pictures kept per palette are found
    // again.
    static PalettePtr settled(const PalettePtr &palette);
    // The two ends of the blend a palette is a step of (strictly inside, both
    // ends alive), each settled; nothing otherwise. Pictures whose colours mix
    // linearly are the mix of the ends' pictures at t.
    struct BlendEnds
    {
        PalettePtr from;
        PalettePtr to;
        double t = 0;
    };
    static std::optional<BlendEnds> blendEnds(const PalettePtr &palette);

    // accent at the centre of the right edge to accentDeep at the centre of the left edge.
    QLinearGradient accentGradient(const QRectF &rect) const;
    // Opaque fill of selected chips and tiles.
    QColor selectedFill() const;
    // panelStrong over surface.
    QColor opaquePanel() const;
};

// Colour helpers shared by the kit.
namespace PaletteColor {
// The colour with its opacity replaced (0..1), as an 8-bit alpha.
QColor withOpacity(const QColor &c, double opacity);
// The colour with its own opacity multiplied by factor.
QColor scaleOpacity(const QColor &c, double factor);
// fg composited source-over onto bg.
QColor alphaBlend(const QColor &fg, const QColor &bg);
// Channel by channel (alpha, red, green, blue), linear in t.
QColor lerp(const QColor &a, const QColor &b, double t);
} // namespace PaletteColor
