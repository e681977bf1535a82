#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <stdexcept>

// The program's cryptographic primitives, all through OpenSSL's libcrypto.
// Every function throws CryptoError only when the library itself fails
// (allocation, a missing algorithm); wrong input is never an exception.
class Crypto
{
public:
    static QByteArray sha256(QByteArrayView data);
    static QByteArray sha1(QByteArrayView data);

    // HMAC-SHA256 (32 bytes); a key longer than 64 bytes is hashed first.
    static QByteArray hmacSha256(QByteArrayView key, QByteArrayView data);

    // PBKDF2 with HMAC-SHA256 as its pseudo-random function.
    static QByteArray pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, int iterations,
                                   int length);

    // Whether signature is a valid Ed25519 signature of message under the
    // 32-byte public key; false for keys or signatures of the wrong size.
    static bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message,
                              QByteArrayView signature);

    // count bytes from the secure random source.
    static QByteArray randomBytes(int count);

    // Equality in time that depends only on the lengths.
    static bool constantTimeEquals(QByteArrayView a, QByteArrayView b);
};

class CryptoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
