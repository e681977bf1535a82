// The floor page: the empty hall, the table, the flat map (also while it is
// edited and in place of the isometric view) and a filtered view; and the
// page in the shell of a running program at the window's first and least
// sizes, as the operator sees it.
#include "tools/gallery/demo_hall.h"
#include "tools/gallery/gallery.h"
#include "tools/gallery/shell_run.h"

#include "core/brax_app.h"
#include "core/store.h"
#include "features/common/editor_field.h"
#include "features/common/option_chip.h"
#include "features/hall/floor_page.h"
#include "features/shell/brax_shell.h"
#include "ui/brand/art_backdrop.h"
#include "ui/fields/kit_line_edit.h"

#include <QVBoxLayout>

namespace {

using gallery::DemoHall;

// Builds the page over a demo hall of its own, without the shell. The object name lets the act
// steps find the page again through pageOf.
FloorPage *page(QWidget *host, DemoHall::Fill fill, FloorMode mode)
{
    auto *hall = new DemoHall(fill, host);
    // The view is chosen through the stored setting, not through a call on the page, so it has to
    // be written before the page is constructed.
    hall->store().setMeta(FloorPage::viewKey, name(mode));
    auto *art = new ArtBackdrop(0.8, host);
    art->setGeometry(host->rect());
    auto *column = new QVBoxLayout(art);
    column->setContentsMargins(24, 24, 24, 24);
    auto *p = new FloorPage(hall->floor(), nullptr, TvInfo(), {}, art);
    p->setObjectName(QStringLiteral("page"));
    column->addWidget(p);
    return p;
}

// The cast is unchecked and relies on the name given in page(). The shell shots do not go through
// page(), so they look the page up by type instead.
FloorPage *pageOf(QWidget *host)
{
    return static_cast<FloorPage *>(gallery::child(host, "page"));
}

const QSize big(1280, 800);
const QSize small(1040, 680);

// The floor page of a busy hall in the shell, opened in the view given.
std::function<void(QWidget *)> inShell(FloorMode mode)
{
    // The mode is captured by value, because the function returned runs long after inShell has
    // ended.
    return [mode](QWidget *host) {
        BraxShell *shell = gallery::ShellRun::shellIn(host);
        // Without a shell there is nothing to set up, and the host is left as it is.
        if (!shell)
            return;
        // The view goes into the running program's own store before the shell turns to the floor
        // page.
        host->findChild<gallery::ShellRun *>()->app().store()->setMeta(FloorPage::viewKey, name(mode));
        shell->setPage(Page::floor);
    };
}

// Turns on layout editing in a shell shot. The page is looked for and checked, as inShell may have
// returned without making one.
void editLayout(QWidget *host)
{
    if (auto *page = host->findChild<FloorPage *>())
        page->layoutChip()->tap();
}

// Gives the shell shots their common settings: a settle time of 900, and alone. An empty act means
// nothing is done after the build. Inside this function the parameter hides the name() that turns
// a mode into text, so that call is left to inShell.
gallery::Shot shellShot(const char *name, QSize size, FloorMode mode, std::function<void(QWidget *)> act = {})
{
    gallery::Shot shot;
    shot.name = QString::fromLatin1(name);
    shot.size = size;
    shot.build = inShell(mode);
    shot.act = std::move(act);
    shot.settleMs = 900;
    shot.alone = true;
    return shot;
}

// The first shots show the bare page over a demo hall, the shell ones the page in a running
// program. Whatever needs a finished page, such as tapping a chip or typing, is in act, which
// finds the page that build made.
gallery::Register shots{
    {.name = QStringLiteral("floor-empty"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::empty, FloorMode::iso); }},
    {.name = QStringLiteral("floor-table"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall, FloorMode::list); }},
    {.name = QStringLiteral("floor-table-small"), .size = small,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall, FloorMode::list); }},
    {.name = QStringLiteral("floor-map"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall, FloorMode::map); }, .settleMs = 300},
    {.name = QStringLiteral("floor-map-small"), .size = small,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall, FloorMode::map); }, .settleMs = 300},
    {.name = QStringLiteral("floor-map-editing"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall, FloorMode::map); },
     .act = [](QWidget *host) { pageOf(host)->layoutChip()->tap(); }, .settleMs = 300},
    {.name = QStringLiteral("floor-iso-standin"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall, FloorMode::iso); },
     .act = [](QWidget *host) { pageOf(host)->tapChip(DeviceState::busy); }, .settleMs = 400},
    {.name = QStringLiteral("floor-filtered"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall, FloorMode::list); },
     .act = [](QWidget *host) {
         // Combines both filters: the search text and the chip for free devices narrow the list
         // together.
         gallery::focus(pageOf(host)->searchField());
         gallery::type(pageOf(host)->searchField()->input(), QStringLiteral("pc"));
         pageOf(host)->tapChip(DeviceState::free);
     },
     .settleMs = 300, .alone = true},
    {.name = QStringLiteral("floor-no-match"), .size = small,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall, FloorMode::list); },
     .act = [](QWidget *host) {
         // A text meant to match no device, to show the table with nothing left in it.
         gallery::type(pageOf(host)->searchField()->input(), QStringLiteral("xyz"));
     },
     .settleMs = 300, .alone = true},
    shellShot("floor-shell-map", big, FloorMode::map),
    shellShot("floor-shell-map-small", small, FloorMode::map),
    shellShot("floor-shell-map-editing", big, FloorMode::map, editLayout),
    shellShot("floor-shell-map-editing-small", small, FloorMode::map, editLayout),
    shellShot("floor-shell-table", big, FloorMode::list),
    shellShot("floor-shell-table-small", small, FloorMode::list),
};

} // namespace
