// Pills, balance pills, section titles, empty states, figure cards and tabs.
#include "tools/gallery/gallery.h"

#include "features/common/balance_pill.h"
#include "features/common/empty_state.h"
#include "features/common/kpi_card.h"
#include "features/common/pill.h"
#include "features/common/section_title.h"
#include "features/common/sliding_tabs.h"
#include "features/common/text_format.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void buildPills(QWidget *host)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    // Starts a new line of pills. The layout joins the column at once, so lines appear in the
    // order of the calls and belong to the column before anything is put in them.
    auto row = [&] {
        auto *r = new QHBoxLayout;
        r->setSpacing(10);
        column->addLayout(r);
        return r;
    };
    QHBoxLayout *states = row();
    // A pill is given a pointer to a palette member, not a fixed colour, so each state here is a
    // label, a palette entry and an icon name.
    states->addWidget(new Pill(QStringLiteral("آزاد"), &LauncherPalette::success, QStringLiteral("check_circle")));
    states->addWidget(new Pill(QStringLiteral("مشغول"), &LauncherPalette::accent, QStringLiteral("sports_esports")));
    states->addWidget(new Pill(QStringLiteral("مکث"), &LauncherPalette::warning, QStringLiteral("pause_circle")));
    states->addWidget(new Pill(QStringLiteral("وقت اضافه"), &LauncherPalette::danger, QStringLiteral("alarm_on")));
    states->addWidget(new Pill(QStringLiteral("در تعمیر"), &LauncherPalette::textMuted, QStringLiteral("build_circle")));
    // The trailing stretch takes the spare width; without it the pills would have to share the
    // whole line between them.
    states->addStretch();
    QHBoxLayout *plain = row();
    // This line covers the optional arguments: no icon at all, an icon with the last flag set, and
    // the flag set with an empty icon name, which is how the icon is skipped when a later argument
    // is needed.
    plain->addWidget(new Pill(faDigits(QStringLiteral("12 دستگاه")), &LauncherPalette::accent));
    plain->addWidget(new Pill(QStringLiteral("بدون نماد"), &LauncherPalette::accentCyan));
    plain->addWidget(new Pill(QStringLiteral("پررنگ"), &LauncherPalette::accent, QStringLiteral("star"), true));
    plain->addWidget(new Pill(QStringLiteral("خطر"), &LauncherPalette::danger, QString(), true));
    plain->addStretch();
    QHBoxLayout *balances = row();
    // The sign is what varies: one amount below zero, zero itself, and two above it, the last with
    // seven digits to show a wide pill.
    balances->addWidget(new BalancePill(-500));
    balances->addWidget(new BalancePill(0));
    balances->addWidget(new BalancePill(20000));
    balances->addWidget(new BalancePill(1234567));
    balances->addStretch();
    column->addStretch();
}

void buildTitles(QWidget *host)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(22);
    // Three steps of the same title: alone, with a subtitle, and with a subtitle plus a widget at
    // its end. The button's callback is empty, since nothing is pressed in this shot.
    column->addWidget(new SectionTitle(QStringLiteral("دستگاه‌ها")));
    column->addWidget(new SectionTitle(QStringLiteral("جلسه‌های امروز"), faDigits(QStringLiteral("14 جلسه، 3 باز"))));
    column->addWidget(new SectionTitle(QStringLiteral("تعرفه‌ها"), QStringLiteral("نرخ ساعتی هر گروه"),
                                       new GhostButton(QStringLiteral("افزودن"), [] {}, 40)));
    column->addStretch();
}

void buildEmpty(QWidget *host)
{
    // Two empty states stand side by side with no outer margins: the short form with icon and
    // title only, then the full form with an explanation and a button.
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new EmptyState(QStringLiteral("inbox"), QStringLiteral("هنوز جلسه‌ای نیست")));
    row->addWidget(new EmptyState(
        QStringLiteral("sports_esports"), QStringLiteral("دستگاهی تعریف نشده"),
        QStringLiteral("برای شروع، اولین دستگاه سالن را اضافه کن؛ بعد می‌توانی گروه و تعرفه هم بسازی."),
        new PrimaryButton(QStringLiteral("افزودن دستگاه"), [] {}, 44)));
}

void buildKpi(QWidget *host)
{
    gallery::testBackdrop(host);
    auto *grid = new QHBoxLayout(host);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setSpacing(16);
    // The three cards differ in their optional parts: a caption with the default colour, a colour
    // with an empty caption, and both together.
    grid->addWidget(new KpiCard(QStringLiteral("payments"), QStringLiteral("درآمد امروز"), formatToman(2450000),
                                faDigits(QStringLiteral("از 18 جلسه"))));
    grid->addWidget(new KpiCard(QStringLiteral("sports_esports"), QStringLiteral("دستگاه‌های مشغول"),
                                faDigits(QStringLiteral("7 از 12")), QString(), ColorRef(&LauncherPalette::success)));
    // This card is the overflow case: a nine-digit amount stands in the figure's place, whatever
    // the title says, and the caption is a long sentence whose own text says it must be cut to one
    // line.
    grid->addWidget(new KpiCard(QStringLiteral("timer"), QStringLiteral("مجموع زمان بازی"), formatToman(987654321),
                                QStringLiteral("متن زیرین بسیار بلندی که باید در یک خط بریده شود"),
                                ColorRef(&LauncherPalette::warning)));
}

void buildTabs(QWidget *host)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(24);
    const QStringList labels{QStringLiteral("رمز عبور"), QStringLiteral("کد پیامکی")};
    const QStringList icons{QStringLiteral("lock"), QStringLiteral("message")};
    // Both tab bars start at index 0. This one is left alone, while the one below is moved by the
    // shot's action, so the picture holds the two positions together.
    column->addWidget(new SlidingTabs(labels, icons, 0));
    auto *second = new SlidingTabs(labels, icons, 0);
    // The action in the shot list finds the bar by this name, so the two strings must stay equal.
    second->setObjectName(QStringLiteral("switching"));
    column->addWidget(second);
    column->addStretch();
}

// Only the tabs need an action; the other shots leave `act` and `settleMs` at their defaults. The
// cast in that action is unchecked, so the object named "switching" must really be a
// `SlidingTabs`. The 500 ms wait gives the bar time to slide to index 1 before the picture.
gallery::Register shots{
    {.name = QStringLiteral("pieces-pills"), .size = {620, 160}, .build = buildPills},
    {.name = QStringLiteral("pieces-titles"), .size = {560, 200}, .build = buildTitles},
    {.name = QStringLiteral("pieces-empty"), .size = {860, 340}, .build = buildEmpty},
    {.name = QStringLiteral("pieces-kpi"), .size = {900, 140}, .build = buildKpi},
    {.name = QStringLiteral("pieces-tabs"), .size = {460, 180}, .build = buildTabs,
     .act = [](QWidget *host) { static_cast<SlidingTabs *>(gallery::child(host, "switching"))->setIndex(1); },
     .settleMs = 500},
};

} // namespace
