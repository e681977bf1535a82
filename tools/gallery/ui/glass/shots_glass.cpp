// Glass panels: plain, strong, with a glow, without blur; over a busy backdrop.
#include "tools/gallery/gallery.h"

#include "ui/glass/glass_panel.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/text_view.h"

#include <QVBoxLayout>
#include <QWidget>

namespace {

// The new panel is a child of host, so Qt deletes it together with host; the returned pointer is
// only for further settings.
GlassPanel *panel(QWidget *host, const QRect &at, const QString &title, const QString &note)
{
    auto *glass = new GlassPanel(host);
    glass->setGeometry(at);
    glass->setPadding(QMargins(18, 16, 18, 16));
    auto *heading = new TextView(title, appTextStyle(16).withWeight(800).withHeight(1.3));
    // The colour is passed as a pointer to a palette member and not as a fixed QColor, so it needs
    // a palette to become a real colour.
    auto *body = new TextView(note, appTextStyle(12.5).withHeight(1.7), &LauncherPalette::textMuted);
    body->setWrap(true);
    glass->contentLayout()->addWidget(heading);
    glass->contentLayout()->addSpacing(4);
    glass->contentLayout()->addWidget(body);
    // The stretch takes up the spare height, which keeps heading and note together at the top of
    // the panel.
    glass->contentLayout()->addStretch();
    return glass;
}

void build(QWidget *host)
{
    // Comes before the panels because Qt stacks later children above earlier ones.
    gallery::testBackdrop(host);
    panel(host, QRect(600, 40, 240, 150), QStringLiteral("پنل شیشه‌ای"),
          QStringLiteral("پس‌زمینه پشت پنل محو شده و سایه فقط بیرون آن است."));
    auto *strong = panel(host, QRect(320, 40, 240, 150), QStringLiteral("پنل پررنگ"),
                         QStringLiteral("رنگ پایه قوی‌تر، شعاع ۲۸"));
    strong->setStrong(true);
    strong->setRadius(28);
    auto *glow = panel(host, QRect(40, 40, 240, 150), QStringLiteral("با هاله"),
                       QStringLiteral("هاله‌ای به رنگ تأکید دور پنل"));
    glow->setGlowColor(QColor(0xB3, 0x6B, 0xFF));
    // Second row of a grid with columns at 40, 320 and 600. A panel is 240 wide, so the gaps are
    // 40, and 600 + 240 + 40 gives the shot width of 880.
    auto *flat = panel(host, QRect(600, 250, 240, 150), QStringLiteral("بدون محوی"),
                       QStringLiteral("پشت پنل تیز می‌ماند و گرادیان کمتر کم‌رنگ می‌شود."));
    flat->setNoBlur(true);
    auto *border = panel(host, QRect(320, 250, 240, 150), QStringLiteral("حاشیه رنگی"),
                         QStringLiteral("رنگ حاشیه داده شده"));
    border->setBorderColor(QColor(0x34, 0xD3, 0x99));
    border->setRadius(20);
}

// Without the test backdrop, shadow and glow are seen against the plain ground of the host.
void buildPlain(QWidget *host)
{
    panel(host, QRect(300, 40, 220, 130), QStringLiteral("سایه روی زمینه ساده"),
          QStringLiteral("سایه ۲۴ پیکسل پایین‌تر، محوی ۵۰"));
    auto *glow = panel(host, QRect(40, 40, 220, 130), QStringLiteral("هاله سبز"), QStringLiteral("بدون محوی"));
    glow->setGlowColor(QColor(0x34, 0xD3, 0x99));
    glow->setNoBlur(true);
}

// Constructing this object hands over both shots during static initialisation; nothing here calls
// the build functions directly.
gallery::Register shots{
    {.name = QStringLiteral("glass-shadows"), .size = {560, 260}, .build = buildPlain},
    {.name = QStringLiteral("glass-panels"), .size = {880, 460}, .build = build},
};

} // namespace
