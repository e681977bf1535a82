#pragma once

// The stand-in's own Ed25519 test keys, with which it signs what the maker's
// services sign (update manifests, customer tickets).

#include <QByteArray>

namespace StandinKeys {

// A new private key: 32 bytes from the system's random source.
QByteArray newKey();
// The 32-byte public key of a private key.
QByteArray publicKey(const QByteArray &privateKey);
// The 64-byte signature of the message.
QByteArray sign(const QByteArray &privateKey, const QByteArray &message);

} // namespace StandinKeys
