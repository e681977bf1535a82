/*
 * Shows what a device is doing now and keeps that current from the floor clock. The constructor
 * connects the clock's signal to tick and then calls tick itself, so the card has content from the
 * start. Each tick reads the device and its session again and takes one of two paths: a state with
 * a note and a button, or the rows made by rowsFor. Either path builds a new body only when its
 * labels differ from the stored ones or the card passes between the two; otherwise a running
 * session just gets new values in its existing rows.
 */
#include "features/dashboard/live_card.h"

#include "core/device_report.h"
#include "core/floor_controller.h"
#include "core/pricing.h"
#include "core/store.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/dash_state_look.h"
#include "features/dashboard/device_dashboard_state.h"
#include "features/dashboard/info_row.h"
#include "ui/buttons/ghost_button.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QVBoxLayout>

#include <cstdlib>

LiveCard::LiveCard(DeviceDashboardState &state, const Device &device, QWidget *parent)
    : QWidget(parent), m_state(state), m_device(device)
{
    setObjectName(QStringLiteral("liveCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    m_pill = new Pill(QString(), &LauncherPalette::accent);
    // The empty widget is a placeholder body: m_built is still false, so the first tick replaces
    // it through setBody.
    m_card = new DashCard(QString(), QString(), new QWidget, m_pill);
    col->addWidget(m_card);
    connect(&state.floor(), &FloorController::nowChanged, this, &LiveCard::tick);
    // This must come after m_card and m_pill are created, since tick uses both at once.
    tick(state.floor().now());
}

// The labels of the result decide whether tick rebuilds the body. A row that appears, goes or
// changes its label therefore costs a rebuild, while a new value does not.
std::vector<LiveCard::Row> LiveCard::rowsFor(const Device &device, const SessionRow &session,
                                             const QDateTime &now) const
{
    std::vector<Row> rows;
    const QString customer = session.customer.value_or(QString()).trimmed();
    rows.push_back({QStringLiteral("مشتری"), customer.isEmpty() ? QStringLiteral("مهمان") : customer});
    rows.push_back({QStringLiteral("تعرفه"), session.tariff.name});
    rows.push_back({QStringLiteral("شروع"), formatHm(session.startedAt)});
    rows.push_back({QStringLiteral("بازیشده"), formatPlayDuration(session.playedSeconds(now))});
    // A session without a remaining time gets no row for it. From 0 down, the label changes to the
    // overrun and the minus sign is dropped, so -90 is shown as 90 seconds past the limit in the
    // danger colour.
    if (const std::optional<qint64> r = session.remainingSeconds(now)) {
        if (*r < 1)
            rows.push_back({QStringLiteral("از سقف گذشته"), formatPlayDuration(std::llabs(*r)), 1});
        else
            rows.push_back({QStringLiteral("باقیمانده"), formatPlayDuration(*r)});
    }
    if (session.tariff.hasControllerRates())
        rows.push_back({QStringLiteral("دسته"), faDigits(QString::number(session.controllersNow())) +
                                                   QStringLiteral(" دسته")});
    if (device.kind == DeviceKind::console) {
        // The current game is asked of the store on each call, so on each tick of a console with a
        // session. A failure is logged and costs this one row; the rows around it still appear.
        try {
            if (const std::optional<GamePlay> game = m_state.floor().store().currentGame(session.id))
                rows.push_back({QStringLiteral("بازی فعلی"), game->game, 2});
        } catch (const std::exception &e) {
            qWarning("dashboard: current game: %s", e.what());
        }
    }
    rows.push_back({QStringLiteral("مبلغ تا الان"), formatToman(session.amountAt(now)), 2});
    if (session.itemsTotal > 0)
        rows.push_back({QStringLiteral("خوراکی"), formatToman(session.itemsTotal)});
    return rows;
}

void LiveCard::tick(const QDateTime &now)
{
    // When the state no longer finds the device, the copy from the last successful look-up goes on
    // being used.
    if (const Device *fresh = m_state.findDevice())
        m_device = *fresh;
    const Device &device = m_device;
    const SessionRow *session = m_state.floor().sessionOf(device.id);
    const DeviceState state = deviceStateOf(device, session, now);
    const ColorRef::Role role = dashStateRole(state);
    m_card->setIcon(dashStateIcon(state));
    m_card->setColor(ColorRef(role));
    // Both paths below fill this again, whether or not they rebuild widgets, so lines() matches
    // the latest tick.
    m_lines.clear();

    if (!session) {
        m_card->setTitle(QStringLiteral("وضعیت لحظهای"));
        m_pill->hide();
        // A device in maintenance shows its own note, or a standard text when the note is absent
        // or blank. The note is dereferenced only after its trimmed text proved non-empty, so it
        // has a value there.
        const QString note = device.maintenance
                                 ? (device.note.value_or(QString()).trimmed().isEmpty()
                                        ? QStringLiteral("در حال تعمیر؛ نشست نمیگیرد")
                                        : device.note->trimmed())
                                 : QStringLiteral("آمادهٔ شروع نشست");
        // These are all the things the body without a session is built from: the maintenance flag
        // picks the button, and the note and state are its texts. As nothing in that body is
        // updated in place, a change in one of them must lead to a rebuild.
        const QStringList labels{QStringLiteral("free"), device.maintenance ? QStringLiteral("m") : QString(), note,
                                 label(state)};
        if (!m_built || m_hadSession || labels != m_labels) {
            auto *body = new QWidget;
            auto *col = new QVBoxLayout(body);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(6);
            auto *big = new TextView(label(state), TextRole::screenTitle(), role);
            col->addWidget(big);
            auto *sub = new TextView(note, TextRole::body(), &LauncherPalette::textMuted);
            sub->setWrap(true);
            col->addWidget(sub);
            col->addSpacing(8);
            GhostButton *button;
            if (!device.maintenance) {
                // The button only switches the dashboard to the session tab; it starts nothing by
                // itself.
                button = new GhostButton(QStringLiteral("شروع نشست"), [this] { m_state.setTab(DashTab::session); }, 42);
                button->setIcon(QStringLiteral("play_arrow"));
            } else {
                button = new GhostButton(QStringLiteral("رفتن به کنترل"), [this] { m_state.setTab(DashTab::control); },
                                         42);
                button->setIcon(QStringLiteral("build"));
            }
            button->setObjectName(QStringLiteral("liveButton"));
            col->addWidget(button, 0, Qt::AlignLeading);
            m_card->setBody(body);
            m_labels = labels;
        }
        m_lines << label(state) << note;
        // The flag is set after the comparison above, which needs its value from the previous tick
        // to notice that a session has ended.
        m_hadSession = false;
        m_built = true;
        return;
    }

    m_card->setTitle(QStringLiteral("نشست جاری"));
    m_pill->setLabel(label(state));
    m_pill->setColor(role);
    m_pill->show();
    const std::vector<Row> rows = rowsFor(device, *session, now);
    // Only labels are compared, so times and amounts that move with the clock do not replace the
    // widgets.
    QStringList labels;
    for (const Row &r : rows)
        labels << r.label;
    auto colorOf = [](int c) -> std::optional<ColorRef> {
        if (c == 1)
            return ColorRef(&LauncherPalette::danger);
        if (c == 2)
            return ColorRef(&LauncherPalette::accent);
        // Code 0 passes no colour at all and leaves the choice to InfoRow.
        return std::nullopt;
    };
    if (!m_built || !m_hadSession || labels != m_labels) {
        auto *body = new QWidget;
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        for (const Row &r : rows)
            col->addWidget(new InfoRow(r.label, r.value, colorOf(r.color)));
        col->addSpacing(10);
        auto *manage =
            new GhostButton(QStringLiteral("مدیریت نشست"), [this] { m_state.setTab(DashTab::session); }, 42);
        manage->setIcon(QStringLiteral("tune"));
        manage->setObjectName(QStringLiteral("liveButton"));
        col->addWidget(manage, 0, Qt::AlignLeading);
        m_card->setBody(body);
        m_labels = labels;
    } else {
        // The layout made each InfoRow a direct child of the body in the order of rows, and the
        // labels are unchanged, so views[i] still belongs to rows[i].
        const QList<InfoRow *> views = m_card->body()->findChildren<InfoRow *>(QString(), Qt::FindDirectChildrenOnly);
        for (int i = 0; i < views.size() && i < int(rows.size()); ++i) {
            views[i]->setValue(rows[i].value);
            views[i]->setColor(colorOf(rows[i].color));
        }
    }
    for (const Row &r : rows)
        m_lines << r.label + QStringLiteral(": ") + r.value;
    m_hadSession = true;
    m_built = true;
}

QStringList LiveCard::lines() const
{
    return m_lines;
}

QString LiveCard::title() const
{
    return m_card->title();
}
