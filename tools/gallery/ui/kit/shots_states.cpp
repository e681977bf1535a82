// A sign-in form showing an error under its fields, and a window caught in
// the middle of a theme switch.
#include "tools/gallery/gallery.h"

#include "core/theme_controller.h"
#include "features/common/pill.h"
#include "features/common/sliding_tabs.h"
#include "ui/brand/art_backdrop.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/app_field.h"
#include "ui/fields/text_controller.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_view.h"
#include "ui/motion/shake.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Shared base of both shots. The column ends after the password field without a stretch, so that
// callers can append their own rows directly under it.
GlassPanel *signInCard(QWidget *host, const QRect &at)
{
    // Created before the card so that it is stacked underneath. Its geometry is copied from host
    // once, with no layout to follow later changes, so host must already have its final size.
    auto *backdrop = new ArtBackdrop(0.5, host);
    backdrop->setGeometry(host->rect());
    auto *card = new GlassPanel(host);
    card->setRadius(28);
    card->setPadding(QMargins(26, 24, 26, 24));
    card->setGeometry(at);
    QVBoxLayout *column = card->contentLayout();
    column->setSpacing(14);
    column->addWidget(new SlidingTabs({QStringLiteral("رمز عبور"), QStringLiteral("کد پیامکی")},
                                      {QStringLiteral("lock"), QStringLiteral("message")}, 0));
    // The controller is parented to the card, so it lives as long as the form that shows its text.
    column->addWidget(new AppField(QStringLiteral("شناسه حساب"), new TextController(QStringLiteral("hall-42"), card),
                                   QStringLiteral("person")));
    auto *password = new AppField(QStringLiteral("رمز عبور"), new TextController(QStringLiteral("wrong-pass"), card),
                                  QStringLiteral("lock"));
    password->setObscure(true);
    column->addWidget(password);
    return card;
}

void buildError(QWidget *host)
{
    GlassPanel *card = signInCard(host, QRect(60, 30, 400, 420));
    auto *error = new TextView(QStringLiteral("شناسه یا رمز عبور درست نیست؛ دوباره تلاش کن."),
                               appTextStyle(12.5).withWeight(700).withHeight(1.6), &LauncherPalette::danger);
    error->setWrap(true);
    // actError finds the label by this name; change both together.
    error->setObjectName(QStringLiteral("error"));
    card->contentLayout()->addWidget(error);
    card->contentLayout()->addWidget(new PrimaryButton(QStringLiteral("ورود"), [] {}, 50));
    card->contentLayout()->addStretch();
    new Shake(error);
}

// Runs on the finished form: finds the label by name, then the Shake among its children, and sets
// it off. The label must exist, since the lookup result is used directly.
void actError(QWidget *host)
{
    if (auto *shake = gallery::child(host, "error")->findChild<Shake *>())
        shake->setTrigger(1);
}

void buildBlend(QWidget *host)
{
    GlassPanel *card = signInCard(host, QRect(40, 30, 400, 440));
    // Has no parent yet. addLayout below hands the row to the card's column, and its widgets then
    // become children of the card.
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new Pill(QStringLiteral("آزاد"), &LauncherPalette::success, QStringLiteral("check_circle")));
    row->addWidget(new Pill(QStringLiteral("وقت اضافه"), &LauncherPalette::danger, QStringLiteral("alarm_on")));
    row->addStretch();
    card->contentLayout()->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Stretch factors 1 and 2 split the width. Of 400, the padding takes 52 and the spacing 12,
    // which leaves 336: about 112 for this button and 224 for the next, if their minimum sizes
    // allow.
    buttons->addWidget(new GhostButton(QStringLiteral("انصراف"), [] {}, 46), 1);
    buttons->addWidget(new PrimaryButton(QStringLiteral("ورود"), [] {}, 46), 2);
    card->contentLayout()->addLayout(buttons);
}

void actBlend(QWidget *host)
{
    // Caught part way through the 600 ms blend to the light theme.
    PaletteScope::controllerOf(host)->setTheme(ThemeId::braxLight);
}

// The blend shot starts from the dark theme only, because actBlend switches to the light one and a
// light start would leave nothing to blend. Its 260 ms must stay below the 600 ms of the blend, or
// the picture would show the finished light theme.
gallery::Register shots{
    {.name = QStringLiteral("fields-error"), .size = {520, 480}, .build = buildError, .act = actError, .settleMs = 500},
    {.name = QStringLiteral("theme-blend"), .size = {480, 500}, .build = buildBlend, .act = actBlend, .settleMs = 260,
     .alone = true, .onlyTheme = ThemeId::braxDark},
};

} // namespace
