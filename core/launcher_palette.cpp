/*
 * Builds the two built-in palettes, blends palettes and does the 8-bit colour arithmetic behind
 * both. The built-ins are created once and shared, while each blend is a new palette holding weak
 * links to its two sources and its position between them. Settling a palette and asking for its
 * blend ends follow those links back. The links keep no source alive, so both have to cope with an
 * expired one.
 */
#include "core/launcher_palette.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

QString themeIdName(ThemeId id)
{
    switch (id) {
    case ThemeId::braxDark:
        return QStringLiteral("braxDark");
    case ThemeId::braxLight:
        return QStringLiteral("braxLight");
    }
    // Reached only by a value outside the enum, which then counts as dark.
    return QStringLiteral("braxDark");
}

std::optional<ThemeId> themeIdFromName(const QString &text)
{
    // Searching through themeIdName keeps both directions in agreement; the comparison is
    // case-sensitive.
    for (ThemeId id : {ThemeId::braxDark, ThemeId::braxLight}) {
        if (themeIdName(id) == text)
            return id;
    }
    return std::nullopt;
}

namespace {

QColor argb(quint32 value)
{
    // fromRgba keeps the top byte as alpha, where the plain QRgb constructor would make the colour
    // opaque: 0x12FFFFFF is white at alpha 18 of 255.
    return QColor::fromRgba(value);
}

PalettePtr makeDark()
{
    auto p = std::make_shared<LauncherPalette>();
    p->id = ThemeId::braxDark;
    p->label = QStringLiteral("تیره");
    // The last word carries a zero-width non-joiner: "پیش‌فرض".
    p->subtitle = QStringLiteral("بنفش گیمری، پیش\u200Cفرض");
    p->isDark = true;
    p->background = argb(0xFF09050F);
    p->surface = argb(0xFF140A24);
    p->panel = argb(0x12FFFFFF);
    p->panelStrong = argb(0x26FFFFFF);
    p->border = argb(0x2AC9A4FF);
    p->text = argb(0xFFF5F0FF);
    p->textMuted = argb(0xFFA99BC4);
    p->accent = argb(0xFFB36BFF);
    p->accentDeep = argb(0xFF7C3AED);
    p->onAccent = argb(0xFFFFFFFF);
    p->glow = argb(0xFF7C3AED);
    p->accentCyan = argb(0xFF22D3EE);
    p->danger = argb(0xFFFF6B80);
    p->success = argb(0xFF34D399);
    p->warning = argb(0xFFFFC857);
    return p;
}

PalettePtr makeLight()
{
    auto p = std::make_shared<LauncherPalette>();
    p->id = ThemeId::braxLight;
    p->label = QStringLiteral("روشن");
    p->subtitle = QStringLiteral("سفید و بنفش");
    p->isDark = false;
    p->background = argb(0xFFF6F2FF);
    p->surface = argb(0xFFFFFFFF);
    p->panel = argb(0xB3FFFFFF);
    p->panelStrong = argb(0xFFFFFFFF);
    p->border = argb(0x337C3AED);
    p->text = argb(0xFF1B1030);
    p->textMuted = argb(0xFF6A5A8A);
    p->accent = argb(0xFF7C3AED);
    p->accentDeep = argb(0xFFA855F7);
    p->onAccent = argb(0xFFFFFFFF);
    p->glow = argb(0xFFC4A5FF);
    p->accentCyan = argb(0xFF8BE3F5);
    p->danger = argb(0xFFDC2646);
    p->success = argb(0xFF0F9F6E);
    p->warning = argb(0xFFB7791F);
    return p;
}

int lerpChannel(int a, int b, double t)
{
    // Rounds to the nearest integer and clamps, so a t outside 0..1 still gives a valid channel.
    // From 10 to 20 at t = 0.25 the value 12.5 becomes 13.
    return std::clamp(int(std::lround(a + (b - a) * t)), 0, 255);
}

} // namespace

const std::vector<PalettePtr> &LauncherPalette::builtIns()
{
    // Built on the first call and kept, so each call hands out the same objects and comparing
    // palettes by pointer works.
    static const std::vector<PalettePtr> all{makeDark(), makeLight()};
    return all;
}

PalettePtr LauncherPalette::forTheme(ThemeId id)
{
    for (const PalettePtr &p : builtIns()) {
        if (p->id == id)
            return p;
    }
    return builtIns().front();
}

PalettePtr LauncherPalette::settled(const PalettePtr &palette)
{
    PalettePtr p = palette;
    // Follows finished blends until a palette has no live link on that side. A dark-to-light blend
    // at t = 1 leads to the light palette, whose own blendT is 0 with an empty link, so the walk
    // stops there. A null palette comes back as null.
    while (p && (p->blendT <= 0 || p->blendT >= 1)) {
        PalettePtr end = (p->blendT <= 0 ? p->blendFrom : p->blendTo).lock();
        if (!end)
            break;
        p = std::move(end);
    }
    return p;
}

std::optional<LauncherPalette::BlendEnds> LauncherPalette::blendEnds(const PalettePtr &palette)
{
    // A built-in palette has blendT 0 and so gives nothing here.
    if (!palette || palette->blendT <= 0 || palette->blendT >= 1)
        return std::nullopt;
    PalettePtr from = palette->blendFrom.lock();
    PalettePtr to = palette->blendTo.lock();
    if (!from || !to)
        return std::nullopt;
    // A source may itself be a finished blend, so it is replaced by the palette it ended on; a
    // source still in mid-blend stays as it is.
    return BlendEnds{settled(from), settled(to), palette->blendT};
}

PalettePtr LauncherPalette::lerp(const PalettePtr &from, const PalettePtr &to, double t)
{
    auto p = std::make_shared<LauncherPalette>();
    // Text and brightness cannot be mixed, so they switch at the halfway point, with t = 0.5
    // already taking those of the target. Both palettes must be non-null.
    const LauncherPalette &names = t >= 0.5 ? *to : *from;
    p->id = names.id;
    p->label = names.label;
    p->subtitle = names.subtitle;
    p->isDark = names.isDark;
    using PaletteColor::lerp;
    // The using declaration above is needed: without it, lerp would name this class's own
    // function, which takes palettes and not colours.
    p->background = lerp(from->background, to->background, t);
    p->surface = lerp(from->surface, to->surface, t);
    p->panel = lerp(from->panel, to->panel, t);
    p->panelStrong = lerp(from->panelStrong, to->panelStrong, t);
    p->border = lerp(from->border, to->border, t);
    p->text = lerp(from->text, to->text, t);
    p->textMuted = lerp(from->textMuted, to->textMuted, t);
    p->accent = lerp(from->accent, to->accent, t);
    p->accentDeep = lerp(from->accentDeep, to->accentDeep, t);
    p->onAccent = lerp(from->onAccent, to->onAccent, t);
    p->glow = lerp(from->glow, to->glow, t);
    p->accentCyan = lerp(from->accentCyan, to->accentCyan, t);
    p->danger = lerp(from->danger, to->danger, t);
    p->success = lerp(from->success, to->success, t);
    p->warning = lerp(from->warning, to->warning, t);
    p->blendFrom = from;
    p->blendTo = to;
    p->blendT = t;
    return p;
}

QLinearGradient LauncherPalette::accentGradient(const QRectF &rect) const
{
    // The points are in the coordinates of rect, so a gradient suits only the rectangle it was
    // made for.
    QLinearGradient g(QPointF(rect.right(), rect.center().y()), QPointF(rect.left(), rect.center().y()));
    g.setColorAt(0, accent);
    g.setColorAt(1, accentDeep);
    return g;
}

QColor LauncherPalette::selectedFill() const
{
    // On dark themes the surface is first lifted 12% towards white. For the built-in dark palette,
    // red goes from 20 to 48, and accent red 179 at alpha 56 over it gives 76.
    const QColor base = isDark ? PaletteColor::lerp(surface, QColor(255, 255, 255), 0.12) : QColor(255, 255, 255);
    return PaletteColor::alphaBlend(PaletteColor::withOpacity(accent, isDark ? 0.22 : 0.12), base);
}

QColor LauncherPalette::opaquePanel() const
{
    return PaletteColor::alphaBlend(panelStrong, surface);
}

namespace PaletteColor {

QColor withOpacity(const QColor &c, double opacity)
{
    QColor out = c;
    out.setAlpha(std::clamp(int(std::lround(255.0 * opacity)), 0, 255));
    return out;
}

QColor scaleOpacity(const QColor &c, double factor)
{
    QColor out = c;
    // Multiplies the alpha already there, so 38 at factor 0.5 becomes 19, whereas withOpacity
    // ignores the old alpha.
    out.setAlpha(std::clamp(int(std::lround(c.alpha() * factor)), 0, 255));
    return out;
}

QColor alphaBlend(const QColor &fg, const QColor &bg)
{
    const int a = fg.alpha();
    if (a == 0)
        return bg;
    const int inv = 255 - a;
    const int ba = bg.alpha();
    // With an opaque background the result is opaque too and the weights add up to 255, so no
    // division by a combined alpha is needed.
    if (ba == 255) {
        return QColor((a * fg.red() + inv * bg.red()) / 255, (a * fg.green() + inv * bg.green()) / 255,
                      (a * fg.blue() + inv * bg.blue()) / 255, 255);
    }
    // The background counts only as far as the foreground lets it through. Two colours at alpha
    // 128 give b = 128 * 127 / 255 = 63 and a result alpha of 191, by which the weighted channels
    // are then divided.
    const int b = ba * inv / 255;
    const int outA = a + b;
    if (outA == 0)
        return QColor(0, 0, 0, 0);
    return QColor((fg.red() * a + bg.red() * b) / outA, (fg.green() * a + bg.green() * b) / outA,
                  (fg.blue() * a + bg.blue() * b) / outA, outA);
}

QColor lerp(const QColor &a, const QColor &b, double t)
{
    // Channels are mixed as they stand, not weighted by alpha, so a transparent end still pulls
    // the colour towards its own red, green and blue.
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

} // namespace PaletteColor
