/*
 * Shows the device at the head of the dashboard and keeps it current at two rates. The constructor
 * makes the lasting widgets and ties tick to the floor's clock; rebuild stores the device and the
 * layout flag, remakes the pills that don't follow the clock, and ends with a tick. tick works out
 * the state from device, session and time, and from it sets the state pill, the model's colour,
 * the start button and the live figures. The role it stores also tints the background in
 * paintEvent. Before the first rebuild there is no device and a tick does nothing.
 */
#include "features/dashboard/dash_header.h"

#include "core/floor_controller.h"
#include "core/pricing.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "features/dashboard/dash_state_look.h"
#include "features/dashboard/device_dashboard_state.h"
#include "features/dashboard/model_painter.h"
#include "ui/buttons/icon_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kPad = 18;
constexpr qreal kCorner = 28;

} // namespace

DashHeader::DashHeader(DeviceDashboardState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("dashHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPad, kPad, kPad, kPad);
    row->setSpacing(16);

    m_model = new ModelPainter(this);
    row->addWidget(m_model, 0, Qt::AlignVCenter);

    auto *title = new QWidget(this);
    auto *titleCol = new QVBoxLayout(title);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->setSpacing(8);
    m_name = new TextView(QString(), TextRole::screenTitle(), &LauncherPalette::text, title);
    m_name->setObjectName(QStringLiteral("dashName"));
    titleCol->addWidget(m_name);
    m_pillBox = new QWidget(title);
    m_pills = new FlowLayout(m_pillBox, 8, 8);
    m_pills->setContentsMargins(0, 0, 0, 0);
    titleCol->addWidget(m_pillBox);
    // This pill goes in first and stays at index 0; rebuild counts on that when it clears the
    // others.
    m_statePill = new Pill(QString(), &LauncherPalette::success);
    m_statePill->setObjectName(QStringLiteral("statePill"));
    m_pills->addWidget(m_statePill);
    row->addWidget(title, 1, Qt::AlignVCenter);

    // The button starts nothing itself: it only switches the dashboard to the session tab.
    m_start = new PrimaryButton(QStringLiteral("شروع نشست"), [this] { m_state.setTab(DashTab::session); }, 48, this);
    m_start->setObjectName(QStringLiteral("headerStart"));
    m_start->setIcon(QStringLiteral("play_arrow"));
    m_start->setFixedWidth(170);
    row->addWidget(m_start, 0, Qt::AlignVCenter);

    m_live = new QWidget(this);
    auto *liveCol = new QVBoxLayout(m_live);
    liveCol->setContentsMargins(0, 0, 0, 0);
    liveCol->setSpacing(0);
    m_clock = new TextView(QString(), TextRole::screenTitle().withSize(30).withHeight(1.25), &LauncherPalette::text,
                           m_live);
    m_clock->setObjectName(QStringLiteral("headerClock"));
    // The clock's digits keep their left to right order even where the layout runs right to left.
    m_clock->setDirection(Qt::LeftToRight);
    m_clock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount = new TextView(QString(), TextRole::figure(), &LauncherPalette::accent, m_live);
    m_amount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_customer = new TextView(QString(), TextRole::bodySmall(), &LauncherPalette::textMuted, m_live);
    m_customer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (TextView *t : {m_clock, m_amount, m_customer})
        liveCol->addWidget(t);
    row->addWidget(m_live, 0, Qt::AlignVCenter);

    m_close = new IconButton(QStringLiteral("close"), &LauncherPalette::textMuted, QStringLiteral("بستن"),
                             [this] { m_state.close(); }, 38, this);
    m_close->setObjectName(QStringLiteral("dashClose"));
    row->addWidget(m_close, 0, Qt::AlignTop);

    // With this as the context object the connection ends with the header, so the lambda can't run
    // on a destroyed one.
    connect(&m_state.floor(), &FloorController::nowChanged, this, [this](const QDateTime &now) { tick(now); });
}

void DashHeader::rebuild(const Device &device, bool wide)
{
    // A copy is kept because ticks arrive between builds, when no device is passed in.
    m_device = device;
    m_wide = wide;
    m_name->setText(device.name);

    const std::optional<AgentRow> agent = m_state.agentOf(device);
    const bool online = m_state.isOnline(agent);
    const DeviceGroup *group = m_state.floor().groupOf(device);

    // Every pill but the state's is made again.
    while (m_pills->count() > 1) {
        // Taking index 1 moves the next pill down to it, so the index never advances: with four
        // pills, three rounds leave the state pill alone.
        QLayoutItem *item = m_pills->takeAt(1);
        if (QWidget *w = item->widget()) {
            // Out of sight now: the deferred delete may come after a paint.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and a layout item doesn't own its widget, so
        // the two are deleted separately.
        delete item;
    }
    auto add = [this](const QString &text, ColorRef color, const QString &icon) {
        auto *pill = new Pill(text, color, icon);
        m_pills->addWidget(pill);
    };
    // The group's name replaces the kind's label when there is a group; the icon follows the kind
    // either way.
    add(group ? group->name : label(device.kind), &LauncherPalette::textMuted, dashKindIcon(device.kind));
    add(label(device.effectiveModel()), &LauncherPalette::accentDeep, QStringLiteral("view_in_ar"));
    // Only a console without an agent gets no agent pill; a console that has one shows it as
    // connected or cut off like any other device.
    if (!(device.kind == DeviceKind::console && !agent)) {
        if (online)
            add(QStringLiteral("ایجنت متصل"), &LauncherPalette::success, QStringLiteral("lan"));
        else if (agent)
            add(QStringLiteral("ایجنت قطع"), &LauncherPalette::danger, QStringLiteral("lan"));
        else
            add(QStringLiteral("بدون ایجنت"), &LauncherPalette::textMuted, QStringLiteral("lan"));
    }
    const auto alert = m_state.floor().deviceAlerts().constFind(device.id);
    if (alert != m_state.floor().deviceAlerts().constEnd() && !alert->isEmpty())
        add(*alert, &LauncherPalette::warning, QStringLiteral("warning_amber"));
    // Ticking at once sets the state and the figures for the new device without waiting for the
    // clock.
    tick(m_state.floor().now());
}

void DashHeader::tick(const QDateTime &now)
{
    if (!m_device)
        return;
    // The snapshot may be newer than the device kept at the last build.
    if (const Device *fresh = m_state.findDevice())
        m_device = *fresh;
    // If the lookup found nothing, this is still the copy from the last build. The reference is
    // taken after the refresh, so the rest of the tick reads one device.
    const Device &device = *m_device;
    const SessionRow *session = m_state.floor().sessionOf(device.id);
    m_deviceState = deviceStateOf(device, session, now);
    m_role = dashStateRole(m_deviceState);
    m_statePill->setLabel(label(m_deviceState));
    m_statePill->setIcon(dashStateIcon(m_deviceState));
    m_statePill->setColor(m_role);
    // The role is a pointer to a palette member, read here from the palette in force. The model
    // receives the resulting colour, so each tick resolves it again.
    m_model->set(ModelPainter::primsOf(device.effectiveModel()), (*PaletteScope::of(this)).*m_role);

    // The start button needs no session and the live column needs one, so they never show
    // together. In the narrow layout, or for a device in maintenance without a session, both are
    // hidden.
    m_start->setVisible(m_wide && !session && !device.maintenance);
    m_live->setVisible(m_wide && session);
    // Without a session the old texts stay in place; the column is hidden, and the text getters
    // then return an empty string.
    if (session) {
        const std::optional<qint64> remaining = session->remainingSeconds(now);
        // With 600 seconds remaining and no overtime the clock gets 600; in overtime, or with no
        // remaining value, it gets the seconds played instead.
        const bool countdown = remaining && m_deviceState != DeviceState::overtime;
        m_clock->setText(formatHms(countdown ? *remaining : session->playedSeconds(now)));
        m_amount->setText(formatToman(session->amountAt(now)));
        // A missing name, an empty one and one of spaces alone all end up empty here and show the
        // guest label.
        const QString customer = session->customer.value_or(QString()).trimmed();
        m_customer->setText(customer.isEmpty() ? QStringLiteral("مهمان") : customer);
    }
    // The background is painted with m_role, which may have just changed.
    update();
}

QString DashHeader::clockText() const
{
    // isVisibleTo asks whether the column would show if the header did, so the answer holds even
    // while the window itself is hidden.
    return m_live->isVisibleTo(this) ? m_clock->text() : QString();
}

QString DashHeader::amountText() const
{
    return m_live->isVisibleTo(this) ? m_amount->text() : QString();
}

QString DashHeader::customerText() const
{
    return m_live->isVisibleTo(this) ? m_customer->text() : QString();
}

QStringList DashHeader::pillLabels() const
{
    QStringList out;
    for (int i = 0; i < m_pills->count(); ++i) {
        if (auto *pill = qobject_cast<Pill *>(m_pills->itemAt(i)->widget()))
            out << pill->label();
    }
    return out;
}

bool DashHeader::showsStart() const
{
    return m_start->isVisibleTo(this);
}

void DashHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The panel's rounded top corners: the fill stays inside them.
    QPainterPath shape;
    // The shape reaches 28 px below the widget, which puts its lower curves out of sight: at
    // height 100 it ends at 128, and the sides are still straight at 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kCorner), kCorner, kCorner);
    p.setClipPath(shape);
    const QColor color = (*PaletteScope::of(this)).*m_role;
    QLinearGradient g(QPointF(width(), 0), QPointF(0, height()));
    g.setColorAt(0, PaletteColor::withOpacity(color, 0.20));
    g.setColorAt(1, PaletteColor::withOpacity(color, 0));
    p.fillRect(rect(), g);
}
