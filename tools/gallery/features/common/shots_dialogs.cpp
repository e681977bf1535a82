// Dialogs over a page on the art backdrop: confirm, dangerous confirm, a form
// with icon and subtitle, and content taller than the window.
#include "tools/gallery/gallery.h"

#include "features/common/dialogs.h"
#include "features/common/kpi_card.h"
#include "features/common/number_field.h"
#include "features/common/section_title.h"
#include "features/common/text_format.h"
#include "ui/brand/art_backdrop.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/app_field.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_view.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A page of the shell under the dialog: the backdrop and a few cards.
void page(QWidget *host)
{
    // Both layers are direct children of the host and are placed by hand from its current rect, so
    // the host must already have its final size; a later resize would not move them. The order
    // matters too: a sibling created later is stacked above, which keeps the cards in front of the
    // backdrop.
    auto *backdrop = new ArtBackdrop(0.8, host);
    backdrop->setGeometry(host->rect());
    auto *content = new QWidget(host);
    content->setGeometry(host->rect());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(18);
    // The title and cards are created without a parent; adding them to a layout installed on
    // `content` hands them over to that widget.
    column->addWidget(new SectionTitle(QStringLiteral("داشبورد"), QStringLiteral("خلاصه امروز سالن")));
    auto *grid = new QGridLayout;
    grid->setSpacing(16);
    grid->addWidget(new KpiCard(QStringLiteral("payments"), QStringLiteral("درآمد امروز"), formatToman(2450000)), 0, 0);
    grid->addWidget(new KpiCard(QStringLiteral("sports_esports"), QStringLiteral("دستگاه‌های مشغول"),
                                faDigits(QStringLiteral("7 از 12")), QString(), ColorRef(&LauncherPalette::success)),
                    0, 1);
    grid->addWidget(new KpiCard(QStringLiteral("timer"), QStringLiteral("زمان بازی"), faDigits(QStringLiteral("38:20")),
                                QString(), ColorRef(&LauncherPalette::warning)),
                    1, 0);
    grid->addWidget(new KpiCard(QStringLiteral("groups"), QStringLiteral("مشتری‌ها"), faDigits(QStringLiteral("146"))),
                    1, 1);
    column->addLayout(grid);
    // The stretch takes the height left under the grid, so the cards stay at the top.
    column->addStretch();
}

// One flag drives the whole dialog: it picks the title, the message and the button label, and is
// also passed on as the last argument, so the wording and the danger styling can't drift apart.
void confirm(QWidget *host, bool danger)
{
    showConfirmDialog(host, danger ? QStringLiteral("حذف مشتری") : QStringLiteral("بستن صندوق"),
                      danger ? QStringLiteral("«علی رضایی» با بدهی ۴۵٬۰۰۰ تومان حذف شود؟ این کار برگشت ندارد.")
                             : QStringLiteral("صندوق این شیفت بسته شود؟ پس از بستن، گزارش شیفت ثبت می‌شود."),
                      danger ? QStringLiteral("حذف کن") : QStringLiteral("بستن صندوق"), {}, danger);
}

void form(QWidget *host)
{
    AppDialogOptions options;
    options.icon = QStringLiteral("payments");
    options.subtitle = QStringLiteral("مبلغ را به تومان وارد کن؛ اعتبار بلافاصله به کیف پول مشتری اضافه می‌شود.");
    // Made outside the builder and captured by pointer, because the fields built later keep using
    // them; they are handed the host, not the dialog, and must outlive the fields. The amount
    // starts at 50000 and the note starts empty.
    auto *amount = new TextController(QStringLiteral("50000"), host);
    auto *note = new TextController(QString(), host);
    showAppDialog(
        host, QStringLiteral("شارژ کیف پول"),
        [amount, note](AppDialog *dialog) -> QWidget * {
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(14);
            column->addWidget(new NumberField(QStringLiteral("مبلغ"), amount, QStringLiteral("تومان")));
            column->addWidget(new AppField(QStringLiteral("یادداشت"), note, QStringLiteral("edit")));
            column->addSpacing(6);
            // Pressing the button closes the dialog with `true` as its result. The result callback
            // below takes the value and does nothing with it, so no payment is recorded from the
            // gallery.
            column->addWidget(new PrimaryButton(QStringLiteral("ثبت شارژ"), [dialog] { dialog->pop(true); }, 50));
            return content;
        },
        [](const QVariant &) {}, options);
}

void tall(QWidget *host)
{
    showAppDialog(
        host, QStringLiteral("راهنمای تعرفه‌ها"),
        [](AppDialog *) -> QWidget * {
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(10);
            // Fourteen paragraphs are enough to overflow the 420 high window of this shot. Taking
            // 13.5 × 1.9, about 25.7, as the line height, even unwrapped lines need about 359 plus
            // 13 gaps of 10, some 489 in all, and wrapping only adds to that.
            for (int i = 1; i <= 14; ++i) {
                auto *line = new TextView(QStringLiteral("نکتهٔ ") + faDigits(QString::number(i)) + QStringLiteral(": هر تعرفه نرخ ساعتی، حداقل زمان و گرد کردن خودش را دارد؛ تغییر تعرفه فقط روی نشست‌های بعدی اثر می‌گذارد."),
                                          appTextStyle(13.5).withHeight(1.9), &LauncherPalette::textMuted);
                // Without wrapping, each of these long sentences would ask for its full width on a
                // single line.
                line->setWrap(true);
                column->addWidget(line);
            }
            return content;
        },
        [](const QVariant &) {});
}

// Each entry builds the same page first and opens its dialog in `act`, on the same host. `form`
// and `tall` already take just the host and are passed directly, while `confirm` needs a lambda to
// fix its flag. Designated initializers have to keep the declaration order of the fields, so a new
// one can't be slotted in anywhere.
gallery::Register shots{
    {.name = QStringLiteral("dialog-confirm"), .size = {900, 560}, .build = page,
     .act = [](QWidget *host) { confirm(host, false); }, .settleMs = 100},
    {.name = QStringLiteral("dialog-confirm-danger"), .size = {900, 560}, .build = page,
     .act = [](QWidget *host) { confirm(host, true); }, .settleMs = 100},
    {.name = QStringLiteral("dialog-form"), .size = {900, 600}, .build = page, .act = form, .settleMs = 100},
    {.name = QStringLiteral("dialog-scrolling"), .size = {700, 420}, .build = page, .act = tall, .settleMs = 100},
};

} // namespace
