/*
 * Shows closed sessions filtered by period and device, with three total cards above the list. Both
 * filters take the same path: the setter stores the value, updates its control and calls load,
 * which queries the store into m_rows and m_totals and hands over to showRows. showRows turns
 * those members into display text and switches between the list and the empty state. The numbers
 * on the cards come from a separate totals query, not from adding up the listed rows.
 */
#include "features/sessions/sessions_page.h"

#include "base/clock.h"
#include "core/digits.h"
#include "core/floor_controller.h"
#include "features/common/chip_choice.h"
#include "features/common/empty_state.h"
#include "features/common/kpi_card.h"
#include "features/common/text_format.h"
#include "features/sessions/session_list.h"
#include "ui/fields/drop_down.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

SessionsPage::SessionsPage(FloorController &floor, QWidget *parent) : QWidget(parent), m_floor(floor)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *filters = new QWidget;
    auto *flow = new FlowLayout(filters, 10, 10);
    // The chip keys are the period numbers themselves, 0 to 3, so a key goes to setPeriod
    // unchanged. They must stay in step with the cases of periodStart.
    m_periods = new ChipChoice([this](ChipChoice::Key key) { setPeriod(int(*key)); });
    const QString labels[] = {QStringLiteral("امروز"), QStringLiteral("۷ روز اخیر"), QStringLiteral("۳۰ روز اخیر"),
                              QStringLiteral("همه")};
    for (int i = 0; i < 4; ++i)
        m_periods->addChoice(labels[i], i);
    m_periods->setChosen(m_period);
    flow->addWidget(m_periods);
    // Entry 0 stands for all devices, so entry n belongs to m_deviceIds[n - 1]: index 3 picks
    // m_deviceIds[2]. Any index outside the list clears the device filter.
    m_devices = new DropDown([this](int index) {
        setDevice(index > 0 && index <= int(m_deviceIds.size()) ? std::optional(m_deviceIds[std::size_t(index - 1)])
                                                                : std::nullopt);
    });
    const QString all = QStringLiteral("همهٔ دستگاهها");
    m_devices->addItem(all);
    m_devices->setPlaceholderText(all);
    // Names and ids are added in the same pass to keep the two lists aligned; an entry added to
    // one alone would shift the filter to the wrong device.
    for (const Device &d : floor.devices()) {
        m_devices->addItem(d.name);
        m_deviceIds.push_back(d.id);
    }
    m_devices->setMinimumWidth(200);
    flow->addWidget(m_devices);
    column->addWidget(filters);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(14);
    m_cards[0] = new KpiCard(QStringLiteral("receipt_long"), QStringLiteral("تعداد نشست"), QString());
    m_cards[1] = new KpiCard(QStringLiteral("schedule"), QStringLiteral("مجموع زمان بازی"), QString(), QString(),
                             ColorRef(&LauncherPalette::accentDeep));
    m_cards[2] = new KpiCard(QStringLiteral("payments"), QStringLiteral("جمع دریافتی"), QString(), QString(),
                             ColorRef(&LauncherPalette::success));
    for (KpiCard *card : m_cards)
        cards->addWidget(card, 1);
    column->addLayout(cards);

    auto *panel = new GlassPanel;
    panel->setPadding(QMargins(0, 6, 0, 6));
    m_scroll = newKitScrollArea(panel);
    auto *holder = new QWidget;
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    m_list = new SessionList;
    holderColumn->addWidget(m_list);
    holderColumn->addStretch(1);
    setKitScrollContent(m_scroll, holder);
    panel->contentLayout()->addWidget(m_scroll, 1);
    m_empty = new EmptyState(QStringLiteral("history"), QStringLiteral("نشستی در این بازه ثبت نشده"));
    panel->contentLayout()->addWidget(m_empty, 1);
    column->addWidget(panel, 1);

    // Has to come last: showRows writes to the list, the scroll area, the empty state and the
    // cards, which must all exist by then.
    load();
}

// Today counts as one of the days, so the 7-day period goes back six times 24 hours (518400 s)
// from midnight and the 30-day period 29 times (2505600 s). At 15:00 on 10 March, period 1 starts
// at 00:00 on 4 March.
std::optional<QDateTime> SessionsPage::periodStart(int period, const QDateTime &now)
{
    const QDateTime midnight = now.toLocalTime().date().startOfDay();
    switch (period) {
    case 0:
        return midnight;
    case 1:
        return midnight.addSecs(-518400);
    case 2:
        return midnight.addSecs(-2505600);
    default:
        return std::nullopt;
    }
}

void SessionsPage::setPeriod(int period)
{
    // Out-of-range numbers move to the nearest period: -1 becomes 0 and 9 becomes 3, so a chip
    // exists for the stored value.
    m_period = std::clamp(period, 0, 3);
    m_periods->setChosen(m_period);
    load();
}

void SessionsPage::setDevice(std::optional<qint64> deviceId)
{
    m_deviceId = deviceId;
    int index = 0;
    for (std::size_t i = 0; i < m_deviceIds.size(); ++i) {
        // The + 1 skips the entry for all devices, the reverse of the mapping in the drop-down's
        // callback.
        if (deviceId && m_deviceIds[i] == *deviceId)
            index = int(i) + 1;
    }
    m_devices->setCurrentIndex(index);
    load();
}

QString SessionsPage::nameOf(qint64 deviceId) const
{
    for (const Device &d : m_floor.devices()) {
        if (d.id == deviceId)
            return d.name;
    }
    return removedDevice;
}

void SessionsPage::load()
{
    const QDateTime now = Clock::now();
    const std::optional<QDateTime> from = periodStart(m_period, now);
    // The two reads succeed or fail together. If the totals query throws after the rows were read,
    // the rows are cleared as well, so the list and the cards never show different filters.
    try {
        m_rows = m_floor.store().closedSessions(m_deviceId, listLimit, from);
        m_totals = m_floor.store().closedSessionTotals(m_deviceId, from, now);
    } catch (const std::exception &e) {
        qWarning("SessionsPage: the sessions could not be read: %s", e.what());
        m_rows.clear();
        m_totals = {};
        toast(this, QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن"));
    }
    // Runs after a failure too, so that rows of the previous filter do not stay on screen.
    showRows();
}

void SessionsPage::showRows()
{
    const QDateTime now = Clock::now();
    std::vector<SessionList::Row> rows;
    rows.reserve(m_rows.size());
    // The names are gathered once into a hash, so the up to 500 rows need no search through the
    // devices each. An id missing from it shows as removedDevice.
    QHash<qint64, QString> names;
    for (const Device &d : m_floor.devices())
        names.insert(d.id, d.name);
    for (const SessionRow &s : m_rows) {
        SessionList::Row row;
        row.device = names.value(s.deviceId, removedDevice);
        row.start = jalaliDayTime(s.startedAt);
        row.played = formatDuration(s.playedSeconds(now));
        // The tariff name always comes first; customer and note join it only when present and not
        // empty, so no stray separators appear.
        QStringList details{s.tariff.name};
        if (s.customer && !s.customer->isEmpty())
            details << *s.customer;
        if (s.note && !s.note->isEmpty())
            details << *s.note;
        row.details = details.join(QStringLiteral("، "));
        if (s.itemsTotal > 0)
            row.buffet = QStringLiteral("بوفه ") + formatToman(s.itemsTotal);
        if (s.discount > 0)
            row.discount = QStringLiteral("تخفیف ") + formatToman(s.discount);
        row.amount = formatToman(s.amount.value_or(0));
        rows.push_back(std::move(row));
    }
    m_list->setRows(std::move(rows));
    // Tests m_rows because the local rows has been moved from by now. Exactly one of the two
    // widgets is visible.
    m_scroll->setVisible(!m_rows.empty());
    m_empty->setVisible(m_rows.empty());

    m_cards[0]->setValue(faDigits(m_totals.sessions));
    // formatDuration takes seconds while the total is in minutes: 90 minutes are passed as 5400.
    m_cards[1]->setValue(formatDuration(m_totals.minutes * 60));
    m_cards[2]->setValue(formatToman(m_totals.amount));
}
