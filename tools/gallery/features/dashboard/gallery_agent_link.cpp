/*
 * Puts a working agent manager around a demo hall, so that dashboard shots can feed it presence
 * and telemetry by hand. The constructor builds a chain in which each link holds on to earlier
 * ones: preferences, API client and tokens feed the session, the session feeds the wallet bridge,
 * the bridge and the hall's store feed the wallet coordinator, and the manager comes last. A
 * separate lookup turns a device name into the id that the store and the tabs work with.
 */
#include "tools/gallery/features/dashboard/gallery_agent_link.h"

#include "core/agent_manager.h"
#include "core/floor_controller.h"
#include "tools/gallery/demo_hall.h"

#include <QHostAddress>

namespace gallery {

AgentLink::AgentLink(DemoHall *hall, QObject *parent) : QObject(parent)
{
    prefs = Preferences::openFile(home.filePath(QStringLiteral("prefs.ini")));
    api = std::make_unique<ApiClient>(QStringLiteral("http://127.0.0.1:9"), nullptr);
    session = std::make_unique<Session>(*prefs, *api, tokens);
    bridge = std::make_unique<ApiWalletBridge>(*api, *session, QStringLiteral("gallery"));
    wallet = std::make_unique<WalletCoordinator>(*bridge, hall->store());
    AgentManagerOptions options;
    options.server.address = QHostAddress::LocalHost;
    // Port 0 lets the system choose a free port, so several links can run side by side without
    // clashing.
    options.server.httpPort = 0;
    options.server.udpPort = 0;
    options.ticketPublicKey = QByteArray(32, '\0');
    // One hour in milliseconds, far longer than a shot lasts, so the periodic tick does not
    // disturb the prepared data.
    options.tickMs = 3600 * 1000;
    manager = std::make_unique<AgentManager>(hall->floor(), QStringLiteral("gallery"), std::nullopt,
                                             QStringLiteral("گیمنت"), *wallet, options);
    manager->start();
}

AgentLink::~AgentLink()
{
    // The manager uses the wallet and, through it, the rest of the chain, so it goes first. The
    // destructor also has to live here, because the header only forward-declares `AgentManager`
    // and `unique_ptr` needs the full type to delete it.
    manager.reset();
}

qint64 deviceNamed(const DemoHall *hall, const QString &name)
{
    // The first match wins if two devices share a name.
    for (const Device &d : hall->floor().devices())
        if (d.name == name)
            return d.id;
    return 0;
}

} // namespace gallery
