// The tariffs page with its cards, empty, and the tariff editor in the
// hourly (with controller prices) and package modes.
#include "tools/gallery/demo_hall.h"
#include "tools/gallery/gallery.h"

#include "core/floor_controller.h"
#include "features/hall/tariffs_page.h"
#include "ui/brand/art_backdrop.h"

#include <QVBoxLayout>

namespace {

using gallery::DemoHall;

// Builds the page over a demo hall of its own, which the host owns. The object name and the hall
// are what edit() later finds through the host.
TariffsPage *page(QWidget *host, DemoHall::Fill fill)
{
    auto *hall = new DemoHall(fill, host);
    auto *art = new ArtBackdrop(0.8, host);
    art->setGeometry(host->rect());
    auto *column = new QVBoxLayout(art);
    column->setContentsMargins(24, 24, 24, 24);
    auto *p = new TariffsPage(hall->floor(), art);
    p->setObjectName(QStringLiteral("page"));
    column->addWidget(p);
    return p;
}

// Opens the editor on a tariff of the demo hall by its position. Neither the cast nor the index is
// checked: the host must come from page(), and the hall must hold more than index tariffs.
void edit(QWidget *host, int index)
{
    auto *p = static_cast<TariffsPage *>(gallery::child(host, "page"));
    p->edit(DemoHall::of(host)->floor().tariffs()[std::size_t(index)]);
}

const QSize big(1280, 800);
// Extra height for the hourly editor, whose controller prices make it longer.
const QSize tall(1280, 1000);

// Positions 1 and 2 have to stay an hourly and a package tariff in the demo hall, or the editor
// shots no longer show what they are named for. Passing nullopt opens the editor for a new tariff.
gallery::Register shots{
    {.name = QStringLiteral("tariffs-page"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall); }},
    {.name = QStringLiteral("tariffs-page-empty"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::empty); }},
    {.name = QStringLiteral("tariffs-editor-hourly"), .size = tall,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall); }, .act = [](QWidget *host) { edit(host, 1); },
     .settleMs = 300, .alone = true},
    {.name = QStringLiteral("tariffs-editor-package"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall); }, .act = [](QWidget *host) { edit(host, 2); },
     .settleMs = 300, .alone = true},
    {.name = QStringLiteral("tariffs-editor-new"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall); },
     .act = [](QWidget *host) { static_cast<TariffsPage *>(gallery::child(host, "page"))->edit(std::nullopt); },
     .settleMs = 300, .alone = true},
};

} // namespace
