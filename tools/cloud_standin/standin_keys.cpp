/*
 * Makes Ed25519 keys, derives their public half and signs messages through OpenSSL. Callers hold
 * only raw bytes: publicKey() and sign() rebuild the OpenSSL key through keyOf() on each call, and
 * the smart pointers free it on every way out. Failures in OpenSSL are thrown as
 * std::runtime_error.
 */
#include "tools/cloud_standin/standin_keys.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

KeyPtr keyOf(const QByteArray &privateKey)
{
    // OpenSSL returns null unless the raw key has exactly 32 bytes, and the check below turns that
    // into an exception.
    KeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char *>(privateKey.constData()),
                                            size_t(privateKey.size())),
               &EVP_PKEY_free);
    if (!key)
        throw std::runtime_error("ed25519 key");
    return key;
}

} // namespace

namespace StandinKeys {

QByteArray newKey()
{
    QByteArray key(32, '\0');
    // The count is in 32-bit words: 8 times 4 bytes fills the 32 bytes, so both numbers must
    // change together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), 8);
    return key;
}

QByteArray publicKey(const QByteArray &privateKey)
{
    const KeyPtr key = keyOf(privateKey);
    QByteArray raw(32, '\0');
    size_t size = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()), &size) != 1)
        throw std::runtime_error("ed25519 public key");
    return raw;
}

QByteArray sign(const QByteArray &privateKey, const QByteArray &message)
{
    const KeyPtr key = keyOf(privateKey);
    MdPtr ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    // No digest is named because Ed25519 does its own hashing; it also needs the one-shot call
    // with the whole message. The size goes in as the room available and comes out as the length
    // written.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                          reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
               != 1)
        throw std::runtime_error("ed25519 signature");
    return signature;
}

} // namespace StandinKeys
