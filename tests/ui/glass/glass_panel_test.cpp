#include "ui/glass/glass_panel.h"

#include "support/kit_host.h"
#include "ui/brand/art_backdrop.h"
#include "ui/glass/blur.h"
#include "ui/glass/outer_shadow_painter.h"
#include "ui/glass/shadow_cache.h"

#include <QPainter>

#include <gtest/gtest.h>

TEST(GlassPanel, ShadowsFollowThePaletteAndTheGlow)
{
    for (ThemeId theme : {ThemeId::braxDark, ThemeId::braxLight}) {
        SCOPED_TRACE(themeIdName(theme).toStdString());
        KitHost host(theme);
        const PalettePtr pal = LauncherPalette::forTheme(theme);
        GlassPanel panel(&host.window);
        BoxShadows plain = panel.shadows();
        ASSERT_EQ(plain.size(), 1);
        EXPECT_EQ(plain[0].offset, QPointF(0, 24));
        EXPECT_EQ(plain[0].blurRadius, 50);
        EXPECT_EQ(plain[0].color, pal->isDark ? QColor(0, 0, 0, 115) : PaletteColor::withOpacity(pal->text, 0.12));

        panel.setGlowColor(QColor(0x34, 0xD3, 0x99));
        const BoxShadows glowing = panel.shadows();
        ASSERT_EQ(glowing.size(), 2);
        EXPECT_EQ(glowing[0], plain[0]);   // the drop shadow first, the glow over it
        EXPECT_EQ(glowing[1].color.alpha(), pal->isDark ? 66 : 56);
        EXPECT_EQ(glowing[1].blurRadius, 40);
        EXPECT_EQ(glowing[1].spread, -4);
        EXPECT_EQ(glowing[1].offset, QPointF(0, 0));
    }
}

TEST(GlassPanel, ShadowsStayOutsideTheRoundedRectangle)
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.translate(100, 60);
        OuterShadowPainter::paint(p, QSizeF(200, 120), 24, {{QColor(0, 0, 0, 200), QPointF(0, 24), 50, 0}});
    }
    // Inside the panel, where the offset shadow lies under it: untouched.
    EXPECT_EQ(qAlpha(image.pixel(200, 170)), 0);
    EXPECT_EQ(qAlpha(image.pixel(110, 110)), 0);
    // Just below the panel: shadowed.
    EXPECT_GT(qAlpha(image.pixel(200, 190)), 60);
    // Within the rounded corner's cut-out the shadow shows.
    EXPECT_GT(qAlpha(image.pixel(101, 179)), 0);
}

TEST(GlassPanel, FillFadesLessWithoutBlur)
{
    KitHost host(ThemeId::braxLight);
    host.show();
    const int baseAlpha = LauncherPalette::forTheme(ThemeId::braxLight)->panel.alpha();
    for (bool noBlur : {false, true}) {
        SCOPED_TRACE(noBlur);
        // A bare container renders nothing of its own: only the panel in it.
        QWidget container(&host.window);
        container.setGeometry(0, 0, 200, 200);
        auto *panel = new GlassPanel(&container);
        panel->setNoBlur(noBlur);
        panel->setGeometry(0, 0, 200, 200);
        container.show();
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        container.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Near the bottom-left corner the gradient has reached its end.
        const int alpha = qAlpha(image.pixel(14, 186));
        EXPECT_NEAR(alpha, baseAlpha * (noBlur ? 0.85 : 0.62), 6);
        // Near the top-right corner it is the base colour.
        EXPECT_NEAR(qAlpha(image.pixel(186, 14)), baseAlpha, 6);
    }
}

TEST(GlassPanel, ShadowsAreBlurredOnceForAnySize)
{
    ShadowCache::clear();
    const int before = ShadowCache::blurCount();
    QImage image(900, 700, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const qreal sigma = Blur::sigmaOf(50);
    for (const QSizeF &size : {QSizeF(300, 240), QSizeF(500, 260), QSizeF(640, 480)})
        ShadowCache::paint(p, QRectF(QPointF(120, 100), size), 24, sigma, QColor(0, 0, 0, 115));
    // Another colour of the same shadow needs no new blur either.
    ShadowCache::paint(p, QRectF(120, 100, 300, 240), 24, sigma, QColor(124, 58, 237, 60));
    EXPECT_EQ(ShadowCache::blurCount() - before, 1);
    // A short card that only grows wider (a window being resized) blurs once.
    for (int w = 240; w < 700; w += 7)
        ShadowCache::paint(p, QRectF(20, 20, w, 90), 22, sigma, QColor(0, 0, 0, 115));
    EXPECT_EQ(ShadowCache::blurCount() - before, 2);
}

TEST(GlassPanel, HidesOnlyWhatItsAncestorsLetShow)
{
    KitHost host;
    auto *backdrop = new ArtBackdrop(0.8, &host.window);
    backdrop->setGeometry(0, 0, 600, 400);
    // A viewport 300 high with a panel running 200 past its bottom edge.
    auto *viewport = new QWidget(backdrop);
    viewport->setGeometry(50, 50, 400, 300);
    auto *panel = new GlassPanel(viewport);
    panel->setGeometry(0, 100, 400, 400);
    host.show();
    const QRegion hidden = panel->opaqueOver(backdrop);
    ASSERT_FALSE(hidden.isEmpty());
    EXPECT_LE(hidden.boundingRect().bottom(), 199);
    EXPECT_TRUE(hidden.contains(QPoint(200, 150)));
    EXPECT_FALSE(hidden.contains(QPoint(200, 250)));
}
