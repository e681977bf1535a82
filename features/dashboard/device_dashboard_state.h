#pragma once

#include "core/agent_manager.h"
#include "core/models.h"
#include "features/common/chip_choice.h"
#include "features/dashboard/dash_tab.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class EditorField;
class FloorController;
class TextController;
class QWidget;

// What the tabs of one open dashboard share: the device, the hall, the agent
// link when given, the tab shown, each tab's choices and the four text
// editors. It lives as long as the dialog; nothing of it is stored. A change
// of a choice asks the dashboard for a rebuild.
class DeviceDashboardState : public QObject
{
    Q_OBJECT

public:
    DeviceDashboardState(FloorController &floor, qint64 deviceId, AgentManager *agents,
                         DashTab initialTab = DashTab::overview, QObject *parent = nullptr);

    FloorController &floor() const { return m_floor; }
    qint64 deviceId() const { return m_deviceId; }
    AgentManager *agents() const { return m_agents; }

    // The device in the floor's snapshot, or null when it left the hall.
    // Valid until the next reload.
    const Device *findDevice() const;
    // Fills the settings' drafts from the device, once per dialog.
    void seed(const Device &device);

    DashTab tab() const { return m_tab; }
    // Makes a tab current and rebuilds.
    void setTab(DashTab tab);
    // The fallback to the overview, without a rebuild of its own.
    void resetTab(DashTab tab) { m_tab = tab; }

    int gamesDays = 7;
    bool allConsoles = false;
    int historyDays = 7;
    bool historyRevenue = false;
    DeviceKind draftKind = DeviceKind::pc;
    std::optional<qint64> draftGroupId;
    bool seeded = false;

    TextController *nameEditor() const { return m_nameEditor; }
    TextController *noteEditor() const { return m_noteEditor; }
    TextController *messageEditor() const { return m_messageEditor; }
    TextController *gameEditor() const { return m_gameEditor; }

    // The agent bound to the device, the most recently seen first; none
    // when there is none or the store cannot say.
    std::optional<AgentRow> agentOf(const Device &device) const;
    // Whether that agent is connected; never without an agent manager.
    bool isOnline(const std::optional<AgentRow> &agent) const;

    // The widget the toasts and dialogs of the dashboard stand over, and
    // whether the dashboard is still shown.
    void setHost(QWidget *host) { m_host = host; }
    QWidget *host() const { return m_host; }
    bool isShown() const;
    // Closes the dashboard's dialog (set by the frame).
    void setCloser(std::function<void()> closer) { m_closer = std::move(closer); }
    void close();

    // The outcome of a dashboard action: an error toast with the message,
    // else a success toast with ok when given, else nothing; nothing at all
    // once the dashboard is gone.
    void showResult(const std::optional<QString> &message, const std::optional<QString> &ok = std::nullopt) const;
    // Runs a store write through the floor and reports it as showResult does.
    std::optional<QString> runAndReport(const std::function<void()> &action,
                                        const std::optional<QString> &ok = std::nullopt) const;

    // The dashboard's dense one-line text field on an editor: at most
    // maxLength characters (0: no limit), onSubmit on Enter.
    static EditorField *textField(TextController *editor, const QString &hint, int maxLength = 0,
                                  std::function<void()> onSubmit = {});
    // A wrapping row of choice chips, one per (key, label) in order, the one
    // of `selected` chosen; every tap reports its key, also the chosen one.
    static ChipChoice *chips(const std::vector<std::pair<ChipChoice::Key, QString>> &values,
                             ChipChoice::Key selected, std::function<void(ChipChoice::Key)> onSelect);

signals:
    // A choice changed: the dashboard rebuilds.
    void rebuildRequested();

public:
    void requestRebuild() { emit rebuildRequested(); }

private:
    FloorController &m_floor;
    qint64 m_deviceId;
    QPointer<AgentManager> m_agents;
    DashTab m_tab;
    TextController *m_nameEditor;
    TextController *m_noteEditor;
    TextController *m_messageEditor;
    TextController *m_gameEditor;
    QPointer<QWidget> m_host;
    std::function<void()> m_closer;
};
