// Frames of the art backdrop with a game's picture at 1280 x 800 and
// 1920 x 1080: while the picture zooms (each frame a new zoom step) and while
// a new picture cross-fades over the old one (each frame a new fade step).
// The pictures come from the art library's cache folder. BRAX_BENCH_THREADS
// limits the thread pool the frames are painted on.
#include "core/api_client.h"
#include "core/game_art_library.h"
#include "core/preferences.h"
#include "core/theme_controller.h"
#include "ui/brand/art_backdrop.h"
#include "ui/brand/cover_raster.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

QByteArray picture(const QColor &a, const QColor &b)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1280, 720);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 255, 255, 90));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i)
        p.drawEllipse(QPointF(100 + i * 97, 200 + (i % 3) * 130), 60, 60);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

void spin(const std::function<bool()> &done)
{
    for (int i = 0; i < 1000 && !done(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// A window filled by a backdrop over a library of two cached pictures.
struct Scene
{
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    ApiClient api{QStringLiteral("http://127.0.0.1:9"), nullptr};
    std::unique_ptr<GameArtLibrary> library;
    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget root;
    ArtBackdrop *art = nullptr;
    qint64 ms = 0;

    explicit Scene(QSize size)
    {
        prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        prefs->setString(QStringLiteral("brax.games.json"),
                         QStringLiteral(R"([{"title":"A","slug":"a","coverImageUrl":null,"screenshots":["/a.jpg"]},)"
                                        R"({"title":"B","slug":"b","coverImageUrl":null,"screenshots":["/b.jpg"]}])"));
        library = std::make_unique<GameArtLibrary>(api, *prefs);
        library->setCacheDir(dir.filePath(QStringLiteral("art")));
        QDir().mkpath(library->cacheDir());
        for (const auto &[path, bytes] : {std::pair{"/a.jpg", picture(QColor(200, 40, 90), QColor(30, 60, 200))},
                                          std::pair{"/b.jpg", picture(QColor(20, 160, 90), QColor(240, 200, 40))}}) {
            QFile file(library->cacheFileOf(library->absoluteUrl(QString::fromLatin1(path))));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        bool loaded = false;
        library->load([&] { loaded = true; });
        spin([&] { return loaded; });

        scope.attach(&root);
        root.setLayoutDirection(Qt::RightToLeft);
        root.resize(size);
        art = new ArtBackdrop(0.8, &root);
        art->setGeometry(root.rect());
        art->setAnimationClock([this] { return ms; });
        art->setLibrary(library.get());
        root.show();
        spin([&] { return art->showsPicture() && !art->loading(); });
        ms += ArtBackdrop::kFadeMs;
        art->repaint();
    }

    // The next game's picture, ready to fade in.
    void nextPicture()
    {
        ms += ArtBackdrop::kFadeMs;
        art->advance();
        spin([&] { return !art->loading(); });
    }
};

void BM_BackdropZoomFrame(benchmark::State &state)
{
    Scene scene(QSize(int(state.range(0)), int(state.range(1))));
    const int before = scene.art->frameCount();
    for (auto _ : state) {
        // A new zoom step every frame.
        scene.ms += 100;
        scene.art->repaint();
    }
    state.counters["frames"] = scene.art->frameCount() - before;
}
BENCHMARK(BM_BackdropZoomFrame)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_BackdropCrossFadeFrame(benchmark::State &state)
{
    Scene scene(QSize(int(state.range(0)), int(state.range(1))));
    scene.nextPicture();
    const int before = scene.art->frameCount();
    for (auto _ : state) {
        if (scene.art->fadeProgress() >= 1) {
            state.PauseTiming();
            scene.nextPicture();
            state.ResumeTiming();
        }
        // 60 frames a second: zoom and fade move together.
        scene.ms += 16;
        scene.art->repaint();
    }
    state.counters["frames"] = scene.art->frameCount() - before;
}
BENCHMARK(BM_BackdropCrossFadeFrame)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppFonts::ensureLoaded();
    // BRAX_BENCH_THREADS=N limits the thread pool (1: the whole work on one core).
    if (const int threads = qEnvironmentVariableIntValue("BRAX_BENCH_THREADS"); threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

namespace {

// The composition of one frame alone, into an image (no widget).
void BM_CoverRasterCompose(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage source;
    source.loadFromData(picture(QColor(200, 40, 90), QColor(30, 60, 200)));
    const QImage plate = source.scaled(QSize(size.width() * 109 / 104, size.height() * 109 / 104))
                             .convertToFormat(QImage::Format_RGB32);
    QImage shade(size, QImage::Format_Alpha8);
    shade.fill(QColor(0, 0, 0, 180));
    QImage out(size, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        CoverRaster::Frame f;
        f.size = size;
        f.plate = &plate;
        f.scale = 1.04 + 0.05 * (i++ % 100) / 100.0;
        f.shade = &shade;
        f.shadeColor = qRgb(20, 10, 40);
        CoverRaster::compose(out, out.rect(), QPoint(0, 0), f);
    }
}
BENCHMARK(BM_CoverRasterCompose)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace
