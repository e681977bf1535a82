#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

// The IPv4 addresses at which agents on the hall's LAN can reach this
// machine, in the order of the network interfaces: loopback (127.x) and
// link-local (169.254.x) addresses are left out. Any failure of the lookup
// gives an empty list.
QStringList loadLanAddresses();

// The dotted texts of the addresses an agent can use, in order.
QStringList lanAddresses(const QList<QHostAddress> &addresses);
