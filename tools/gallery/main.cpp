// Renders the registered shots into PNG files: gallery OUTPUT_DIR [--only TEXT]
// [--shard I/N] or gallery --list (the file names it would write, one a line).
// --shard renders every N-th picture from the I-th (0-based), so that N
// processes render the whole gallery side by side.
#include "tools/gallery/gallery.h"

#include "core/theme_controller.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

// A window painting the palette's background, under which a shot is built.
class Host : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Needs the scope that start() attaches before showing the window.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), PaletteScope::of(this)->background);
    }
};

// shot points into the registry's vector, so the registry must not change while jobs exist.
struct Job
{
    const gallery::Shot *shot = nullptr;
    ThemeId theme = ThemeId::braxDark;
    QString file;
};

// Members are destroyed in reverse order: the host first, then the scope attached to it, then the
// controller the scope was made from. Keep the declaration order.
struct Live
{
    Job job;
    std::unique_ptr<ThemeController> controller;
    std::unique_ptr<PaletteScope> scope;
    std::unique_ptr<Host> host;
};

QString fileName(const gallery::Shot &shot, ThemeId theme)
{
    return shot.name + (theme == ThemeId::braxDark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
}

// Pictures are numbered after the name and theme filters, so the shards split just what is asked
// for: 1/3 takes pictures 1, 4 and 7. The counter has to advance for skipped pictures too, and the
// processes need the same --only text to cover everything exactly once.
std::vector<Job> jobsFor(const QString &only, int shard, int shards)
{
    std::vector<Job> jobs;
    int index = 0;
    for (const gallery::Shot &shot : gallery::registry()) {
        if (!only.isEmpty() && !shot.name.contains(only))
            continue;
        for (ThemeId theme : {ThemeId::braxDark, ThemeId::braxLight}) {
            if (shot.onlyTheme && *shot.onlyTheme != theme)
                continue;
            if (index++ % shards != shard)
                continue;
            jobs.push_back({&shot, theme, fileName(shot, theme)});
        }
    }
    return jobs;
}

// The host gets its scope and size before build runs, because builders read the palette and
// host->rect(). It is shown only when its content is in place.
std::unique_ptr<Live> start(const Job &job)
{
    auto live = std::make_unique<Live>();
    live->job = job;
    live->controller = std::make_unique<ThemeController>(nullptr);
    live->controller->setTheme(job.theme);
    // A scope made after the switch starts on that theme without a blend.
    live->scope = std::make_unique<PaletteScope>(live->controller.get());
    live->host = std::make_unique<Host>();
    live->host->setLayoutDirection(Qt::RightToLeft);
    live->scope->attach(live->host.get());
    live->host->resize(job.shot->size);
    job.shot->build(live->host.get());
    live->host->show();
    return live;
}

// Runs the event loop, so timers, animations and repaints go on while waiting. Even a shot asking
// for 0 gets 30 ms.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::max(ms, 30), &loop, &QEventLoop::quit);
    loop.exec();
}

// Grabs the host with its child widgets; the file's .png suffix selects the format. A failure is
// reported and returned, so the caller can carry on with the other pictures.
bool save(Live &live, const QDir &out)
{
    const QImage image = live.host->grab().toImage();
    const QString path = out.filePath(live.job.file);
    if (!image.save(path)) {
        std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

// A Qt message handler is a plain function and cannot capture, so the one to forward to is kept
// here.
QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The offscreen platform says this for every window with a layout.
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when constructed. A value set by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the folder is removed only after the application object
    // is gone.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    previousHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    if (!AppFonts::ensureLoaded()) {
        std::fprintf(stderr, "gallery: the embedded fonts could not be loaded\n");
        return 2;
    }

    const QStringList args = QApplication::arguments().mid(1);
    QString outDir;
    QString only;
    bool list = false;
    int shard = 0;
    int shards = 1;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--list"))
            list = true;
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == QLatin1String("--shard") && i + 1 < args.size()) {
            const QStringList parts = args[++i].split(QLatin1Char('/'));
            shard = parts.value(0).toInt();
            shards = parts.value(1).toInt();
            if (shards < 1 || shard < 0 || shard >= shards) {
                std::fprintf(stderr, "gallery: --shard takes I/N with 0 <= I < N\n");
                return 2;
            }
        }
        else
            outDir = args[i];
    }
    const std::vector<Job> jobs = jobsFor(only, shard, shards);
    // Listing comes before the check for an output folder, as it needs none.
    if (list) {
        for (const Job &job : jobs)
            std::printf("%s\n", qPrintable(job.file));
        return 0;
    }
    if (outDir.isEmpty()) {
        std::fprintf(stderr, "usage: gallery OUTPUT_DIR [--only TEXT] [--shard I/N] | gallery --list\n");
        return 2;
    }
    QDir out(outDir);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "gallery: cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    bool ok = true;
    // The other shots render side by side in one batch.
    std::vector<std::unique_ptr<Live>> batch;
    int settleMs = 0;
    // All hosts of the batch are built and shown before the first act runs, and they then wait
    // together. The wait is the longest settling time and not the sum: shots of 200 and 1500 ms
    // take 1500.
    for (const Job &job : jobs) {
        if (job.shot->alone)
            continue;
        batch.push_back(start(job));
        settleMs = std::max(settleMs, job.shot->settleMs);
    }
    // Lets the pending show, layout and paint events through, so that act meets widgets with their
    // final geometry.
    QApplication::processEvents();
    for (auto &live : batch) {
        if (live->job.shot->act)
            live->job.shot->act(live->host.get());
    }
    settle(settleMs);
    // save stands before ok on purpose: the other way round, the first failure would stop the
    // remaining pictures from being written.
    for (auto &live : batch)
        ok = save(*live, out) && ok;
    // Closes the batch's windows before the shots that need the app to themselves begin.
    batch.clear();

    // Shots that need the app to themselves take turns.
    for (const Job &job : jobs) {
        if (!job.shot->alone)
            continue;
        // Owned by this turn of the loop, so the window is gone before the next shot starts.
        std::unique_ptr<Live> live = start(job);
        // Activated ahead of act, so that a focus call there can take effect.
        live->host->activateWindow();
        QApplication::setActiveWindow(live->host.get());
        QApplication::processEvents();
        if (job.shot->act)
            job.shot->act(live->host.get());
        settle(job.shot->settleMs);
        ok = save(*live, out) && ok;
    }
    // Runs when the hosts are destroyed, so nothing on screen still uses the servers being ended,
    // and while the application object still exists.
    gallery::runAtEnd();
    std::printf("gallery: %d pictures in %lld ms\n", int(jobs.size()), static_cast<long long>(clock.elapsed()));
    return ok ? 0 : 1;
}
