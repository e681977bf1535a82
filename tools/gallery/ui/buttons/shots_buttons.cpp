// Primary and ghost buttons in their states.
#include "tools/gallery/gallery.h"

#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"

#include <QWidget>

namespace {

// An action that does nothing. Passing it gives a button something to call, while the buttons
// without an action receive {} instead.
void noop() {}

// Returns the button with its own type, so callers can go on to setBusy or setIcon. The object
// name is what the act functions look it up by, so the two must match. The caption starts 8 pixels
// past the bottom edge: for a button at y 40 and 50 high, bottom() is 89 and the caption begins at
// 97.
template <class Button>
Button *place(QWidget *host, Button *button, const QRect &at, const char *name, const QString &note)
{
    button->setParent(host);
    button->setGeometry(at);
    button->setObjectName(QString::fromLatin1(name));
    gallery::caption(host, QRect(at.left(), at.bottom() + 8, at.width(), 16), note);
    return button;
}

void buildPrimary(QWidget *host)
{
    const int w = 180, h = 50;
    // Columns run from right to left. With a width of 920, column 0 starts at x 700 and column 3
    // at 40; row 1 starts at y 150, below the first row's captions.
    auto at = [&](int col, int row) { return QRect(host->width() - 40 - w - col * (w + 40), 40 + row * 110, w, h); };
    place(host, new PrimaryButton(QStringLiteral("شروع جلسه"), noop, h), at(0, 0), "idle", QStringLiteral("عادی"));
    place(host, new PrimaryButton(QStringLiteral("شروع جلسه"), noop, h), at(1, 0), "hover", QStringLiteral("زیر نشانگر"));
    place(host, new PrimaryButton(QStringLiteral("شروع جلسه"), noop, h), at(2, 0), "press", QStringLiteral("فشرده"));
    place(host, new PrimaryButton(QStringLiteral("شروع جلسه"), {}, h), at(3, 0), "disabled", QStringLiteral("بدون عمل"));
    auto *busy = place(host, new PrimaryButton(QStringLiteral("شروع جلسه"), noop, h), at(0, 1), "busy",
                       QStringLiteral("مشغول"));
    busy->setBusy(true);
    auto *icon = place(host, new PrimaryButton(QStringLiteral("ورود"), noop, h), at(1, 1), "icon",
                       QStringLiteral("با نماد"));
    icon->setIcon(QStringLiteral("login"));
    place(host, new PrimaryButton(QStringLiteral("ثبت پرداخت و بستن جلسه دستگاه شماره دوازده"), noop, h), at(2, 1),
          "long", QStringLiteral("برچسب بلند"));
    auto *busyHover = place(host, new PrimaryButton(QStringLiteral("ذخیره"), noop, h), at(3, 1), "busyHover",
                            QStringLiteral("مشغول زیر نشانگر"));
    // Busy is set at build time and the hover comes later in actPrimary, so the shot shows both
    // states together.
    busyHover->setBusy(true);
}

void actPrimary(QWidget *host)
{
    gallery::hover(gallery::child(host, "hover"));
    // The pressed button is hovered first, as a real pointer would be over it before pressing.
    gallery::hover(gallery::child(host, "press"));
    gallery::press(gallery::child(host, "press"));
    gallery::hover(gallery::child(host, "disabled"));
    gallery::hover(gallery::child(host, "busyHover"));
}

void buildGhost(QWidget *host)
{
    const int w = 170, h = 46;
    // The same right-to-left placement in a single row: at a width of 860 the columns start at
    // 650, 444, 238 and 32.
    auto at = [&](int col) { return QRect(host->width() - 40 - w - col * (w + 36), 36, w, h); };
    place(host, new GhostButton(QStringLiteral("انصراف"), noop, h), at(0), "idle", QStringLiteral("عادی"));
    place(host, new GhostButton(QStringLiteral("انصراف"), noop, h), at(1), "hover", QStringLiteral("زیر نشانگر"));
    auto *icon = place(host, new GhostButton(QStringLiteral("افزودن"), noop, h), at(2), "icon", QStringLiteral("با نماد"));
    icon->setIcon(QStringLiteral("add"));
    place(host, new GhostButton(QStringLiteral("برگشت به فهرست همه دستگاه‌های سالن"), {}, h), at(3), "long",
          QStringLiteral("بلند، بدون عمل"));
}

void actGhost(QWidget *host)
{
    gallery::hover(gallery::child(host, "hover"));
}

gallery::Register shots{
    {.name = QStringLiteral("buttons-primary"), .size = {920, 250}, .build = buildPrimary, .act = actPrimary, .settleMs = 450},
    {.name = QStringLiteral("buttons-ghost"), .size = {860, 130}, .build = buildGhost, .act = actGhost, .settleMs = 300},
};

} // namespace
