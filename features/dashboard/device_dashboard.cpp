/*
 * Keeps the dashboard of one device id up to date. Changes of the floor, the agents, the state or
 * the width go to scheduleBuild, which folds them into one later build; buildNow then looks the
 * device up, settles the tab and layout, and refreshes the header and body. A tab tap only changes
 * the state, whose rebuildRequested signal leads back to the same path. When the device is
 * missing, the note page is shown and the full page is left as it was.
 */
#include "features/dashboard/device_dashboard.h"

#include "core/agent_manager.h"
#include "core/floor_controller.h"
#include "core/models.h"
#include "core/safe_call.h"
#include "features/dashboard/dash_header.h"
#include "features/dashboard/control_tab.h"
#include "features/dashboard/dash_hosted_tab.h"
#include "features/dashboard/games_tab.h"
#include "features/dashboard/health_tab.h"
#include "features/dashboard/history_tab.h"
#include "features/dashboard/overview_tab.h"
#include "features/dashboard/settings_tab.h"
#include "features/dashboard/dash_side_list.h"
#include "features/dashboard/dash_tab_body.h"
#include "features/dashboard/dash_tab_chips.h"
#include "features/dashboard/session_tab.h"
#include "features/dashboard/dashboard_dialog.h"
#include "features/dashboard/device_dashboard_state.h"
#include "ui/kit/divider.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kGoneHeight = 160;

} // namespace

DeviceDashboard::DeviceDashboard(FloorController &floor, qint64 deviceId, AgentManager *agents, DashTab initialTab,
                                 QWidget *parent)
    : QWidget(parent), m_state(new DeviceDashboardState(floor, deviceId, agents, initialTab, this))
{
    setObjectName(QStringLiteral("dashboardContent"));
    // The state shows its toasts over this widget and reads its visibility to tell whether the
    // dashboard is still shown.
    m_state->setHost(this);
    m_stack = new QStackedLayout(this);

    m_full = new QWidget(this);
    auto *col = new QVBoxLayout(m_full);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_header = new DashHeader(*m_state, m_full);
    col->addWidget(m_header);
    col->addWidget(new Divider(Qt::Horizontal, m_full));
    // The tap returns before anything is rebuilt, because the state's signal only schedules a
    // build. The old body is thus not replaced in the middle of a tap.
    auto onTab = [this](DashTab tab) { m_state->setTab(tab); };
    m_chips = new DashTabChips(onTab, m_full);
    col->addWidget(m_chips);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_side = new DashSideList(onTab, m_full);
    row->addWidget(m_side);
    m_sideDivider = new Divider(Qt::Vertical, m_full);
    row->addWidget(m_sideDivider);
    m_scroll = newKitScrollArea(m_full);
    m_scroll->setObjectName(QStringLiteral("dashBody"));
    row->addWidget(m_scroll, 1);
    col->addLayout(row, 1);
    m_stack->addWidget(m_full);

    m_goneNote = new QWidget(this);
    auto *goneCol = new QVBoxLayout(m_goneNote);
    goneCol->setContentsMargins(20, 0, 20, 0);
    auto *note = new TextView(QStringLiteral("این دستگاه دیگر در سالن نیست"), TextRole::bodyLarge(),
                              &LauncherPalette::textMuted, m_goneNote);
    note->setObjectName(QStringLiteral("goneNote"));
    note->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    goneCol->addWidget(note);
    m_goneNote->setFixedHeight(kGoneHeight);
    m_stack->addWidget(m_goneNote);

    connect(&floor, &FloorController::changed, this, &DeviceDashboard::scheduleBuild);
    if (agents)
        connect(agents, &AgentManager::changed, this, &DeviceDashboard::scheduleBuild);
    connect(m_state, &DeviceDashboardState::rebuildRequested, this, &DeviceDashboard::scheduleBuild);
    // This runs before the parent's layout has sized the widget, so the choice between wide and
    // narrow may be provisional until resizeEvent. A goneChanged sent here finds no listener yet,
    // which is why the dialog calls place itself after creating the dashboard.
    build();
}

DeviceDashboard::~DeviceDashboard() = default;

void DeviceDashboard::scheduleBuild()
{
    // Three notifications in one turn of the loop start one timer and lead to one build.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct call of build in the meantime has already cleared the flag, and the timer then
        // has nothing to do.
        if (m_pending)
            build();
    });
}

void DeviceDashboard::build()
{
    // Cleared before the work, so a change announced during the build schedules another one
    // instead of being swallowed.
    m_pending = false;
    callSafely("DeviceDashboard", [this] { buildNow(); });
}

int DeviceDashboard::bodyWidth() const
{
    // The wide layout gives up the list's width and one pixel for the divider; the clamp keeps a
    // very small widget from yielding a negative width.
    return m_wide ? std::max(0, width() - DashSideList::listWidth - 1) : width();
}

void DeviceDashboard::buildNow()
{
    ++m_builds;
    const Device *found = m_state->findDevice();
    // The previous value is kept to signal only a change: five builds in a row without the device
    // emit goneChanged once.
    const bool wasGone = m_gone;
    m_gone = !found;
    if (!found) {
        m_stack->setCurrentWidget(m_goneNote);
        if (!wasGone)
            emit goneChanged();
        // m_body and m_bodyTab stay untouched, so a device that comes back on the same tab finds
        // its body and editors again.
        return;
    }
    // A copy, as the pointer holds only until the floor's next reload, while the signal and the
    // rebuilds below run other code.
    const Device device = *found;
    m_stack->setCurrentWidget(m_full);
    if (wasGone)
        emit goneChanged();

    m_state->seed(device);
    const std::vector<DashTab> offered = offeredDashTabs(device.kind);
    // A device whose kind changes from console while games is shown no longer offers that tab.
    // resetTab is used because setTab would ask for another build from within this one.
    if (std::find(offered.begin(), offered.end(), m_state->tab()) == offered.end())
        m_state->resetTab(DashTab::overview);

    m_wide = width() >= wideFrom;
    m_chips->setVisible(!m_wide);
    m_side->setVisible(m_wide);
    m_sideDivider->setVisible(m_wide);
    // Only the visible bar is brought up to date; the other catches up when a build switches the
    // layout to it.
    if (m_wide)
        m_side->show(offered, m_state->tab());
    else
        m_chips->show(offered, m_state->tab());
    m_header->rebuild(device, m_wide);

    const int width = bodyWidth();
    // The same tab keeps its body object, and with it the editors and their focus; only a first
    // build or another tab makes a new one.
    if (!m_body || m_bodyTab != m_state->tab()) {
        DashTabBody *body = makeBody(m_state->tab());
        m_bodyTab = m_state->tab();
        if (m_body) {
            // QScrollArea deletes its widget at once when it is given another. Taking the old body
            // out first passes its ownership here, so it can be deleted later.
            QWidget *old = m_scroll->takeWidget();
            if (old) {
                old->hide();
                old->deleteLater();
            }
        }
        m_body = body;
        m_bodyWidth = width;
        // The body is filled before it enters the scroll area, which is why it is told its width
        // instead of reading its own.
        m_body->rebuild(device, width);
        setKitScrollContent(m_scroll, m_body);
        // Only a new body starts at the top; the other branch does not touch the scroll position.
        m_scroll->verticalScrollBar()->setValue(0);
    } else {
        m_bodyWidth = width;
        m_body->rebuild(device, width);
    }
}

// Returns a body without a parent, for buildNow to put into the scroll area. Five tabs are bodies
// themselves; health and history are wrapped in a DashHostedTab, which is given a callback to
// rebuild them.
DashTabBody *DeviceDashboard::makeBody(DashTab tab)
{
    DeviceDashboardState &state = *m_state;
    switch (tab) {
    case DashTab::overview:
        return new OverviewTab(state);
    case DashTab::session:
        return new SessionTab(state);
    case DashTab::games:
        return new GamesTab(state);
    case DashTab::health: {
        auto *health = new HealthTab(state.floor(), state.deviceId(), state.agents());
        return new DashHostedTab(state, health, [health] { health->rebuild(); });
    }
    case DashTab::history: {
        auto *history = new HistoryTab(state.floor(), state.deviceId());
        // The widget goes when another tab is shown, so its choices live in the state: they are
        // restored here and written back on each choice. A period changed from 7 to 30 days is 30
        // again on return.
        history->setPeriod(state.historyDays);
        history->setRevenue(state.historyRevenue);
        history->setOnChoice([&state, history] {
            state.historyDays = history->period();
            state.historyRevenue = history->revenue();
        });
        return new DashHostedTab(state, history, [history] { history->rebuild(); });
    }
    case DashTab::control:
        return new ControlTab(state);
    case DashTab::settings:
        return new SettingsTab(state);
    }
    return new OverviewTab(state);
}

int DeviceDashboard::preferredHeight(int maxHeight) const
{
    return m_gone ? kGoneHeight : maxHeight;
}

void DeviceDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideFrom;
    // A change of height alone needs no build. Going from 819 to 820 wide switches the layout, and
    // any other change of the body's width lays the body out again.
    if (wide != m_wide || (m_body && bodyWidth() != m_bodyWidth))
        scheduleBuild();
}

void showDeviceDashboard(QWidget *context, FloorController &floor, const Device &device, AgentManager *agents,
                         std::function<void()> onClosed)
{
    if (!context || !context->window())
        return;
    // The dialog belongs to the window and deletes itself in close, so no pointer is kept. Only
    // the id of the device is passed on, so the reference need not outlive this call.
    auto *dialog = new DashboardDialog(context->window(), floor, device.id, agents, std::move(onClosed));
    dialog->show();
}
