// The sessions page: the month of closed sessions of the demo hall, and an
// empty day.
#include "tools/gallery/demo_hall.h"
#include "tools/gallery/gallery.h"

#include "features/sessions/sessions_page.h"
#include "ui/brand/art_backdrop.h"

#include <QVBoxLayout>

namespace {

using gallery::DemoHall;

// Each shot builds a demo hall and a sessions page on a backdrop, and the two filled ones then
// pick a period through the returned page. The hall belongs to the host, so the floor the page
// reads outlives this call.
SessionsPage *page(QWidget *host, DemoHall::Fill fill)
{
    auto *hall = new DemoHall(fill, host);
    auto *art = new ArtBackdrop(0.8, host);
    art->setGeometry(host->rect());
    auto *column = new QVBoxLayout(art);
    column->setContentsMargins(24, 24, 24, 24);
    auto *p = new SessionsPage(hall->floor(), art);
    p->setObjectName(QStringLiteral("page"));
    column->addWidget(p);
    return p;
}

// Must stay above the shots, which copy it while they are initialised in order of definition.
const QSize big(1280, 800);

gallery::Register shots{
    {.name = QStringLiteral("sessions-page"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall)->setPeriod(1); }},
    {.name = QStringLiteral("sessions-page-all"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::hall)->setPeriod(3); }},
    {.name = QStringLiteral("sessions-page-empty"), .size = big,
     .build = [](QWidget *host) { page(host, DemoHall::Fill::empty); }},
};

} // namespace
