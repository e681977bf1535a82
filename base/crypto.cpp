/*
 * Wraps libcrypto hashing, message authentication, key derivation, signature checking and random
 * bytes behind calls that take byte views or a count. Results are written straight into
 * uninitialised arrays, which are returned only after the library reports success. Contexts and
 * keys created per call belong to unique_ptr, so a throw or early return still frees them.
 */
#include "base/crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const unsigned char *bytes(QByteArrayView v)
{
    // OpenSSL wants a valid pointer even for empty input.
    static const unsigned char empty = 0;
    return v.isEmpty() ? &empty : reinterpret_cast<const unsigned char *>(v.data());
}

QByteArray digest(const EVP_MD *md, QByteArrayView data)
{
    // Sized for the largest digest the library can produce; the reported length then trims it, to
    // 32 bytes for SHA-256 and 20 for SHA-1.
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int len = 0;
    if (EVP_Digest(bytes(data), size_t(data.size()), reinterpret_cast<unsigned char *>(out.data()),
                   &len, md, nullptr) != 1)
        throw CryptoError("digest failed");
    out.truncate(int(len));
    return out;
}

// The HMAC algorithm is fetched once; each call gets its own context.
EVP_MAC *hmacAlgorithm()
{
    static EVP_MAC *mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    return mac;
}

struct MacCtxFree
{
    void operator()(EVP_MAC_CTX *c) const { EVP_MAC_CTX_free(c); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct PkeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};

} // namespace

QByteArray Crypto::sha256(QByteArrayView data)
{
    return digest(EVP_sha256(), data);
}

QByteArray Crypto::sha1(QByteArrayView data)
{
    return digest(EVP_sha1(), data);
}

QByteArray Crypto::hmacSha256(QByteArrayView key, QByteArrayView data)
{
    EVP_MAC *mac = hmacAlgorithm();
    if (!mac)
        throw CryptoError("HMAC unavailable");
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(mac));
    if (!ctx)
        throw CryptoError("HMAC context");
    // A writable array because the parameter constructor takes a non-const char pointer; length 0
    // makes it measure the string itself.
    char digestName[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(32, Qt::Uninitialized);
    size_t len = 0;
    // The calls must run in this order, and short-circuiting stops at the first failure; the
    // length check keeps a partly filled buffer from being returned.
    if (EVP_MAC_init(ctx.get(), bytes(key), size_t(key.size()), params) != 1
        || EVP_MAC_update(ctx.get(), bytes(data), size_t(data.size())) != 1
        || EVP_MAC_final(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                         size_t(out.size()))
               != 1
        || len != 32)
        throw CryptoError("HMAC failed");
    return out;
}

QByteArray Crypto::pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, int iterations,
                                int length)
{
    if (iterations < 1 || length < 1)
        throw CryptoError("PBKDF2 parameters");
    QByteArray out(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char *>(bytes(password)), int(password.size()),
                          bytes(salt), int(salt.size()), iterations, EVP_sha256(), length,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw CryptoError("PBKDF2 failed");
    return out;
}

bool Crypto::ed25519Verify(QByteArrayView publicKey, QByteArrayView message,
                           QByteArrayView signature)
{
    // Checked first because the calls below pass the fixed sizes 32 and 64, which would read past
    // a shorter view.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), 32));
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx)
        throw CryptoError("digest context");
    // No digest is named because Ed25519 does its own hashing, which also requires the one-shot
    // verify call below.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // A mismatch gives 0 and other errors may give a negative value, so only exactly 1 counts as
    // valid.
    return EVP_DigestVerify(ctx.get(), bytes(signature), 64, bytes(message),
                            size_t(message.size()))
        == 1;
}

QByteArray Crypto::randomBytes(int count)
{
    if (count <= 0)
        return {};
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        throw CryptoError("random source failed");
    return out;
}

bool Crypto::constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // Unlike memcmp, this does not stop at the first differing byte; two empty views compare zero
    // bytes and are equal.
    return CRYPTO_memcmp(bytes(a), bytes(b), size_t(a.size())) == 0;
}
