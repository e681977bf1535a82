#include "core/brax_app.h"

#include "core/agent_manager.h"
#include "core/api_client.h"
#include "core/autostart.h"
#include "core/floor_controller.h"
#include "core/game_art_library.h"
#include "core/gamenet_gate.h"
#include "core/install_id.h"
#include "core/keychain_token_store.h"
#include "core/live_sync.h"
#include "core/preferences.h"
#include "core/safe_call.h"
#include "core/session.h"
#include "core/site_accounts.h"
#include "core/store.h"
#include "core/updater.h"
#include "core/wallet_bridge.h"
#include "core/wallet_coordinator.h"
#include "core/usage_tracker.h"
#include "core/weather_service.h"

#include <QDebug>

namespace {

const QString closeToTrayKey = QStringLiteral("brax.closeToTray");
const QString startMinimizedKey = QStringLiteral("brax.startMinimized");

} // namespace

BraxApp::BraxApp(Preferences &prefs, QObject *parent) : BraxApp(prefs, Platform{}, parent) {}

BraxApp::BraxApp(Preferences &prefs, Platform platform, QObject *parent)
    : QObject(parent),
      m_prefs(prefs),
      m_tokenStore(std::move(platform.tokenStore)),
      m_autostart(std::move(platform.autostart)),
      m_agentPort(platform.agentPort),
      m_discoveryPort(platform.discoveryPort)
{
    if (!m_tokenStore)
        m_tokenStore = std::make_unique<KeychainTokenStore>();
    if (!m_autostart)
        m_autostart = Autostart::create();
    m_api = std::make_unique<ApiClient>();
    m_session = std::make_unique<Session>(m_prefs, *m_api, *m_tokenStore);
    m_gate = std::make_unique<GamenetGate>(*m_api, m_prefs, *m_session);
    m_updater = std::make_unique<Updater>();
    connect(m_gate.get(), &GamenetGate::changed, this, &BraxApp::onGateChanged);
    connect(m_session.get(), &Session::changed, this, &BraxApp::changed);
}

BraxApp::~BraxApp()
{
    disconnect(m_gate.get(), nullptr, this, nullptr);
    disconnect(m_session.get(), nullptr, this, nullptr);
    stopServices();
    m_usage.reset();
    if (m_art)
        m_art->dispose();
    m_art.reset();
    m_gate.reset();
    m_session.reset();
    m_api.reset();
}

void BraxApp::setLifecycleObserver(std::function<void(const QString &)> observer)
{
    m_observer = std::move(observer);
}

void BraxApp::step(const char *name)
{
    if (m_observer)
        m_observer(QString::fromLatin1(name));
}

// ---- start-up, sign-in and sign-out ----

void BraxApp::boot(QObject *context, std::function<void(bool)> done)
{
    ContextCallback<bool> callback(context, std::move(done));
    loadGameArt();
    startUpdater();
    m_session->restore(this, [this, callback](bool restored) {
        if (!restored) {
            emit changed();
            callback("BraxApp", false);
            return;
        }
        m_gate->start(this, [this, callback] {
            emit changed();
            callback("BraxApp", true);
        });
    });
}

void BraxApp::logout(QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    stopServices();
    m_session->clear(this, [this, callback] {
        m_gate->clear();
        emit changed();
        callback("BraxApp");
    });
}

void BraxApp::afterLogin(QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    m_gate->start(this, [this, callback] {
        emit changed();
        callback("BraxApp");
    });
}

// ---- the open gamenet ----

void BraxApp::onGateChanged()
{
    const auto &selected = m_gate->selected();
    const QString id = selected ? selected->id : m_gate->savedGamenetId();
    if (m_gate->stage() != GateStage::active || id.isEmpty())
        stopServices();
    else if (id != m_openGamenetId) {
        stopServices();
        openServices(id);
    }
    emit changed();
}

void BraxApp::openServices(const QString &gamenetId)
{
    const auto &selected = m_gate->selected();
    try {
        step("open store");
        m_store = BraxStore::open(gamenetId);
        queueCustomerAccounts(*m_store);
        step("open floor");
        openFloor();
        step("open live sync");
        openLiveSync(gamenetId);
        step("open wallet");
        openWallet(gamenetId);
        step("open agents");
        openAgents(gamenetId, selected ? selected->avatarUrl : std::nullopt,
                   selected ? selected->name : QStringLiteral("گیمنت"));
        step("open weather");
        openWeather(gamenetId);
        step("start agents");
        startAgents();
        m_openGamenetId = gamenetId;
        step("start usage");
        startUsage(gamenetId);
    } catch (const std::exception &e) {
        qWarning("The gamenet's services did not open: %s", e.what());
        stopServices();
    } catch (...) {
        qWarning("The gamenet's services did not open");
        stopServices();
    }
}

void BraxApp::stopServices()
{
    // Each step runs whatever happens in another; a failure is only logged.
    const auto run = [this](const char *name, void (BraxApp::*stop)()) {
        try {
            step(name);
        } catch (...) {
        }
        try {
            (this->*stop)();
        } catch (const std::exception &e) {
            qWarning("%s failed: %s", name, e.what());
        } catch (...) {
            qWarning("%s failed", name);
        }
    };
    run("stop usage", &BraxApp::stopUsage);
    run("stop weather", &BraxApp::closeWeather);
    run("stop agents", &BraxApp::closeAgents);
    run("stop wallet", &BraxApp::closeWallet);
    run("stop live sync", &BraxApp::closeLiveSync);
    run("stop floor", &BraxApp::closeFloor);
    run("close store", &BraxApp::closeStore);
    m_openGamenetId.clear();
}

void BraxApp::openFloor()
{
    m_floor = new FloorController(*m_store, std::nullopt, this);
}

void BraxApp::closeFloor()
{
    if (!m_floor)
        return;
    // Disposed now, so it no longer touches the store; deleted from the event
    // loop, as a listener of it may be what is stopping the services.
    FloorController *floor = m_floor;
    m_floor = nullptr;
    floor->dispose();
    floor->deleteLater();
}

void BraxApp::closeStore()
{
    if (!m_store)
        return;
    std::unique_ptr<BraxStore> store = std::move(m_store);
    store->close();
}

// ---- window settings and the logon start ----

bool BraxApp::closeToTray() const
{
    return m_prefs.getBool(closeToTrayKey, true);
}

void BraxApp::setCloseToTray(bool on)
{
    m_prefs.setBool(closeToTrayKey, on);
    m_prefs.sync();
    emit changed();
}

bool BraxApp::startMinimized() const
{
    return m_prefs.getBool(startMinimizedKey, true);
}

void BraxApp::setStartMinimized(bool on)
{
    m_prefs.setBool(startMinimizedKey, on);
    m_prefs.sync();
    emit changed();
}

void BraxApp::queryAutostart(QObject *context, std::function<void(bool)> done)
{
    m_autostart->query(context, std::move(done));
}

void BraxApp::setAutostart(bool on, QObject *context, std::function<void(bool)> done)
{
    m_autostart->set(on, context, std::move(done));
}

// ---- the account summary given to the agent link ----

void BraxApp::accountSummary(const QString &gamenetId, QObject *context,
                             std::function<void(std::optional<BraxAccountSummary>)> done)
{
    ContextCallback<std::optional<BraxAccountSummary>> callback(context, std::move(done));
    m_session->accessToken(this, [this, gamenetId, callback](const QString &token) {
        if (token.isEmpty()) {
            callback("BraxApp", std::nullopt);
            return;
        }
        m_api->fetchAccounting(token, gamenetId, this, [callback](ApiResult<BraxAccountSummary> result) {
            callback("BraxApp", result.ok() ? std::optional<BraxAccountSummary>(result.value()) : std::nullopt);
        });
    });
}

// ---- places of the services that later parts bring ----

// The updater's check timers.
void BraxApp::startUpdater()
{
    m_updater->start();
}
// Live counts and bookings of the gamenet (with the install id).
void BraxApp::openLiveSync(const QString &gamenetId)
{
    m_liveSync = new LiveSync(*m_api, *m_floor, gamenetId, ensureInstallId(m_prefs), m_prefs, *m_session, this);
}

void BraxApp::closeLiveSync()
{
    if (!m_liveSync)
        return;
    // Disposed now (no more timers or answers); deleted from the event loop,
    // as a screen showing it may be what is stopping the services.
    LiveSync *live = m_liveSync;
    m_liveSync = nullptr;
    live->dispose();
    live->deleteLater();
}

// The store's customer-saved hook: customers with a mobile number queued for
// a site account in this store. The customer is saved whatever happens here.
void BraxApp::queueCustomerAccounts(BraxStore &store)
{
    store.onCustomerSaved = [&store](const QString &name, const QString &phone,
                                     const std::optional<QString> &nationalId) {
        callSafely("BraxApp", [&] { enqueuePendingAccount(store, name, nationalId, phone); });
    };
}
// The site-wallet bridge and its coordinator over the store.
void BraxApp::openWallet(const QString &gamenetId)
{
    m_walletBridge = new ApiWalletBridge(*m_api, *m_session, gamenetId, this);
    m_wallet = new WalletCoordinator(*m_walletBridge, *m_store, this);
}

void BraxApp::closeWallet()
{
    // Disposed now, so an answer still on its way no longer touches the
    // store; deleted from the event loop.
    if (m_wallet) {
        m_wallet->dispose();
        m_wallet->deleteLater();
        m_wallet = nullptr;
    }
    if (m_walletBridge) {
        m_walletBridge->deleteLater();
        m_walletBridge = nullptr;
    }
}
// The agent manager with its LAN server (not yet listening), its account
// summary fetcher (accountSummary with this gamenet's id) and the store's
// session-closed hook.
void BraxApp::openAgents(const QString &gamenetId, const std::optional<QString> &avatarUrl, const QString &name)
{
    if (!m_floor || !m_wallet)
        throw std::logic_error("the agent link needs the floor and the wallet");
    AgentManagerOptions options;
    options.server.httpPort = m_agentPort;
    options.server.udpPort = m_discoveryPort;
    m_agents = new AgentManager(*m_floor, gamenetId, avatarUrl, name, *m_wallet, options, this);
    m_agents->accountSummary = [this, gamenetId](QObject *context,
                                                 std::function<void(std::optional<BraxAccountSummary>)> done) {
        accountSummary(gamenetId, context, std::move(done));
    };
}

// The agent manager's start (binds the LAN server itself; a port in use is
// its own error text, not a failure of the opening).
void BraxApp::startAgents()
{
    if (m_agents)
        m_agents->start();
}

void BraxApp::closeAgents()
{
    // Disposed now (its server closes every connection); deleted from the
    // event loop, as a listener of it may be what is stopping the services.
    if (!m_agents)
        return;
    AgentManager *agents = std::exchange(m_agents, nullptr);
    agents->dispose();
    agents->deleteLater();
}

// ---- the weather and the usage tracker ----

// The weather service over the store, started at once; the agents get its
// weather now and on every change.
void BraxApp::openWeather(const QString &gamenetId)
{
    m_weather = new WeatherService(gamenetId, *m_store, true, this);
    if (m_agents) {
        m_agents->setWeather(m_weather->weather());
        connect(m_weather, &WeatherService::changed, m_agents,
                [agents = m_agents, weather = m_weather] { agents->setWeather(weather->weather()); });
    }
    m_weather->start();
}

void BraxApp::closeWeather()
{
    if (!m_weather)
        return;
    // Disposed now, so a refresh still waiting on the network never reaches
    // the store; deleted from the event loop.
    WeatherService *weather = std::exchange(m_weather, nullptr);
    weather->dispose();
    weather->deleteLater();
}

UsageTracker &BraxApp::usage()
{
    if (!m_usage)
        m_usage = std::make_unique<UsageTracker>(m_prefs, *m_session, *m_api, ensureInstallId(m_prefs));
    return *m_usage;
}

void BraxApp::startUsage(const QString &gamenetId)
{
    usage().start(gamenetId, *m_store);
}

void BraxApp::stopUsage()
{
    if (m_usage)
        m_usage->stop();
}

// ---- the game-art library ----

GameArtLibrary &BraxApp::art()
{
    if (!m_art)
        m_art = std::make_unique<GameArtLibrary>(*m_api, m_prefs);
    return *m_art;
}

// Its first load, not waited for.
void BraxApp::loadGameArt()
{
    art().load();
}
