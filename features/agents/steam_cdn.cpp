/*
 * Builds capsule picture addresses on an origin that is read from the environment at each call,
 * with the built-in one as fallback.
 */
#include "features/agents/steam_cdn.h"

#include "core/endpoints.h"

QString SteamCdn::baseUrl()
{
    const QString text = qEnvironmentVariable(envVar).trimmed();
    if (!text.isEmpty()) {
        if (const auto origin = Endpoints::acceptedOrigin(text))
            return *origin;
        // capsuleUrl() comes here for every picture, so the flag limits the warning to one per
        // run.
        static bool warned = false;
        if (!warned)
            qWarning("%s is not an https origin (http only on a loopback host); using %s", envVar, defaultBaseUrl);
        warned = true;
    }
    return QString::fromLatin1(defaultBaseUrl);
}

QString SteamCdn::capsuleUrl(qint64 appId)
{
    return baseUrl() + QStringLiteral("/steam/apps/") + QString::number(appId) + QStringLiteral("/capsule_184x69.jpg");
}
