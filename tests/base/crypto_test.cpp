/*
 * Checks the Crypto functions against published answers for SHA-256, SHA-1, HMAC, Ed25519 and
 * PBKDF2, written as hex. Where no fixed answer exists, as for random bytes, the tests check
 * properties such as length and difference. Inputs that are empty, too short or altered are
 * included, since the functions must answer them with a plain result.
 */
#include "base/crypto.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

} // namespace

TEST(Crypto, DigestsOfKnownTexts)
{
    EXPECT_EQ(Crypto::sha256("abc").toHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Crypto::sha1("abc").toHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Crypto::sha256(QByteArray()).toHex(),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Crypto, HmacSha256StandardVectors)
{
    // The expected text is in lower case because toHex gives lower-case digits.
    const struct {
        const char *name;
        QByteArray key, data;
        const char *mac;
    } cases[] = {
        {"short key", hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"key longer than a block is hashed first", QByteArray(131, '\xaa'),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Crypto::hmacSha256(c.key, c.data).toHex(), c.mac);
    }
    // A key of 100 bytes is longer than the 64-byte block of SHA-256, so HMAC uses its digest as
    // the key; passing the digest directly must give the same result.
    EXPECT_EQ(Crypto::hmacSha256(QByteArray(100, 'k'), "m"),
              Crypto::hmacSha256(Crypto::sha256(QByteArray(100, 'k')), "m"));
    EXPECT_EQ(Crypto::hmacSha256(QByteArray(), QByteArray()).size(), 32);
}

TEST(Crypto, Ed25519Verification)
{
    const QByteArray key1 = hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray sig1 = hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555f"
                                "b8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    const QByteArray key2 = hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
    const QByteArray sig2 = hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                                "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
    EXPECT_TRUE(Crypto::ed25519Verify(key1, QByteArray(), sig1));
    // The message is the single byte 0x72, while the pair above signs an empty one.
    EXPECT_TRUE(Crypto::ed25519Verify(key2, "\x72", sig2));

    QByteArray bent = sig2;
    // Flips one bit of a copy, 0x82 to 0x83, so that sig2 stays intact for the checks that follow.
    bent[10] = char(bent[10] ^ 1);
    EXPECT_FALSE(Crypto::ed25519Verify(key2, "\x72", bent));
    EXPECT_FALSE(Crypto::ed25519Verify(key2, "\x73", sig2));
    EXPECT_FALSE(Crypto::ed25519Verify(key1, "\x72", sig2));
    // Ed25519 keys have 32 bytes and signatures 64; one byte less must be refused.
    EXPECT_FALSE(Crypto::ed25519Verify(key2.left(31), "\x72", sig2));
    EXPECT_FALSE(Crypto::ed25519Verify(key2, "\x72", sig2.left(63)));
    EXPECT_FALSE(Crypto::ed25519Verify(QByteArray(), QByteArray(), QByteArray()));
}

TEST(Crypto, Pbkdf2KnownAnswers)
{
    // RFC 7914 section 11 and the widely published PBKDF2-HMAC-SHA256 values.
    const struct {
        QByteArray password, salt;
        int iterations, length;
        const char *key;
    } cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.iterations);
        // PBKDF2 yields 32 bytes per block here, so the 64-byte rows also cover joining a second
        // block.
        EXPECT_EQ(Crypto::pbkdf2Sha256(c.password, c.salt, c.iterations, c.length).toHex(), c.key);
    }
}

TEST(Crypto, RandomBytesAndConstantTimeEquality)
{
    QSet<QByteArray> seen;
    for (int i = 0; i < 20; ++i) {
        const QByteArray b = Crypto::randomBytes(16);
        EXPECT_EQ(b.size(), 16);
        seen.insert(b);
    }
    // A repeated value would leave the set smaller than 20; with 128 random bits a chance repeat
    // is negligible.
    EXPECT_EQ(seen.size(), 20);
    EXPECT_TRUE(Crypto::randomBytes(0).isEmpty());

    EXPECT_TRUE(Crypto::constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(Crypto::constantTimeEquals("abc", "abd"));
    // A common prefix is not enough: the lengths must match too.
    EXPECT_FALSE(Crypto::constantTimeEquals("abc", "ab"));
    EXPECT_TRUE(Crypto::constantTimeEquals(QByteArray(), QByteArray()));
}
