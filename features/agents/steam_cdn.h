#pragma once

#include <QString>
#include <QtGlobal>

// Steam's image CDN, from which the game capsules come. The origin is a
// setting: the environment variable BRAX_STEAM_CDN_BASE_URL (https, or http
// on a loopback host such as the cloud stand-in), else Steam's own.
namespace SteamCdn {

inline constexpr const char *envVar = "BRAX_STEAM_CDN_BASE_URL";
inline constexpr const char *defaultBaseUrl = "https://cdn.cloudflare.steamstatic.com";

// Scheme and host, no trailing slash.
QString baseUrl();
// The capsule picture of a Steam app (184 x 69).
QString capsuleUrl(qint64 appId);

} // namespace SteamCdn
