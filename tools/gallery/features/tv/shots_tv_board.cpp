// The TV board (always dark): a hall at 1280 x 800, 1920 x 1080 and
// 3840 x 2160, a board 900 px wide (no right column), nine busy devices on
// the second page of the now-playing list, an all-free hall, five notices,
// and the TV window's error screen.
#include "tools/gallery/features/tv/tv_demo_hall.h"
#include "tools/gallery/gallery.h"

#include "core/floor_controller.h"
#include "core/preferences.h"
#include "features/tv/tv_info.h"
#include "features/tv/tv_root.h"
#include "features/tv/tv_wall.h"

#include <QVBoxLayout>

namespace {

using gallery::TvDemoHall;

// The hall must exist before the wall, which is constructed with its floor controller. Both start
// under host, and Qt deletes children in the order they were added, so the hall would go first. As
// a child of the wall it is deleted only after TvWall's own destructor has run.
TvWall *boardIn(QWidget *host, const TvDemoHall::Fill &fill)
{
    auto *hall = new TvDemoHall(fill, host);
    TvInfo info;
    info.gamenetId = QStringLiteral("tv-demo");
    info.name = QStringLiteral("گیمنت آرکید نئون");
    auto *wall = new TvWall(hall->floor(), info, {}, TvWall::defaultRotateEvery, host);
    // The act made in board() finds the wall by this name.
    wall->setObjectName(QStringLiteral("board"));
    // The hall goes after the board that reads it.
    hall->setParent(wall);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(wall);
    return wall;
}

// Fill and page are captured by value, because the closures run long after this call has returned.
gallery::Shot board(const char *name, QSize size, TvDemoHall::Fill fill, int page = 0)
{
    gallery::Shot s;
    s.name = QString::fromLatin1(name);
    s.size = size;
    s.build = [fill](QWidget *host) { boardIn(host, fill); };
    s.act = [page](QWidget *host) {
        // The cast is unchecked: it relies on boardIn giving this name to a TvWall and to nothing
        // else under host.
        auto *wall = static_cast<TvWall *>(gallery::child(host, "board"));
        wall->setPage(page);
    };
    s.settleMs = 1500;
    s.onlyTheme = ThemeId::braxDark;
    return s;
}

// Eight PCs and three consoles make eleven devices. TvDemoHall skips PC 8, which is under repair,
// so ten sessions cover all the rest; it then pauses the third, which leaves nine running.
TvDemoHall::Fill nineBusy()
{
    TvDemoHall::Fill f;
    f.pcs = 8;
    f.consoles = 3;
    f.busy = 10;
    f.notices = 1;
    return f;
}

TvDemoHall::Fill allFree()
{
    TvDemoHall::Fill f;
    f.busy = 0;
    f.notices = 0;
    f.message = QStringLiteral("امشب مسابقه فیفا داریم؛ ثبت نام پای صندوق");
    return f;
}

// Five is the number of different titles in TvDemoHall, so each appears once, including the one
// with an empty text.
TvDemoHall::Fill fiveNotices()
{
    TvDemoHall::Fill f;
    f.notices = 5;
    return f;
}

// An empty Fill means its defaults: 8 PCs, 3 consoles, 5 busy and 2 notices. The last shot is
// initialised by position: no act, no settling time, not alone, dark only.
gallery::Register shots{
    board("tv-board", QSize(1280, 800), {}),
    board("tv-board-1080p", QSize(1920, 1080), {}),
    board("tv-board-4k", QSize(3840, 2160), {}),
    board("tv-board-narrow", QSize(900, 700), {}),
    board("tv-board-busy-page-2", QSize(1280, 800), nineBusy(), 1),
    board("tv-board-all-free", QSize(1280, 800), allFree()),
    board("tv-board-five-notices", QSize(1280, 800), fiveNotices()),
    gallery::Shot{QStringLiteral("tv-error-screen"), QSize(1280, 720),
                  [](QWidget *host) {
                      auto *root = new TvRoot(nullptr, QStringLiteral("tv-gallery-missing"), QStringLiteral("گیمنت"),
                                              QString(), host);
                      auto *column = new QVBoxLayout(host);
                      column->setContentsMargins(0, 0, 0, 0);
                      column->addWidget(root);
                  },
                  {}, 0, false, ThemeId::braxDark},
};

} // namespace
