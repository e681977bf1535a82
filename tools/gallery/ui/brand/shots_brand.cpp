// Brand marks, the neon field and the art backdrop.
#include "tools/gallery/gallery.h"

#include "ui/brand/art_backdrop.h"
#include "ui/brand/brand_lockup.h"
#include "ui/brand/logo_mark.h"
#include "ui/brand/neon_field.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/palette_scope.h"
#include "ui/motion/pulse.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void marks(QWidget *host)
{
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(28, 24, 28, 24);
    row->setSpacing(36);
    row->addWidget(new BrandLockup(40), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(new LogoMark(40), 0, Qt::AlignVCenter);
    row->addWidget(new LogoMark(96), 0, Qt::AlignVCenter);
}

// Picks one of two shades by the host's palette. The lockup and the card are children of the
// backdrop, not of the host, so they are drawn over it.
void backdrop(QWidget *host, double shadeDark, double shadeLight, bool withLockup)
{
    const bool dark = PaletteScope::of(host)->isDark;
    auto *art = new ArtBackdrop(dark ? shadeDark : shadeLight, host);
    art->setGeometry(host->rect());
    if (withLockup) {
        auto *lockup = new BrandLockup(40, art);
        // No layout manages the lockup, so it is sized first; the move below needs its real width
        // to keep a 24-pixel right margin.
        lockup->resize(lockup->sizeHint());
        lockup->move(art->width() - lockup->width() - 24, 20);
        // A glass card blurs the backdrop behind it.
        auto *card = new GlassPanel(art);
        card->setRadius(24);
        // Shares the lockup's right margin: in a 640-pixel host the card spans x from 256 to 616.
        card->setGeometry(art->width() - 24 - 360, 90, 360, 220);
        auto *logo = new LogoMark(96);
        card->contentLayout()->addWidget(logo, 0, Qt::AlignCenter);
    }
}

void neon(QWidget *host)
{
    auto *field = new NeonField(host);
    field->setGeometry(host->rect());
}

void splashLogo(QWidget *host)
{
    auto *art = new ArtBackdrop(0.55, host);
    art->setGeometry(host->rect());
    auto *logo = new LogoMark(96, art);
    // Centred by hand with the logo's size of 96: in a 320 by 240 host it lands at 112, 72.
    logo->move((art->width() - 96) / 2, (art->height() - 96) / 2);
    new Pulse(logo);
}

// The gate shot uses one shade for both palettes, while the shell shot goes from 0.8 in dark to
// 0.86 in light. The pulse shot has its own settle time because its logo is animated.
gallery::Register shots{
    {.name = QStringLiteral("brand-marks"), .size = {560, 150}, .build = marks},
    {.name = QStringLiteral("brand-neon-field"), .size = {640, 400}, .build = neon},
    {.name = QStringLiteral("brand-backdrop-gate"),
     .size = {640, 400},
     .build = [](QWidget *host) { backdrop(host, 0.55, 0.55, false); }},
    {.name = QStringLiteral("brand-backdrop-shell"),
     .size = {640, 400},
     .build = [](QWidget *host) { backdrop(host, 0.8, 0.86, true); }},
    {.name = QStringLiteral("brand-splash-pulse"), .size = {320, 240}, .build = splashLogo, .settleMs = 700},
};

} // namespace
