/*
 * Shows the floor's tariffs as a flow of cards, or an invitation to make the first one when there
 * are none. The constructor sets up one scroll area that stays; rebuild then makes a fresh content
 * widget from the controller's tariffs and groups and swaps it in, at the start and again on the
 * changed signal. Pointers to widgets inside the content must therefore not be kept across a
 * rebuild. Taps on cards and buttons end in edit, which opens the editor.
 */
#include "features/hall/tariffs_page.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/money.h"
#include "core/safe_call.h"
#include "features/common/empty_state.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "features/hall/tariff_editor.h"
#include "ui/buttons/primary_button.h"
#include "ui/buttons/tap_area.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A package's length. Minutes whose seconds do not fit in 64 bits are told in
// hours and minutes all the same, as formatDuration tells them.
QString packageLength(qint64 minutes)
{
    // An ordinary length such as 90 minutes becomes 5400 seconds and takes this path; the split
    // below serves products that overflow.
    if (const std::optional<qint64> seconds = mulMoney(minutes, 60))
        return formatDuration(*seconds);
    const QString hours = faDigits(minutes / 60) + QStringLiteral(" ساعت");
    // A whole number of hours leaves the minutes part out.
    return minutes % 60 == 0 ? hours : hours + QStringLiteral(" و ") + faDigits(minutes % 60) + QStringLiteral(" دقیقه");
}

// A tariff's card: a glass panel 360 wide that opens the editor.
QWidget *card(const Tariff &tariff, const QStringList &groups, std::function<void()> onTap)
{
    // The tap area is the outermost widget of the card. Its object name is built from the id, so
    // cards of tariffs that share a name can still be told apart.
    auto *area = new TapArea(std::move(onTap));
    area->setObjectName(QStringLiteral("tariff%1").arg(tariff.id));
    area->setFixedWidth(360);
    auto *outer = new QVBoxLayout(area);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new GlassPanel;
    panel->setPadding(QMargins(20, 16, 20, 16));
    panel->setRadius(22);
    outer->addWidget(panel);
    QVBoxLayout *column = panel->contentLayout();
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    auto *name = new TextView(tariff.name, TextRole::cardTitle());
    head->addWidget(name, 1);
    head->addWidget(new Pill(label(tariff.mode), &LauncherPalette::accent));
    column->addLayout(head);

    auto *summary = new TextView(TariffsPage::priceSummary(tariff), TextRole::bodySmall().withHeight(1.5),
                                 &LauncherPalette::textMuted);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWrap(true);
    column->addWidget(summary);
    // One hour is 3600 seconds, priced by the tariff itself rather than read from ratePerHour,
    // which a package may leave at zero.
    auto *hour = new TextView(QStringLiteral("یک ساعت: ") + formatToman(tariff.price(3600)),
                              TextRole::figure().withHeight(1.5), &LauncherPalette::accent);
    hour->setObjectName(QStringLiteral("hour"));
    column->addWidget(hour);
    if (!groups.isEmpty()) {
        auto *used = new TextView(QStringLiteral("گروهها: ") + groups.join(QStringLiteral("، ")),
                                  TextRole::caption().withHeight(1.5), &LauncherPalette::textMuted);
        used->setObjectName(QStringLiteral("groups"));
        column->addWidget(used);
    }
    area->setAccessibleName(tariff.name);
    // The flow lays cards out by their size hint, which counts one line of a
    // wrapped text: the card takes the height of its width instead.
    area->setFixedHeight(area->heightForWidth(area->width()));
    return area;
}

} // namespace

TariffsPage::TariffsPage(FloorController &floor, QWidget *parent) : QWidget(parent), m_floor(floor)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = newKitScrollArea(this);
    column->addWidget(m_scroll);
    // Naming this as the context ends the connection when the page is destroyed, so a later signal
    // cannot call into a dead page.
    connect(&floor, &FloorController::changed, this, [this] { callSafely("TariffsPage", [this] { rebuild(); }); });
    rebuild();
}

QString TariffsPage::priceSummary(const Tariff &t)
{
    // Worked out ahead of the switch but added in two of the modes: a package's summary leaves it
    // out.
    const QString controllers = t.hasControllerRates() ? QStringLiteral("، قیمت دستهای تا ") +
                                                             faDigits(t.maxControllers()) + QStringLiteral(" دسته")
                                                       : QString();
    switch (t.mode) {
    case TariffMode::perMinute:
        return QStringLiteral("ساعتی ") + formatToman(t.ratePerHour) + QStringLiteral("، دقیقهای") + controllers;
    case TariffMode::hourly: {
        QString text = formatToman(t.ratePerHour) + QStringLiteral(" در ساعت");
        // Values of 0 and 1 are left unsaid, while 15 adds the rounding phrase.
        if (t.roundMinutes >= 2)
            text += QStringLiteral("، گرد به ") + faDigits(t.roundMinutes) + QStringLiteral(" دقیقه");
        return text + controllers;
    }
    case TariffMode::package:
        return formatToman(t.packagePrice) + QStringLiteral(" برای ") + packageLength(t.packageMinutes);
    }
    // Reached by a mode value outside the three cases, which gives an empty summary.
    return QString();
}

void TariffsPage::rebuild()
{
    // Filled while it has no parent, so the page keeps the old content until the swap at the end.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 12, 24);
    column->setSpacing(18);

    auto *head = new QHBoxLayout;
    head->setSpacing(16);
    auto *intro = new TextView(QStringLiteral("قیمتگذاری زمان بازی؛ هر دستگاه با تعرفهٔ گروهش شروع میشود و هنگام شروع "
                                              "نشست میتوان تعرفه را عوض کرد."),
                               TextRole::body().withHeight(1.8), &LauncherPalette::textMuted);
    intro->setWrap(true);
    head->addWidget(intro, 1);
    auto *add = new PrimaryButton(QStringLiteral("تعرفهٔ تازه"), [this] { edit(std::nullopt); }, 44);
    add->setIcon(QStringLiteral("add"));
    add->setObjectName(QStringLiteral("newTariff"));
    head->addWidget(add, 0, Qt::AlignVCenter);
    column->addLayout(head);

    // The buttons here and in the head pass no tariff, which opens the editor for a new one.
    if (m_floor.tariffs().empty()) {
        auto *first = new PrimaryButton(QStringLiteral("ساخت اولین تعرفه"), [this] { edit(std::nullopt); }, 48);
        first->setIcon(QStringLiteral("add"));
        first->setFixedWidth(240);
        first->setObjectName(QStringLiteral("firstTariff"));
        auto *empty = new EmptyState(QStringLiteral("sell"), QStringLiteral("هنوز تعرفهای نیست"),
                                     QStringLiteral("اول تعرفه بساز؛ مثلاً «کامپیوتر — ساعتی ۶۰ هزار تومان» تا هنگام "
                                                    "شروع نشست انتخابش کنی."),
                                     first);
        empty->setObjectName(QStringLiteral("noTariffs"));
        empty->setFixedHeight(300);
        column->addWidget(empty);
    } else {
        auto *cards = new QWidget;
        auto *flow = new FlowLayout(cards, 14, 14);
        for (const Tariff &tariff : m_floor.tariffs()) {
            QStringList groups;
            // The groups are scanned for each tariff, so a card names them in the controller's
            // order; a group whose tariffId matches no tariff appears on no card.
            for (const DeviceGroup &g : m_floor.groups()) {
                if (g.tariffId == tariff.id)
                    groups << g.name;
            }
            // The tap holds its own copy of the tariff, since the loop's reference need not last
            // until the card is tapped.
            flow->addWidget(card(tariff, groups, [this, tariff] { edit(tariff); }));
        }
        column->addWidget(cards);
    }
    // Takes the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);

    // Set before the swap, so content() already names the new widget while the old one is being
    // replaced.
    m_content = content;
    replaceKitScrollContent(m_scroll, content);
}

void TariffsPage::edit(const std::optional<Tariff> &tariff)
{
    showTariffEditor(this, m_floor, tariff);
}
