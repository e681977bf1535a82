// The title bar at rest and with each kind of caption button hovered.
#include "tools/gallery/gallery.h"

#include "ui/brand/art_backdrop.h"
#include "ui/title_bar/caption_button.h"
#include "ui/title_bar/title_bar.h"

#include <QWidget>

namespace {

constexpr int barWidth = 760;
constexpr int top = 14;
// Distance from one bar's top to the next: the bar's height plus a gap of 14.
constexpr int step = AppTitleBar::barHeight + 14;

// The bars are children of the backdrop, not of host. hoverSome still finds them from host by
// name, because findChild searches all levels.
void bars(QWidget *host)
{
    auto *art = new ArtBackdrop(0.8, host);
    art->setGeometry(host->rect());
    for (int i = 0; i < 4; ++i) {
        auto *bar = new AppTitleBar(art);
        bar->setObjectName(QStringLiteral("bar%1").arg(i));
        bar->setGeometry(20, top + i * step, barWidth, AppTitleBar::barHeight);
    }
}

void hoverSome(QWidget *host)
{
    // Row 0 rests; rows 1..3 hover theme, minimise and close.
    const auto bar = [host](int i) { return host->findChild<AppTitleBar *>(QStringLiteral("bar%1").arg(i)); };
    // Clears the hover on all caption buttons first, so that each row shows just the one state set
    // below.
    for (int i = 0; i < 4; ++i)
        for (CaptionButton *b : bar(i)->findChildren<CaptionButton *>())
            gallery::unhover(b);
    gallery::hover(bar(1)->themeButton());
    gallery::hover(bar(2)->minimizeButton());
    gallery::hover(bar(3)->closeButton());
}

// The last step includes a gap with no bar after it; taking off 14 leaves equal margins above and
// below.
gallery::Register shots{
    {.name = QStringLiteral("title-bar"),
     .size = {barWidth + 40, top * 2 + 4 * step - 14},
     .build = bars,
     .act = hoverSome,
     .settleMs = 300},
};

} // namespace
