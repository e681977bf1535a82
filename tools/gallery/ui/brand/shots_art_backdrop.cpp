// The art backdrop with a game's picture, as the shell and the gate screens
// show it: the pictures come from the cloud stand-in in this process through
// a real art library and its cache folder.
#include "tools/gallery/gallery.h"

#include "core/api_client.h"
#include "core/game_art_library.h"
#include "core/preferences.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "ui/brand/art_backdrop.h"
#include "ui/brand/brand_lockup.h"
#include "ui/brand/logo_mark.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/palette_scope.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>


namespace {

// The stand-in and a library loaded from it, made on first use.
struct Pictures
{
    QTemporaryDir dir;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<GameArtLibrary> library;

    Pictures()
    {
        standin.setGames(CloudStandin::demoGames());
        standin.listen();
        prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        api = std::make_unique<ApiClient>(standin.baseUrl(), nullptr);
        library = std::make_unique<GameArtLibrary>(*api, *prefs);
        library->setCacheDir(dir.filePath(QStringLiteral("art")));
        // The flag outlives a wait that gives up: the answer may come later.
        auto done = std::make_shared<bool>(false);
        library->load([done] { *done = true; });
        waitFor([&] { return *done && !library->caching(); });
    }

    static void waitFor(const std::function<bool()> &ready)
    {
        QElapsedTimer clock;
        clock.start();
        while (!ready() && clock.elapsed() < 10000) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
};

Pictures &pictures()
{
    static Pictures p;
    return p;
}

// The backdrop's animation clock, standing still so that a shot shows one frame.
class StillClock : public QObject
{
public:
    using QObject::QObject;
    qint64 ms = 0;
};

ArtBackdrop *backdrop(QWidget *host, double shade)
{
    auto *art = new ArtBackdrop(shade, host);
    art->setObjectName("art");
    art->setGeometry(host->rect());
    auto *clock = new StillClock(art);
    clock->setObjectName(QStringLiteral("still-clock"));
    art->setAnimationClock([clock] { return clock->ms; });
    art->setLibrary(pictures().library.get());
    return art;
}

// The picture's fade done, at the zoom's middle.
void showPicture(QWidget *host)
{
    auto *art = static_cast<ArtBackdrop *>(gallery::child(host, "art"));
    Pictures::waitFor([art] { return art->showsPicture() && !art->loading(); });
    static_cast<StillClock *>(art->findChild<QObject *>(QStringLiteral("still-clock")))->ms +=
        ArtBackdrop::kFadeMs + ArtBackdrop::kZoomMs / 2;
    art->update();
}

void shell(QWidget *host)
{
    const bool dark = PaletteScope::of(host)->isDark;
    ArtBackdrop *art = backdrop(host, dark ? 0.8 : 0.86);
    auto *lockup = new BrandLockup(40, art);
    lockup->resize(lockup->sizeHint());
    lockup->move(art->width() - lockup->width() - 28, 24);
    auto *side = new GlassPanel(art);
    side->setStrong(true);
    side->setRadius(28);
    side->setGeometry(art->width() - 18 - 230, 88, 230, art->height() - 88 - 18);
    auto *main = new GlassPanel(art);
    main->setRadius(28);
    main->setGeometry(18, 88, art->width() - 18 - 230 - 18 - 18, 420);
}

void gate(QWidget *host)
{
    ArtBackdrop *art = backdrop(host, 0.55);
    auto *card = new GlassPanel(art);
    card->setStrong(true);
    card->setRadius(28);
    card->setGeometry((art->width() - 520) / 2, (art->height() - 360) / 2, 520, 360);
    card->contentLayout()->addStretch(1);
    card->contentLayout()->addWidget(new LogoMark(96), 0, Qt::AlignCenter);
    card->contentLayout()->addStretch(1);
}

gallery::Register shots{
    {.name = QStringLiteral("art-backdrop-cover-shell"), .size = {1280, 800}, .build = shell, .act = showPicture,
     .settleMs = 100},
    {.name = QStringLiteral("art-backdrop-cover-gate"), .size = {1280, 800}, .build = gate, .act = showPicture,
     .settleMs = 100},
};

} // namespace
