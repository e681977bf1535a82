#pragma once

#include "core/brax_models.h"
#include "core/models.h"
#include "core/telemetry_book.h"
#include "tavrin_lan/agent_host.h"
#include "tavrin_lan/agent_server.h"
#include "tavrin_lan/update_progress.h"
#include "tavrin_lan/weather_info.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class BraxStore;
class FloorController;
class WalletCoordinator;
struct WalletHold;

// How the agent manager is set up beyond its five inputs.
struct AgentManagerOptions
{
    AgentServerOptions server;
    // The customer ticket key (32 bytes); the environment's when not given.
    std::optional<QByteArray> ticketPublicKey;
    // The period of the tick (tests that drive it themselves take a long one).
    int tickMs = 3000;
};

// The owner of everything the hall knows about the agent programs on its PCs:
// the LAN server (it is the server's only host), the state each PC is sent,
// the 3-second tick that limits and ends the sessions customers started at a
// PC on their own balance, presence and lost connections, pairing, the
// agents' configuration, their events and inventories, and customer logins.
// One per open gamenet; it reaches the hall through the FloorController and
// its store, and the site wallet through the WalletCoordinator.
//
// The operations are spread over part files: core/agent_manager.cpp (life
// cycle, state, tick, presence, weather), core/agent_manager_admin.cpp
// (pairing, agents, commands, configuration, events, inventories) and
// core/agent_manager_login.cpp (tickets, customer login and logout).
class AgentManager : public QObject, public AgentHost
{
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 400;
    static constexpr qint64 kDropMs = 90 * 1000;
    static constexpr qint64 kMessageMs = 25 * 1000;
    static constexpr qint64 kPairingCodeMs = 300 * 1000;
    // Wrong codes, from any address, that void the shown one.
    static constexpr int kWrongPairingCodes = 20;
    static constexpr qint64 kLiveAppMs = 120 * 1000;
    static constexpr qint64 kNonceKeepMs = 600 * 1000;   // after the ticket's expiry
    // Rows and notices an agent's reports may write in a minute, all kinds
    // together (free-kind events, health alerts, update progress).
    static constexpr int kEventsPerMinute = 30;
    static constexpr qint64 kInventoryMs = 60 * 1000;

    using SummaryFetcher =
        std::function<void(QObject *context, std::function<void(std::optional<BraxAccountSummary>)> done)>;

    // A Steam game seen on the hall's PCs.
    struct SteamGame
    {
        qint64 id = 0;
        QString name;
        bool operator==(const SteamGame &) const = default;
    };
    // A local game or app seen on the hall's PCs.
    struct LocalEntry
    {
        QString id;
        bool isGame = false;
        QString kind;
        QString name;
        bool operator==(const LocalEntry &) const = default;
    };

    // Creates the server (not yet listening) and points the store's
    // session-closed hook at the wallet. Starts nothing.
    AgentManager(FloorController &floor, const QString &gamenetId, const std::optional<QString> &logoUrl,
                 const QString &gamenetName, WalletCoordinator &wallet, const AgentManagerOptions &options = {},
                 QObject *parent = nullptr);
    ~AgentManager() override;
    AgentManager(const AgentManager &) = delete;
    AgentManager &operator=(const AgentManager &) = delete;

    AgentServer &server() const { return *m_server; }
    FloorController &floor() const { return m_floor; }
    BraxStore &store() const;
    const TelemetryBook &telemetry() const { return m_telemetry; }

    // The gamenet's settlement figures with the maker; set by the owner.
    SummaryFetcher accountSummary;

    // =====================================================================
    // Life cycle, state and tick (core/agent_manager.cpp)
    // =====================================================================

    // Binds the server (a failure is kept as serverError and the manager
    // works on without it), listens to the floor and starts the tick. Does
    // nothing while the server runs; after a failed bind it tries again.
    void start();
    // Stops the tick and the floor listening and closes the server with all
    // its connections.
    void stop();
    // Stops for good; timers that still fire do nothing.
    void dispose();
    bool isRunning() const { return m_running; }
    bool isDisposed() const { return m_disposed; }
    const std::optional<QString> &serverError() const { return m_serverError; }

    AgentState stateFor(const QString &agentId) override;
    // The same reads a table at a time, in one read transaction of the store.
    std::vector<std::pair<QString, AgentState>> statesFor(const QList<QString> &agentIds) override;
    bool isOnline(const QString &agentId) const { return m_onlineSet.contains(agentId); }
    // Online agents in the order they came.
    const QList<QString> &online() const { return m_online; }

    // Keeps the weather and pushes the configuration when its fetch time or
    // code changed.
    void setWeather(const std::optional<WeatherInfo> &info);
    const std::optional<WeatherInfo> &weather() const { return m_weather; }
    std::optional<nlohmann::ordered_json> weatherJson() override;

    // Closes an agent-started session on the customer's account at `at`.
    void closeSessionForAgent(const SessionRow &session, const QString &agentId, const QString &reason,
                              const QDateTime &at, const std::optional<QString> &message = std::nullopt);
    // The bound device's name in the floor, else the agent's name, else
    // "کامپیوتر".
    QString displayName(const QString &agentId);
    std::optional<QString> deviceNameOf(const std::optional<AgentRow> &row) const;
    // The line pending for the agent's PC, expired or not.
    std::optional<QString> messageOf(const QString &agentId) const;

    // The 3-second step: the wallet's queue, agent sessions' limits and
    // ends, messages, drops, then the state broadcast.
    void tick();
    void checkDrops(const QDateTime &now);
    void refreshOnlineDevices();
    // Answers whether the floor's alert map changed.
    bool refreshDeviceAlerts();

    // AgentHost
    QString gamenetId() const override { return m_gamenetId; }
    QString gamenetName() const override { return m_gamenetName; }
    std::optional<QString> logoUrl() const override { return m_logoUrl; }
    void onPresence(const QString &agentId, bool online, const nlohmann::ordered_json &hello) override;

    // =====================================================================
    // Pairing, agents, commands, configuration, events and inventories
    // (core/agent_manager_admin.cpp)
    // =====================================================================

    // A new six-digit code, valid for 300 s and for one machine, and until
    // 20 wrong codes were tried against it.
    QString newPairingCode();
    bool pairingCodeValid() const;
    const std::optional<QString> &pairingCode() const { return m_pairingCode; }
    const std::optional<QDateTime> &pairingExpiry() const { return m_pairingExpiry; }
    void pair(const QString &code, const QString &machineId, const QString &name,
              std::function<void(std::optional<PairResult>)> done) override;
    std::optional<AgentIdentity> identity(const QString &agentId) override;

    std::vector<AgentRow> agents();
    // Answers the error text, or none.
    std::optional<QString> bindDevice(const QString &agentId, std::optional<qint64> deviceId);
    // Refuses an empty name with the store's StoreException.
    void rename(const QString &agentId, const QString &name);
    // Forgets the agent and ends its connection.
    void remove(const QString &agentId);
    std::optional<QString> versionOf(const QString &agentId) const;

    // Commands: logged (except messages), then sent; false when the agent is
    // not connected.
    bool restart(const QString &agentId);
    bool shutdown(const QString &agentId);
    bool adminMode(const QString &agentId);
    bool updateAgent(const QString &agentId);
    bool sendMessage(const QString &agentId, const QString &text);
    // "update" to every online agent; answers how many were sent.
    int updateAll();

    // Configuration: each setter answers its error text or none; a change is
    // stored, pushed to every connected agent and notified.
    std::optional<AdminConfig> adminConfig() override;
    bool hasAdmin();
    std::optional<QString> setAdmin(const QString &user, const QString &password);
    QString hotkey() override;
    std::optional<QString> setHotkey(const QString &text);
    nlohmann::ordered_json launcherApps() override;
    std::optional<QString> setLauncherApps(const nlohmann::ordered_json &apps);
    SteamPolicy steamPolicy() override;
    void setSteamPolicy(const SteamPolicy &policy);

    void onAgentEvent(const QString &agentId, const QString &kind, const nlohmann::ordered_json &data) override;
    void onTelemetry(const QString &agentId, const nlohmann::ordered_json &data);
    void recordUpdateProgress(const QString &agentId, const UpdateProgress &progress, bool log = true);
    std::optional<UpdateProgress> updateProgressOf(const QString &agentId) const;
    void noteCurrentApp(const QString &agentId, const std::optional<QString> &app);
    void saveSteamInventory(const QString &agentId, const nlohmann::ordered_json &list);
    void saveLocalInventory(const QString &agentId, const nlohmann::ordered_json &list);
    std::vector<SteamGame> steamLibrary();
    std::vector<LocalEntry> localLibrary();
    std::vector<std::pair<QString, TelemetryAlert>> activeAlerts() const;

    // =====================================================================
    // Customer login at an agent PC (core/agent_manager_login.cpp)
    // =====================================================================

    // The ticket checked for this gamenet and its nonce used up; nothing for
    // a bad or replayed ticket. Used nonces are kept in meta "agent.nonces".
    std::optional<CustomerTicketData> acceptTicket(const QString &ticket) override;
    void customerLogin(const QString &agentId, const CustomerTicketData &ticket,
                       std::function<void(std::optional<LoginResult>)> done) override;
    void logout(const QString &agentId, std::function<void()> done) override;

signals:
    void changed();
    // The shown pairing code took too many wrong guesses and no longer
    // pairs: the agents page shows a new one.
    void pairingCodeVoided();

private:
    struct Message
    {
        QString text;
        qint64 until = 0;
    };
    struct Update
    {
        qint64 at = 0;
        UpdateProgress progress;
    };
    // Rows and notices of one agent's reports in the current minute.
    struct EventWindow
    {
        qint64 start = 0;
        int count = 0;
        int dropped = 0;
    };
    // An agent's inventory report waiting for its minute: each list as it
    // will be stored, none when the reports since the last write had none.
    struct PendingInventory
    {
        std::optional<nlohmann::ordered_json> games;
        std::optional<nlohmann::ordered_json> local;
    };
    // What a login knows when it waits for the site wallet.
    struct PendingLogin;

    void onFloor();
    void notifyFloor();
    // The state of a PC from what was read of its device, open session and
    // customer's balance.
    AgentState stateFrom(const QString &agentId, const Device *device, const SessionRow *session,
                         std::optional<qint64> balance, const QDateTime &now) const;
    // Presence changes come in bursts (a hall starting up): the floor's and
    // this manager's listeners hear of a burst once, after the event loop's
    // current pass.
    void notifyPresence();
    // refreshOnlineDevices for a presence change of one agent.
    void updateOnlineDevice(const QString &agentId);
    // Agent id -> bound device, read again only when the agents table changed.
    const QHash<QString, std::optional<qint64>> &agentDevices();
    void logEvent(const std::optional<QString> &agentId, const QString &kind, const QString &data);
    // Closes an active agent session whose `minutes` are played out.
    void endIfCreditRanOut(const SessionRow &session, qint64 minutes, const QDateTime &now);

    // Whether a row or notice of the agent's reports may be written now;
    // flushes a finished window's count of dropped ones.
    bool admitEvent(const QString &agentId, qint64 nowMs);
    void flushEventWindows(qint64 nowMs, bool all = false);
    // An inventory report: stored at once when the agent's last one was
    // looked at a minute ago or more, else kept until its minute is over.
    void onInventory(const QString &agentId, const nlohmann::ordered_json &data);
    // Stores the pending inventories whose minute is over (all: every one).
    void flushInventories(qint64 nowMs, bool all = false);
    void writeInventory(const QString &agentId, qint64 nowMs);
    bool sendCommand(const QString &agentId, const QString &logData, const QString &kind,
                     const nlohmann::ordered_json &extra = nlohmann::ordered_json::object());
    std::optional<nlohmann::ordered_json> metaJson(const QString &key);
    // Sets the agent's entry of an inventory object in meta unless it holds
    // that list already; answers whether it wrote.
    bool storeInventory(const QString &key, const QString &agentId, nlohmann::ordered_json list);

    void loadNonces();
    void saveNonces();
    void afterHold(const std::shared_ptr<PendingLogin> &login, const std::optional<WalletHold> &hold);
    // A hold that pays for nothing: given back locally and released on the
    // site, or released on the site directly when the store is gone.
    void undoHold(const WalletHold &hold, qint64 customerId);

    FloorController &m_floor;
    QString m_gamenetId;
    std::optional<QString> m_logoUrl;
    QString m_gamenetName;
    WalletCoordinator &m_wallet;
    QByteArray m_ticketKey;

    TelemetryBook m_telemetry;
    AgentServer *m_server = nullptr; // a child of this object
    bool m_running = false;
    std::optional<QString> m_serverError;
    bool m_disposed = false;
    QTimer m_tickTimer;
    QTimer m_debounceTimer;

    QList<QString> m_online;
    QSet<QString> m_onlineSet;
    QHash<QString, QString> m_versions;
    QHash<QString, qint64> m_offlineSince;
    QSet<QString> m_dropReported;
    QHash<QString, Message> m_messages;
    QHash<QString, qint64> m_usedNonces; // nonce -> kept until, epoch ms
    std::optional<QString> m_pairingCode;
    std::optional<QDateTime> m_pairingExpiry;
    int m_wrongPairingCodes = 0; // against the shown code
    QHash<QString, Update> m_updates;
    QHash<qint64, std::optional<QString>> m_currentApps;
    QHash<qint64, qint64> m_currentAppAt;
    std::optional<WeatherInfo> m_weather;
    QHash<QString, EventWindow> m_eventWindows;
    QHash<QString, PendingInventory> m_pendingInventories;
    // When each agent's inventory was last looked at for a write, epoch ms.
    QHash<QString, qint64> m_inventoryAt;
    // The last close error logged per session, so a repeated one is logged once.
    QHash<qint64, QString> m_closeErrors;
    // What the last broadcast read of the devices and open sessions, with the
    // change counts of their tables and the file's data version then.
    std::optional<std::array<quint64, 3>> m_stateTablesStamp;
    QHash<qint64, Device> m_stateDevices;
    QHash<qint64, SessionRow> m_stateSessions;
    QHash<QString, std::optional<qint64>> m_agentDevices;
    std::optional<quint64> m_agentDevicesStamp;
    bool m_presenceNotice = false;
};
