/*
 * Holds what the tabs of one dashboard share and carries out the actions they have in common. The
 * device is kept as an id and looked up afresh in the floor, since its snapshot changes. setTab
 * stores the tab and signals for a rebuild, while runAndReport passes an action to the floor and
 * shows the outcome over the host widget.
 */
#include "features/dashboard/device_dashboard_state.h"

#include "core/agent_manager.h"
#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/common/editor_field.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/toast.h"

namespace {

constexpr int kFieldHeight = 42;

} // namespace

// The four editors are children of the state, not of a tab's body, so typed text outlasts a change
// of tab.
DeviceDashboardState::DeviceDashboardState(FloorController &floor, qint64 deviceId, AgentManager *agents,
                                           DashTab initialTab, QObject *parent)
    : QObject(parent),
      m_floor(floor),
      m_deviceId(deviceId),
      m_agents(agents),
      m_tab(initialTab),
      m_nameEditor(new TextController(QString(), this)),
      m_noteEditor(new TextController(QString(), this)),
      m_messageEditor(new TextController(QString(), this)),
      m_gameEditor(new TextController(QString(), this))
{
}

const Device *DeviceDashboardState::findDevice() const
{
    for (const Device &d : m_floor.devices()) {
        if (d.id == m_deviceId)
            return &d;
    }
    return nullptr;
}

void DeviceDashboardState::seed(const Device &device)
{
    // Without this check each build would replace a name or note being edited with the stored one.
    if (seeded)
        return;
    m_nameEditor->setText(device.name);
    m_noteEditor->setText(device.note.value_or(QString()));
    draftKind = device.kind;
    draftGroupId = device.groupId;
    seeded = true;
}

void DeviceDashboardState::setTab(DashTab tab)
{
    // A tap on the current tab is not filtered out; it costs a rebuild, but the body stays.
    m_tab = tab;
    emit rebuildRequested();
}

std::optional<AgentRow> DeviceDashboardState::agentOf(const Device &device) const
{
    try {
        // A store exception is logged and treated as no agent, so the caller can go on without
        // one.
        return m_floor.store().agentOfDevice(device.id);
    } catch (const std::exception &e) {
        qWarning("dashboard: agent of device %lld: %s", device.id, e.what());
        return std::nullopt;
    }
}

bool DeviceDashboardState::isOnline(const std::optional<AgentRow> &agent) const
{
    // m_agents is a QPointer and turns null if the manager is destroyed. The order matters: the id
    // is read only once an agent and a manager are known to exist.
    return agent && m_agents && m_agents->isOnline(agent->id);
}

bool DeviceDashboardState::isShown() const
{
    // The pointer clears itself with the widget, and isVisible is also false once a parent such as
    // the dialog is hidden.
    return m_host && m_host->isVisible();
}

void DeviceDashboardState::close()
{
    if (m_closer)
        callSafely("dashboard close", m_closer);
}

void DeviceDashboardState::showResult(const std::optional<QString> &message, const std::optional<QString> &ok) const
{
    if (!isShown())
        return;
    // A message means failure and wins over ok when both are given.
    if (message)
        Toast::show(m_host, *message, ToastKind::error);
    else if (ok)
        Toast::show(m_host, *ok, ToastKind::success);
}

std::optional<QString> DeviceDashboardState::runAndReport(const std::function<void()> &action,
                                                          const std::optional<QString> &ok) const
{
    // The result is returned even when the dashboard is hidden and no toast appears.
    const std::optional<QString> result = m_floor.run(action);
    showResult(result, ok);
    return result;
}

EditorField *DeviceDashboardState::textField(TextController *editor, const QString &hint, int maxLength,
                                             std::function<void()> onSubmit)
{
    // The field has no parent yet, so the caller must place it in a layout or own it.
    auto *field = new EditorField(editor, hint);
    field->setFieldHeight(kFieldHeight);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    if (onSubmit)
        field->setOnSubmit(std::move(onSubmit));
    return field;
}

ChipChoice *DeviceDashboardState::chips(const std::vector<std::pair<ChipChoice::Key, QString>> &values,
                                        ChipChoice::Key selected, std::function<void(ChipChoice::Key)> onSelect)
{
    auto *row = new ChipChoice(std::move(onSelect));
    for (const auto &[key, label] : values)
        row->addChoice(label, key);
    // Set after the loop, when the chip for the chosen key has been added.
    row->setChosen(selected);
    return row;
}
