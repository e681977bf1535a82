/*
 * Checks how an admin login is normalised, hashed and kept as JSON. The hash is tested by its
 * properties, against stored vectors and against PBKDF2 built up by hand from HMAC. The last test
 * fixes the JSON text and which inputs are refused.
 */
#include "lan_vectors.h"

#include "base/crypto.h"
#include "tavrin_lan/admin_config.h"
#include "tavrin_lan/lan_bytes.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

// Without a salt argument create() makes a new salt, so a and b differ although user and password
// are the same. Passing a.salt makes the result repeatable.
TEST(AdminConfig, CreateNormalisesTheUserAndSaltsEveryHash)
{
    EXPECT_EQ(normalizeAdminUser(QStringLiteral("  Admin ")), QStringLiteral("admin"));
    const AdminConfig a = AdminConfig::create(QStringLiteral("  Admin "), QStringLiteral("secret-pass"));
    const AdminConfig b = AdminConfig::create(QStringLiteral("admin"), QStringLiteral("secret-pass"));
    EXPECT_EQ(a.user, QStringLiteral("admin"));
    EXPECT_EQ(a.iter, 120000);
    EXPECT_EQ(a.salt.size(), 32);
    // 64 characters are the 32 bytes of a SHA-256 result written in hex.
    EXPECT_EQ(a.hash.size(), 64);
    EXPECT_EQ(a.salt, a.salt.toLower());
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.hash, b.hash);
    // The same salt reproduces the hash, and the hash binds the user name.
    EXPECT_EQ(AdminConfig::create(QStringLiteral("ADMIN"), QStringLiteral("secret-pass"), a.salt), a);
    EXPECT_NE(AdminConfig::create(QStringLiteral("admin2"), QStringLiteral("secret-pass"), a.salt).hash,
              a.hash);
    // The password is taken exactly as typed.
    EXPECT_NE(AdminConfig::create(QStringLiteral("admin"), QStringLiteral(" secret-pass"), a.salt).hash,
              a.hash);
}

TEST(AdminConfig, HashesMatchTheVectors)
{
    for (const Json &v : lanVectors()["adminConfig"]) {
        SCOPED_TRACE(v["user"].get<std::string>());
        // The vector's own salt is passed in, as a random one would give another hash on every
        // run.
        const AdminConfig c = AdminConfig::create(vstr(v["user"]), vstr(v["password"]), vstr(v["salt"]));
        EXPECT_EQ(c.hash, vstr(v["hash"]));
    }
}

TEST(AdminConfig, Pbkdf2AgreesWithKnownAnswers)
{
    for (const Json &v : lanVectors()["pbkdf2"]) {
        SCOPED_TRACE(v["iterations"].get<int>());
        EXPECT_EQ(Crypto::pbkdf2Sha256(vhex(v["password"]), vhex(v["salt"]), v["iterations"].get<int>(),
                                       v["length"].get<int>())
                      .toHex(),
                  QByteArray::fromStdString(v["key"].get<std::string>()));
    }
    // The 120000-round form is the textbook one-block construction.
    const QByteArray password("pw"), salt("na|cl");
    // PBKDF2 appends the block number, here 1, to the salt as four big-endian bytes. The length 4
    // is needed because the literal starts with a zero byte and would otherwise be read as empty.
    QByteArray u = Crypto::hmacSha256(password, salt + QByteArray("\0\0\0\1", 4));
    QByteArray acc = u;
    // Counting starts at 1 because the first HMAC is already in acc, which makes 120000 in all.
    // One 32-byte block is the whole key, so no second block is needed.
    for (int i = 1; i < 120000; ++i) {
        u = Crypto::hmacSha256(password, u);
        for (int k = 0; k < 32; ++k)
            acc[k] = char(acc[k] ^ u[k]);
    }
    EXPECT_EQ(pbkdf2Sha256(password, salt), acc);
}

TEST(AdminConfig, JsonRoundTripAndStrictReading)
{
    const AdminConfig c{QStringLiteral("admin"), QString(32, u'a'), QString(64, u'b'), 120000};
    // ordered_json keeps members in the order they were added, so comparing the text also fixes
    // the member order.
    EXPECT_EQ(c.toJson().dump(),
              R"({"user":"admin","salt":")" + std::string(32, 'a') + R"(","hash":")"
                  + std::string(64, 'b') + R"(","iter":120000})");
    EXPECT_EQ(AdminConfig::fromJson(c.toJson()), c);

    const struct {
        const char *name;
        const char *json;
        bool reads;
    } cases[] = {
        {"iter as a float", R"({"user":"a","salt":"s","hash":"h","iter":120000.0})", false},
        {"iter as text", R"({"user":"a","salt":"s","hash":"h","iter":"120000"})", false},
        {"missing hash", R"({"user":"a","salt":"s","iter":1})", false},
        {"user not text", R"({"user":1,"salt":"s","hash":"h","iter":1})", false},
        {"a list", R"([])", false},
        {"null", R"(null)", false},
        {"extra member", R"({"user":"a","salt":"s","hash":"h","iter":7,"x":true})", true},
        {"values taken as they are", R"({"user":"","salt":"zz","hash":"","iter":-1})", true},
    };
    // The parser keeps 120000.0 as a float and 120000 as an integer, so the first row tests the
    // type and not the value. Types are strict, but contents are not checked: an empty user and a
    // negative iter still read.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(AdminConfig::fromJson(Json::parse(k.json)).has_value(), k.reads);
    }
}
