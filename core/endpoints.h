#pragma once

#include <QString>

#include <optional>

// Origins of the maker's cloud API and web site and of the weather forecast
// service. Read from the environment (BRAX_API_BASE_URL, BRAX_SITE_BASE_URL,
// BRAX_FORECAST_BASE_URL) with built-in defaults; a value that is not an https
// origin (or http on a loopback host) is refused and the default used.
namespace Endpoints {

inline constexpr const char *apiEnvVar = "BRAX_API_BASE_URL";
inline constexpr const char *siteEnvVar = "BRAX_SITE_BASE_URL";
inline constexpr const char *defaultApiBaseUrl = "https://api.tavrin.ir";
inline constexpr const char *defaultSiteBaseUrl = "https://tavrin.ir";
inline constexpr const char *forecastEnvVar = "BRAX_FORECAST_BASE_URL";
inline constexpr const char *defaultForecastBaseUrl = "https://api.open-meteo.com";

// The origin written as scheme://host[:port], without a trailing slash; none
// when the text is not an acceptable origin.
std::optional<QString> acceptedOrigin(const QString &text);
// Whether a full URL's origin is acceptable by the same rule.
bool acceptedUrl(const QString &text);

} // namespace Endpoints

// Scheme and host of the maker's API, no trailing slash.
QString apiBaseUrl();
// Scheme and host of the maker's web site, no trailing slash.
QString siteBaseUrl();
// Scheme and host of the weather forecast service, no trailing slash.
QString forecastBaseUrl();
