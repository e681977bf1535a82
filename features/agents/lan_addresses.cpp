/*
 * Gathers the addresses of all network interfaces and keeps the IPv4 ones that are neither
 * loopback nor link-local.
 */
#include "features/agents/lan_addresses.h"

#include <QNetworkInterface>

QStringList lanAddresses(const QList<QHostAddress> &addresses)
{
    QStringList out;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const QString text = address.toString();
        if ((address.toIPv4Address() >> 24) == 127 || text.startsWith(QLatin1String("169.254.")))
            continue;
        out << text;
    }
    return out;
}

QStringList loadLanAddresses()
{
    try {
        QList<QHostAddress> all;
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &iface : interfaces)
            for (const QNetworkAddressEntry &entry : iface.addressEntries())
                all << entry.ip();
        return lanAddresses(all);
    } catch (...) {
        return {};
    }
}
