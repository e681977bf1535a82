#pragma once

#include "features/agents/agent_row_view.h"
#include "features/agents/hall_network_panel.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class AccountCard;
class AdminPanel;
class AgentList;
class AgentManager;
class AlertsBanner;
class AppsCard;
class EventsPanel;
class GhostButton;
class HotkeyCard;
class LocalCard;
class PairingPanel;
class QMenu;
class QScrollArea;
class SectionTitle;
class SteamCard;

// The page from which the operator runs the agent link of the open gamenet:
// the LAN server and its addresses, pairing codes, the settlement account,
// the paired PCs with their state, update progress and health, commands to
// them, the admin login, the hot key, the launcher's apps, the visible
// games, and the latest events. It borrows the AgentManager and changes
// everything through it. A refresh, once a second and after the manager's
// notifications (at most one a frame), updates the widgets it keeps: editors
// keep their text and focus, the page its scroll. Once the manager is
// disposed the page lets go of it and does nothing more.
class AgentsPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int refreshMs = 1000;
    static constexpr int frameMs = 16;

    explicit AgentsPage(AgentManager *manager, HallNetworkPanel::Lookup lookup = {}, QWidget *parent = nullptr);
    ~AgentsPage() override;

    // Updates every part from the manager now.
    void refresh();
    void toast(const QString &message, bool error = false);
    void saveAdmin();
    void updateAll();
    // An item of an agent's actions menu, by its value ("msg", "update",
    // "admin", "restart", "shutdown", "rename", "remove").
    void runAction(const QString &agentId, const QString &value);
    void bindDevice(const QString &agentId, std::optional<qint64> deviceId);

    int refreshCount() const { return m_refreshes; }
    // The menu open now (the device or actions menu of a row), or null.
    QMenu *openMenu() const { return m_menu; }
    QScrollArea *scrollArea() const { return m_scroll; }
    HallNetworkPanel *network() const { return m_network; }
    PairingPanel *pairing() const { return m_pairing; }
    AccountCard *account() const { return m_account; }
    SectionTitle *pcsTitle() const { return m_pcsTitle; }
    GhostButton *updateAllButton() const { return m_updateAll; }
    AlertsBanner *alerts() const { return m_alerts; }
    AgentList *agentList() const { return m_list; }
    AdminPanel *admin() const { return m_admin; }
    HotkeyCard *hotkey() const { return m_hotkey; }
    AppsCard *apps() const { return m_apps; }
    SteamCard *steam() const { return m_steam; }
    LocalCard *local() const { return m_local; }
    EventsPanel *events() const { return m_events; }

private:
    AgentManager *manager() const;
    void scheduleRefresh();
    void refreshNow();
    void openDeviceMenu(AgentRowView *row, QWidget *at);
    void openActions(AgentRowView *row, QWidget *at);
    void showMenu(QMenu *menu, QWidget *at);
    void messageDialog(const QString &agentId, const QString &name);
    void renameDialog(const QString &agentId, const QString &name);
    void confirmCommand(const QString &agentId, const QString &value, const QString &name);
    std::optional<AgentRow> agentRow(const QString &agentId);

    QPointer<AgentManager> m_manager;
    QTimer m_tick;
    QTimer m_frame;
    QElapsedTimer m_sinceRefresh;
    int m_refreshes = 0;
    QPointer<QMenu> m_menu;
    // The agent rows and the events as last read, with the store's change
    // counts then.
    std::optional<std::array<quint64, 2>> m_agentsStamp;
    std::vector<AgentRow> m_agentRows;
    QHash<QString, QString> m_names;
    std::optional<std::array<quint64, 3>> m_eventsStamp;

    QScrollArea *m_scroll;
    HallNetworkPanel *m_network;
    PairingPanel *m_pairing;
    AccountCard *m_account;
    SectionTitle *m_pcsTitle;
    GhostButton *m_updateAll;
    AlertsBanner *m_alerts;
    AgentList *m_list;
    AdminPanel *m_admin;
    HotkeyCard *m_hotkey;
    AppsCard *m_apps;
    SteamCard *m_steam;
    LocalCard *m_local;
    EventsPanel *m_events;
};
