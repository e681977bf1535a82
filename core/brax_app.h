#pragma once

#include "core/brax_models.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AgentManager;
class ApiClient;
class ApiWalletBridge;
class Autostart;
class BraxStore;
class FloorController;
class GameArtLibrary;
class GamenetGate;
class LiveSync;
class Preferences;
class Session;
class TokenStore;
class Updater;
class WalletCoordinator;
class UsageTracker;
class WeatherService;

// The one owner of the application's services for the whole run, and the
// notifier that tells the screens when the sign-in, the open gamenet or the
// window settings change. The API client, the session and the gate live for
// the run; the services of a gamenet exist only while the gate has it open,
// and are all set or all empty.
class BraxApp : public QObject
{
    Q_OBJECT

public:
    // What the application reaches outside itself; empty members take the
    // platform's own (the credential store, the logon task or entry).
    struct Platform
    {
        std::unique_ptr<TokenStore> tokenStore;
        std::unique_ptr<Autostart> autostart;
        // The agent link's ports on the LAN (0: any free port).
        quint16 agentPort = 47321;
        quint16 discoveryPort = 47322;
    };

    explicit BraxApp(Preferences &prefs, QObject *parent = nullptr);
    BraxApp(Preferences &prefs, Platform platform, QObject *parent = nullptr);
    ~BraxApp() override;

    Preferences &prefs() const { return m_prefs; }
    ApiClient &api() const { return *m_api; }
    Session &session() const { return *m_session; }
    GamenetGate &gate() const { return *m_gate; }

    // The open gamenet's services; empty while no gamenet is open.
    BraxStore *store() const { return m_store.get(); }
    FloorController *floor() const { return m_floor; }
    const QString &openGamenetId() const { return m_openGamenetId; }
    AgentManager *agents() const { return m_agents; }
    LiveSync *liveSync() const { return m_liveSync; }
    WalletCoordinator *wallet() const { return m_wallet; }
    WeatherService *weather() const { return m_weather; }

    // The self-updater, for the whole run.
    Updater *updater() const { return m_updater.get(); }
    // The usage tracker, for the whole run; made on first use with this
    // computer's install id.
    UsageTracker &usage();
    // The game-art library behind the backdrops, for the whole run; made on
    // first use.
    GameArtLibrary &art();

    // The start-up sequence: restores the sign-in, then starts the gate.
    // Answers whether a signed-in session was restored.
    void boot(QObject *context, std::function<void(bool)> done);
    // Signs out completely: closes the gamenet, forgets the sign-in and the
    // chosen gamenet.
    void logout(QObject *context = nullptr, std::function<void()> done = {});
    // After the sign-in screen stored new tokens: starts the gate.
    void afterLogin(QObject *context = nullptr, std::function<void()> done = {});
    // Stops and forgets the open gamenet's services, newest first.
    void stopServices();

    // "brax.closeToTray" and "brax.startMinimized"; absent counts as true.
    bool closeToTray() const;
    void setCloseToTray(bool on);
    bool startMinimized() const;
    void setStartMinimized(bool on);

    // The logon start; never fail, answer false instead.
    void queryAutostart(QObject *context, std::function<void(bool)> done);
    void setAutostart(bool on, QObject *context, std::function<void(bool)> done);

    // The settlement summary of a gamenet with the maker, or none when signed
    // out or on any failure. Handed to the agent link with the id of the
    // gamenet it was built for.
    void accountSummary(const QString &gamenetId, QObject *context,
                        std::function<void(std::optional<BraxAccountSummary>)> done);

    // Receives the name of each step of opening and stopping a gamenet's
    // services as it runs ("open store", ..., "stop usage", ...); a throw
    // fails that step. For tests of the order.
    void setLifecycleObserver(std::function<void(const QString &step)> observer);

signals:
    void changed();

private:
    void onGateChanged();
    void openServices(const QString &gamenetId);
    void step(const char *name);

    void openFloor();
    void closeFloor();
    void closeStore();

    // Places of the services that later parts of the program bring; each
    // does nothing yet and claims nothing.
    void loadGameArt();
    void startUpdater();
    void queueCustomerAccounts(BraxStore &store);
    void openLiveSync(const QString &gamenetId);
    void openWallet(const QString &gamenetId);
    void openAgents(const QString &gamenetId, const std::optional<QString> &avatarUrl, const QString &name);
    void openWeather(const QString &gamenetId);
    void startAgents();
    void startUsage(const QString &gamenetId);
    void stopUsage();
    void closeWeather();
    void closeAgents();
    void closeWallet();
    void closeLiveSync();

    Preferences &m_prefs;
    std::unique_ptr<TokenStore> m_tokenStore;
    std::unique_ptr<Autostart> m_autostart;
    quint16 m_agentPort = 47321;
    quint16 m_discoveryPort = 47322;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<GamenetGate> m_gate;

    std::unique_ptr<BraxStore> m_store;
    FloorController *m_floor = nullptr; // a child of this object
    QString m_openGamenetId;
    // Filled by the services that later parts of the program bring.
    AgentManager *m_agents = nullptr;
    LiveSync *m_liveSync = nullptr;
    ApiWalletBridge *m_walletBridge = nullptr; // children of this object
    WalletCoordinator *m_wallet = nullptr;
    WeatherService *m_weather = nullptr;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<UsageTracker> m_usage;
    std::unique_ptr<GameArtLibrary> m_art;

    std::function<void(const QString &)> m_observer;
};
