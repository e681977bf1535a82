// Costs of the kit's painting.
//
// Pieces: a cached shadow, a first blur, the backdrop blur a dialog makes when
// it opens, a palette blend step and a glass card.
//
// Whole window: full repaints of a 1280 × 800 window made of the kit (the art
// backdrop, the title bar, glass panels with buttons and a glass map with
// twelve device tiles), steady and on every step of a theme blend, with the
// shadow-blur cache warm or emptied before each frame.
//
// --dump=DIR saves those frames as PNG files instead (a steady frame in each
// theme and four steps of a blend).
#include "core/launcher_palette.h"
#include "core/theme_controller.h"
#include "features/common/kpi_card.h"
#include "features/common/text_format.h"
#include "features/hall/device_tile.h"
#include "ui/brand/art_backdrop.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/glass/blur.h"
#include "ui/glass/glass_panel.h"
#include "ui/glass/shadow_cache.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/palette_scope.h"
#include "ui/title_bar/title_bar.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

#include <memory>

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


namespace {

const QDateTime now(QDate(2026, 12, 17), QTime(20, 0), QTimeZone("Asia/Tehran"));

SessionRow session(qint64 playedSec, std::optional<qint64> limitMin, bool paused = false)
{
    SessionRow s;
    s.id = 1;
    s.tariff.mode = TariffMode::hourly;
    s.tariff.ratePerHour = 60000;
    s.startedAt = now.addSecs(-playedSec);
    s.limitMinutes = limitMin;
    if (paused) {
        s.status = SessionStatus::paused;
        s.pausedAt = now;
    }
    return s;
}

// The window under test, built once per benchmark.
struct Window
{
    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget root;

    Window()
    {
        root.setLayoutDirection(Qt::RightToLeft);
        scope.attach(&root);
        root.resize(1280, 800);

        auto *art = new ArtBackdrop(0.8, &root);
        art->setGeometry(root.rect());
        auto *column = new QVBoxLayout(art);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new AppTitleBar);

        auto *body = new QHBoxLayout;
        body->setContentsMargins(20, 8, 20, 20);
        body->setSpacing(20);
        column->addLayout(body, 1);

        // Sidebar: a strong glass panel of ghost buttons.
        auto *side = new GlassPanel;
        side->setStrong(true);
        side->setRadius(28);
        side->setFixedWidth(230);
        for (const char *label : {"داشبورد", "سالن", "دستگاه ها", "جلسه ها", "بوفه", "مشتریان", "تنظیمات"})
            side->contentLayout()->addWidget(new GhostButton(QString::fromUtf8(label), [] {}));
        side->contentLayout()->addStretch(1);
        body->addWidget(side);

        auto *main = new QVBoxLayout;
        main->setSpacing(20);
        body->addLayout(main, 1);

        // The map: twelve tiles in every state.
        auto *map = new GlassPanel;
        map->setRadius(28);
        auto *grid = new QGridLayout;
        grid->setSpacing(22);
        map->contentLayout()->addLayout(grid);
        const std::optional<SessionRow> sessions[] = {
            std::nullopt,           session(3725, std::nullopt), session(1800, 90),  session(3400, 60),
            session(2400, 60, true), session(3900, 60),          std::nullopt,       session(600, std::nullopt),
            session(120, 30),        std::nullopt,               session(5000, 120), session(3500, 60)};
        for (int i = 0; i < 12; ++i) {
            Device d;
            d.id = i + 1;
            d.name = QStringLiteral("کامپیوتر %1").arg(i + 1);
            d.kind = i % 4 == 1 ? DeviceKind::console : DeviceKind::pc;
            d.maintenance = i == 9;
            auto *tile = new DeviceTile;
            tile->setFixedSize(156, 112);
            tile->setDevice(d);
            tile->setSession(sessions[i]);
            tile->setNow(now);
            tile->setAgentConnected(i % 3 == 0);
            if (i == 4)
                tile->setHealthAlert(QStringLiteral("دمای پردازنده بالا است"));
            grid->addWidget(tile, i / 4, i % 4);
        }
        main->addWidget(map, 1);

        // Actions under the map.
        auto *actions = new GlassPanel;
        actions->setRadius(24);
        auto *row = new QHBoxLayout;
        row->addWidget(new PrimaryButton(QStringLiteral("شروع جلسه"), [] {}));
        row->addWidget(new PrimaryButton(QStringLiteral("فروش بوفه"), [] {}));
        row->addWidget(new GhostButton(QStringLiteral("گزارش امروز"), [] {}));
        actions->contentLayout()->addLayout(row);
        main->addWidget(actions);

        root.show();
        QCoreApplication::processEvents();
        root.repaint();
    }

    // Every element of the window paints again (what a palette change does,
    // without the change).
    void fullRepaint()
    {
        root.update();
        for (QWidget *child : root.findChildren<QWidget *>())
            child->update();
        root.repaint();
    }

    // One step of a theme blend: the palette moves on, the window repaints.
    // Blends run forth and back between the two themes.
    void blendStep(int step)
    {
        constexpr int stepsPerBlend = 36; // 600 ms at 60 frames per second
        const int at = step % stepsPerBlend;
        if (at == 0)
            controller.setTheme(controller.id() == ThemeId::braxDark ? ThemeId::braxLight : ThemeId::braxDark);
        scope.blendAnimation()->setCurrentTime((at + 1) * PaletteScope::blendMs / stepsPerBlend);
        root.repaint();
    }
};

// Made on first use, dropped by main() while the application still exists.
std::unique_ptr<Window> theWindow;

Window &window()
{
    if (!theWindow)
        theWindow = std::make_unique<Window>();
    return *theWindow;
}

void BM_FullRepaint(benchmark::State &state)
{
    Window &w = window();
    w.fullRepaint();
    for (auto _ : state)
        w.fullRepaint();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_BlendFrameWarm(benchmark::State &state)
{
    Window &w = window();
    // Warm every cache over two whole blends first.
    int step = 0;
    for (; step < 72; ++step)
        w.blendStep(step);
    for (auto _ : state)
        w.blendStep(step++);
}
BENCHMARK(BM_BlendFrameWarm)->Unit(benchmark::kMillisecond);

void BM_BlendFrameColdShadows(benchmark::State &state)
{
    Window &w = window();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ShadowCache::clear();
        state.ResumeTiming();
        w.blendStep(step++);
    }
}
BENCHMARK(BM_BlendFrameColdShadows)->Unit(benchmark::kMillisecond);

// The backdrop's own layer at window size: what each blend step adds for it.
void BM_BackdropLayer(benchmark::State &state)
{
    Window &w = window();
    QImage img(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        ArtBackdrop::paintLayer(p, QSizeF(1280, 800), w.scope.palette(), 0.8);
    }
}
BENCHMARK(BM_BackdropLayer)->Unit(benchmark::kMillisecond);

// The frames the whole-window benchmarks paint, as the window's backing store
// holds them, saved as PNG files for checking by eye or by difference.
void dumpFrames(const QString &dir)
{
    QDir().mkpath(dir);
    Window &w = window();
    const auto save = [&](const QString &name) {
        const QImage *store = dynamic_cast<QImage *>(w.root.backingStore()->paintDevice());
        const QImage shot = store ? store->copy(QRect(QPoint(0, 0), w.root.size() * store->devicePixelRatio()))
                                  : w.root.grab().toImage();
        shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    };
    w.fullRepaint();
    save(QStringLiteral("full-dark"));
    for (int step = 0; step < 36; ++step) {
        w.blendStep(step);
        if (step % 9 == 8)
            save(QStringLiteral("blend-%1").arg(step + 1, 2, 10, QLatin1Char('0')));
    }
    w.fullRepaint();
    save(QStringLiteral("full-light"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::ensureLoaded();
    // --dump=DIR saves the whole-window frames instead of timing anything.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--dump="))) {
            dumpFrames(arg.mid(7));
            theWindow.reset();
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theWindow.reset();
    return 0;
}
