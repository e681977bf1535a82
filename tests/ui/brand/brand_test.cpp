#include "ui/brand/art_backdrop.h"
#include "ui/brand/brand_lockup.h"
#include "ui/brand/logo_mark.h"
#include "ui/brand/neon_field.h"
#include "ui/brand/neon_painter.h"
#include "ui/glass/backdrop_blur.h"

#include "core/theme_controller.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A themed window: controller, scope and a host the element fills.
struct Themed
{
    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget host;

    explicit Themed(QSize size)
    {
        host.setLayoutDirection(Qt::RightToLeft);
        scope.attach(&host);
        host.resize(size);
    }
    void finishBlend()
    {
        scope.blendAnimation()->setCurrentTime(PaletteScope::blendMs);
        QCoreApplication::processEvents();
    }
};

void expectNear(const QColor &got, const QColor &want, int tolerance = 2)
{
    EXPECT_NEAR(got.red(), want.red(), tolerance) << qPrintable(got.name()) << " vs " << qPrintable(want.name());
    EXPECT_NEAR(got.green(), want.green(), tolerance) << qPrintable(got.name()) << " vs " << qPrintable(want.name());
    EXPECT_NEAR(got.blue(), want.blue(), tolerance) << qPrintable(got.name()) << " vs " << qPrintable(want.name());
}

QImage neonImage(const PalettePtr &pal, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    NeonPainter(pal).paint(p, size);
    return img;
}

} // namespace

TEST(NeonPainter, OrbWashAndDotsInThePaletteColours)
{
    for (ThemeId id : {ThemeId::braxDark, ThemeId::braxLight}) {
        SCOPED_TRACE(themeIdName(id).toStdString());
        const PalettePtr pal = LauncherPalette::forTheme(id);
        // Wide enough that the cyan orb stays clear of the glow orb's centre.
        const QImage img = neonImage(pal, QSize(1000, 400));
        const auto wash = [&](int y) { return PaletteColor::lerp(pal->surface, pal->background, (y + 0.5) / 400); };

        // The glow orb's centre: its colour at 34 % (dark) or 28 % (light) over the wash.
        const QColor glow = PaletteColor::withOpacity(pal->glow, pal->isDark ? 0.34 : 0.28);
        expectNear(img.pixelColor(180, 80), PaletteColor::alphaBlend(glow, wash(80)), 3);
        // Far from both orbs and between dots: the wash alone.
        expectNear(img.pixelColor(29, 389), wash(389));
        // A dot of the grid is the text colour at 5 % (dark) or 7 % (light) over what lies below.
        const QColor dotColour = PaletteColor::withOpacity(pal->text, pal->isDark ? 0.05 : 0.07);
        const QColor under = img.pixelColor(29, 374);
        const QColor dot = img.pixelColor(14 + 30 * 33, 374);
        EXPECT_NE(dot, under);
        expectNear(img.pixelColor(14, 374), PaletteColor::alphaBlend(dotColour, wash(374)), 6);
    }
}

TEST(NeonField, PaintsAgainOnlyForAnotherPaletteObject)
{
    Themed t(QSize(300, 200));
    auto *field = new NeonField(&t.host);
    field->setGeometry(t.host.rect());
    t.host.grab();
    t.host.grab();
    EXPECT_EQ(field->renderCount(), 1);

    t.controller.setTheme(ThemeId::braxLight);
    t.scope.blendAnimation()->setCurrentTime(300);
    t.host.grab();
    EXPECT_EQ(field->renderCount(), 2);
    t.finishBlend();
    const QImage img = t.host.grab().toImage();
    EXPECT_EQ(field->renderCount(), 3);
    t.host.grab();
    EXPECT_EQ(field->renderCount(), 3);
    // Light wash at the top: surface is white.
    EXPECT_GT(img.pixelColor(29, 1).lightness(), 240);
}

TEST(ArtBackdrop, ShadeAndVignetteInTheCurrentPalette)
{
    Themed t(QSize(640, 400));
    auto *art = new ArtBackdrop(0.8, &t.host);
    art->setGeometry(t.host.rect());
    QImage img = t.host.grab().toImage();
    // At d = 0.8 the bottom edge is fully shaded: the palette's background.
    const PalettePtr dark = LauncherPalette::forTheme(ThemeId::braxDark);
    expectNear(img.pixelColor(320, 399), dark->background, 1);

    t.controller.setTheme(ThemeId::braxLight);
    t.finishBlend();
    img = t.host.grab().toImage();
    const PalettePtr light = LauncherPalette::forTheme(ThemeId::braxLight);
    expectNear(img.pixelColor(320, 399), light->background, 1);
    EXPECT_EQ(art->renderCount(), 2);
}

TEST(ArtBackdrop, ShadeRisesFromTopToBottom)
{
    // Without art the layer is the field under the shade: compare with the
    // field alone at the top, middle and bottom of the centre line.
    const PalettePtr pal = LauncherPalette::forTheme(ThemeId::braxDark);
    const QSize size(400, 400);
    const double d = 0.5;
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::black);
    {
        QPainter p(&layer);
        ArtBackdrop::paintLayer(p, size, pal, d);
    }
    const QImage field = neonImage(pal, size);
    struct Case
    {
        int y;
        double opacity;
    };
    // The centre line is inside the vignette's clear part except at the very edges,
    // where it adds at most a little; the checks stay clear of that.
    for (const Case &c : {Case{100, d * 0.8 + (d - d * 0.8) * (100.5 / 200)}, Case{200, d},
                          Case{300, d + (0.22) * (100.5 / 200)}}) {
        SCOPED_TRACE(c.y);
        const QColor shade = PaletteColor::withOpacity(pal->background, c.opacity);
        expectNear(layer.pixelColor(200, c.y), PaletteColor::alphaBlend(shade, field.pixelColor(200, c.y)), 2);
    }
}

TEST(LogoMark, BrandIconClippedToARoundedSquare)
{
    QWidget host;
    auto *logo = new LogoMark(96, &host);
    host.resize(96, 96);
    EXPECT_EQ(logo->size(), QSize(96, 96));
    QImage img(96, 96, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    logo->render(&img);
    // Corners are cut away (radius 0.24 × 96 ≈ 23 px); the middle is opaque.
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(img.pixel(94, 94)), 0);
    EXPECT_EQ(qAlpha(img.pixel(48, 2)), 255);
    EXPECT_EQ(qAlpha(img.pixel(48, 48)), 255);
    EXPECT_EQ(qAlpha(img.pixel(4, 30)), 255);
}

TEST(BrandLockup, LogoAtTheStartEdgeAndTextBeside)
{
    Themed t(QSize(400, 60));
    auto *lockup = new BrandLockup(40, &t.host);
    const QSize hint = lockup->sizeHint();
    const AppTextStyle name = appTextStyle(16.8).withWeight(900).withHeight(1.15);
    const AppTextStyle tag = appTextStyle(9.6).withWeight(600).withHeight(1.3);
    const qreal column = std::max(KitText::measure(BrandLockup::productName, name).width(),
                                  KitText::measure(BrandLockup::tagline, tag).width());
    EXPECT_EQ(hint.width(), 40 + 14 + int(std::ceil(column)));
    EXPECT_EQ(hint.height(), 40);
    lockup->resize(hint);
    t.host.show();
    // Right to left: the logo at the right edge.
    auto *logo = lockup->findChild<LogoMark *>();
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->geometry(), QRect(hint.width() - 40, 0, 40, 40));
    lockup->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(logo->geometry(), QRect(0, 0, 40, 40));
}

TEST(ArtBackdrop, PictureForGlassHasANewVersionOnlyWhenItsLookChanges)
{
    Themed t(QSize(640, 400));
    auto *art = new ArtBackdrop(0.55, &t.host);
    art->setGeometry(t.host.rect());
    auto *above = new QWidget(&t.host);
    above->setGeometry(100, 100, 200, 100);
    t.host.show();
    EXPECT_EQ(BackdropBlur::sourceBehind(above), art);

    const quint64 v1 = art->backdropVersion();
    EXPECT_EQ(art->backdropVersion(), v1);
    const QImage picture = art->backdropPicture();
    ASSERT_FALSE(picture.isNull());
    // The picture stands for the whole backdrop: its bottom row is shaded to
    // the background much as the full-size layer is.
    expectNear(picture.pixelColor(picture.width() / 2, picture.height() - 1),
               t.host.grab().toImage().pixelColor(320, 399), 4);

    art->setShade(0.8);
    const quint64 v2 = art->backdropVersion();
    EXPECT_NE(v2, v1);
    t.controller.setTheme(ThemeId::braxLight);
    t.scope.blendAnimation()->setCurrentTime(200);
    const quint64 v3 = art->backdropVersion();
    EXPECT_NE(v3, v2);
    EXPECT_EQ(art->backdropVersion(), v3);
    art->resize(500, 300);
    EXPECT_NE(art->backdropVersion(), v3);
}
