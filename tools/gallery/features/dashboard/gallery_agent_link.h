#pragma once

#include "core/api_client.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/wallet_bridge.h"
#include "core/wallet_coordinator.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class AgentManager;

namespace gallery {

class DemoHall;

// The demo hall's agent link on free loopback ports, living as long as its
// parent (the shot's host).
class AgentLink : public QObject
{
public:
    AgentLink(DemoHall *hall, QObject *parent);
    ~AgentLink() override;

    QTemporaryDir home;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ApiClient> api;
    MemoryTokenStore tokens;
    std::unique_ptr<Session> session;
    std::unique_ptr<ApiWalletBridge> bridge;
    std::unique_ptr<WalletCoordinator> wallet;
    std::unique_ptr<AgentManager> manager;
};

// The id of the demo hall's device with this name, or 0.
qint64 deviceNamed(const DemoHall *hall, const QString &name);

} // namespace gallery
