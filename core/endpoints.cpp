/*
 * Picks the base address of each service: the environment's value when acceptedOrigin takes it,
 * else the built-in default. acceptedUrl cuts a full URL down to its origin and puts it through
 * the same check, so both follow one rule. The environment is read again on each call.
 */
#include "core/endpoints.h"

#include <QHostAddress>
#include <QUrl>
#include <QtGlobal>

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Text that is not a numeric address gives a null QHostAddress, so a host name other than
    // localhost is refused without a lookup.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString fromEnvironment(const char *variable, const char *fallback, bool &warned)
{
    const QString text = qEnvironmentVariable(variable).trimmed();
    if (text.isEmpty())
        return QString::fromLatin1(fallback);
    if (const auto origin = Endpoints::acceptedOrigin(text))
        return *origin;
    // The flag belongs to one variable's caller, so a bad value is logged once per variable and
    // not on every call.
    if (!warned)
        qWarning("%s is not an https origin (http only on a loopback host); using %s", variable, fallback);
    warned = true;
    return QString::fromLatin1(fallback);
}

} // namespace

std::optional<QString> Endpoints::acceptedOrigin(const QString &text)
{
    QString trimmed = text.trimmed();
    // The path must be empty below, so trailing slashes have to go first.
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !url.path().isEmpty()
        || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        return url.toString(QUrl::FullyEncoded);
    return std::nullopt;
}

bool Endpoints::acceptedUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return false;
    // User info is not removed here, so a URL that carries a user name is refused.
    return acceptedOrigin(url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                              .toString(QUrl::FullyEncoded))
        .has_value();
}

QString apiBaseUrl()
{
    static bool warned = false;
    return fromEnvironment(Endpoints::apiEnvVar, Endpoints::defaultApiBaseUrl, warned);
}

QString siteBaseUrl()
{
    static bool warned = false;
    return fromEnvironment(Endpoints::siteEnvVar, Endpoints::defaultSiteBaseUrl, warned);
}

QString forecastBaseUrl()
{
    static bool warned = false;
    return fromEnvironment(Endpoints::forecastEnvVar, Endpoints::defaultForecastBaseUrl, warned);
}
