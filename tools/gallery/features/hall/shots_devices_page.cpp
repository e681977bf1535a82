// The devices page with its group cards and device rows, and its editors.
#include "tools/gallery/demo_hall.h"
#include "tools/gallery/gallery.h"

#include "core/floor_controller.h"
#include "features/hall/devices_page.h"
#include "ui/brand/art_backdrop.h"

#include <QVBoxLayout>

namespace {

using gallery::DemoHall;

// Builds the page over a demo hall of its own. The hall comes first, as the page works on its
// floor controller, and is parented to the host so that floorOf can reach it later. The object
// name serves pageOf.
DevicesPage *page(QWidget *host, DemoHall::Fill fill)
{
    auto *hall = new DemoHall(fill, host);
    auto *art = new ArtBackdrop(0.8, host);
    art->setGeometry(host->rect());
    auto *column = new QVBoxLayout(art);
    column->setContentsMargins(24, 24, 24, 24);
    auto *p = new DevicesPage(hall->floor(), art);
    p->setObjectName(QStringLiteral("page"));
    column->addWidget(p);
    return p;
}

// The cast is unchecked, so this is only for hosts filled by page().
DevicesPage *pageOf(QWidget *host)
{
    return static_cast<DevicesPage *>(gallery::child(host, "page"));
}

// The controller behind the page shown, so the rows passed to the editors are ones the page knows.
FloorController &floorOf(QWidget *host)
{
    return DemoHall::of(host)->floor();
}

const QSize big(1280, 800);

// The editors are opened in act, once build has made the page. The fixed indexes are unchecked and
// need the filled hall, with at least five devices and two groups; nullopt opens the editor for a
// new device.
gallery::Register shots{
    {.name = QStringLiteral("devices-page"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall); }},
    {.name = QStringLiteral("devices-page-empty"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::empty); }},
    {.name = QStringLiteral("devices-device-editor"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall); },
     .act = [](QWidget *host) { pageOf(host)->editDevice(floorOf(host).devices()[4]); }, .settleMs = 300,
     .alone = true},
    {.name = QStringLiteral("devices-new-device"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall); },
     .act = [](QWidget *host) { pageOf(host)->editDevice(std::nullopt); }, .settleMs = 300, .alone = true},
    {.name = QStringLiteral("devices-group-editor"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall); },
     .act = [](QWidget *host) { pageOf(host)->editGroup(floorOf(host).groups()[1]); }, .settleMs = 300,
     .alone = true},
};

} // namespace
