// Costs of the kit's painting: a cached shadow, a first blur, the backdrop
// blur a dialog makes when it opens, a palette blend step and a glass card.
#include "core/launcher_palette.h"
#include "core/theme_controller.h"
#include "features/kpi_card.h"
#include "features/text_format.h"
#include "ui/app_fonts.h"
#include "ui/blur.h"
#include "ui/palette_scope.h"
#include "ui/shadow_cache.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void BM_CachedShadow(benchmark::State &state)
{
    QImage image(900, 700, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const qreal sigma = Blur::sigmaOf(50);
    ShadowCache::paint(p, QRectF(100, 100, 500, 300), 24, sigma, QColor(0, 0, 0, 115));
    for (auto _ : state)
        ShadowCache::paint(p, QRectF(100, 100, 500 + state.iterations() % 7, 300), 24, sigma, QColor(0, 0, 0, 115));
}
BENCHMARK(BM_CachedShadow);

void BM_FirstShadowBlur(benchmark::State &state)
{
    QImage image(900, 700, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    for (auto _ : state) {
        ShadowCache::clear();
        ShadowCache::paint(p, QRectF(100, 100, 500, 300), 24, Blur::sigmaOf(50), QColor(0, 0, 0, 115));
    }
}
BENCHMARK(BM_FirstShadowBlur);

void BM_DialogBackdropBlur(benchmark::State &state)
{
    // A 1280 x 800 window reduced by sigma / 4 and blurred, as a dialog does once.
    QImage window(1280, 800, QImage::Format_ARGB32_Premultiplied);
    window.fill(QColor(40, 20, 70));
    const qreal sigma = 26;
    const QSize reduced = (QSizeF(window.size()) / (sigma / 4)).toSize();
    for (auto _ : state) {
        QImage small = window.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        Blur::gaussian(small, 4);
        benchmark::DoNotOptimize(small.constBits());
    }
}
BENCHMARK(BM_DialogBackdropBlur);

void BM_PaletteBlendStep(benchmark::State &state)
{
    const PalettePtr dark = LauncherPalette::forTheme(ThemeId::braxDark);
    const PalettePtr light = LauncherPalette::forTheme(ThemeId::braxLight);
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LauncherPalette::lerp(dark, light, t));
        t = t >= 1 ? 0 : t + 0.01;
    }
}
BENCHMARK(BM_PaletteBlendStep);

void BM_KpiCardRender(benchmark::State &state)
{
    ThemeController controller(nullptr);
    PaletteScope scope(&controller);
    QWidget window;
    window.resize(400, 200);
    scope.attach(&window);
    auto *card = new KpiCard(QStringLiteral("payments"), QStringLiteral("درآمد امروز"), formatToman(2450000),
                             QStringLiteral("از ۱۸ جلسه"), std::nullopt, &window);
    card->setGeometry(40, 40, 300, 100);
    window.show();
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        card->update();
        window.render(&image);
    }
}
BENCHMARK(BM_KpiCardRender);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::ensureLoaded();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
