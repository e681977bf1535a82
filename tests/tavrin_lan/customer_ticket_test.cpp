// Customer tickets as the hall checks them, signed by the cloud stand-in's key.
#include "tavrin_lan/customer_ticket.h"

#include "tools/cloud_standin/cloud_standin.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// Ticket times (iat, exp) are in seconds, while verify takes the current time in milliseconds,
// hence the kNow * 1000 in the calls below.
constexpr qint64 kNow = 1773124200; // seconds
const QString kGid = QStringLiteral("g-1");

// The claims of a valid ticket for kGid, issued at kNow and expiring 300 s later. The refusal
// cases mostly change one claim of it, so a refusal can be put down to that claim.
json payload()
{
    return json{{"v", 2},        {"kind", "cust"}, {"uid", "u-1"},      {"name", "سارا"},    {"gid", "g-1"},
                {"nonce", "n-1"}, {"iat", kNow},    {"exp", kNow + 300}, {"phone", "0912"}};
}

QByteArray base64Url(const QByteArray &b, bool pad)
{
    return b.toBase64(pad ? QByteArray::Base64UrlEncoding
                          : QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

TEST(CustomerTicket, VerifyAcceptsOnlyAWellFormedSignedTicketForThisGamenetInTime)
{
    CloudStandin standin;
    const QByteArray key = QByteArray::fromBase64(standin.ticketPublicKey().toLatin1());
    const auto sign = [&](const json &p) { return standin.signTicket(QByteArray::fromStdString(p.dump())); };
    // Returns the baseline claims with one replaced or removed. A discarded json value means
    // "remove", because a plain null would be stored as a claim of its own.
    const auto with = [](const char *k, const json &v) {
        json p = payload();
        if (v.is_discarded())
            p.erase(k);
        else
            p[k] = v;
        return p;
    };
    const json drop = json(json::value_t::discarded);
    const QString good = sign(payload());
    const QString otherKeyTicket = CloudStandin().signTicket(QByteArray::fromStdString(payload().dump()));
    // parts[0] is the encoded payload and parts[1] the signature, so a case can pair the old
    // signature with other payload text.
    const QStringList parts = good.split(QLatin1Char('.'));

    // The cases around exp and iat show a clock tolerance: 170 s past exp still passes and 190 s
    // does not, and an iat 170 s ahead passes where 200 s does not. Version 2.0 is refused
    // although it equals 2 as a number, so the claim must be an integer. The largest possible exp
    // must pass, which rules out adding the tolerance to it or turning it into milliseconds in a
    // qint64, as either would overflow.
    const struct
    {
        const char *name;
        QString ticket;
        qint64 nowMs;
        bool accepted;
    } cases[] = {
        {"good", good, kNow * 1000, true},
        {"padded base64", QString::fromLatin1(base64Url(QByteArray::fromStdString(payload().dump()), true)) + QLatin1Char('.') +
                              parts[1],
         kNow * 1000, true},
        {"three parts", good + QStringLiteral(".x"), kNow * 1000, false},
        {"one part", parts[0], kNow * 1000, false},
        {"signature of another key", otherKeyTicket, kNow * 1000, false},
        {"payload changed after signing",
         QString::fromLatin1(base64Url(QByteArray::fromStdString(with("uid", "u-2").dump()), false)) + QLatin1Char('.') + parts[1],
         kNow * 1000, false},
        {"not base64url", QStringLiteral("***.") + parts[1], kNow * 1000, false},
        {"v 1", sign(with("v", 1)), kNow * 1000, false},
        {"v 2.0", sign(with("v", 2.0)), kNow * 1000, false},
        {"kind other", sign(with("kind", "staff")), kNow * 1000, false},
        {"another gamenet", sign(with("gid", "g-2")), kNow * 1000, false},
        {"phone not text", sign(with("phone", 912)), kNow * 1000, false},
        {"no phone", sign(with("phone", drop)), kNow * 1000, true},
        {"no nonce", sign(with("nonce", drop)), kNow * 1000, false},
        {"exp as text", sign(with("exp", "1")), kNow * 1000, false},
        {"not an object", sign(json::array({1})), kNow * 1000, false},
        {"170 s after exp", good, (kNow + 300 + 170) * 1000, true},
        {"190 s after exp", good, (kNow + 300 + 190) * 1000, false},
        {"issued 170 s ahead", sign(with("iat", kNow + 170)), kNow * 1000, true},
        {"issued 200 s ahead", sign(with("iat", kNow + 200)), kNow * 1000, false},
        {"huge exp", sign(with("exp", std::numeric_limits<qint64>::max())), kNow * 1000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = CustomerTicketData::verify(c.ticket, kGid, c.nowMs, key);
        EXPECT_EQ(data.has_value(), c.accepted);
    }

    const auto data = *CustomerTicketData::verify(good, kGid, kNow * 1000, key);
    // The result keeps the ticket text itself beside the claims, and its expiry stays in seconds.
    EXPECT_EQ(data, (CustomerTicketData{good, QStringLiteral("u-1"), QStringLiteral("سارا"), QStringLiteral("0912"),
                                        QStringLiteral("n-1"), kNow + 300}));
    // Without a key every ticket fails.
    EXPECT_FALSE(CustomerTicketData::verify(good, kGid, kNow * 1000, QByteArray()).has_value());
}

TEST(CustomerTicket, ThePublicKeySettingIsFortyFourCharactersOfBase64)
{
    // A key is 32 raw bytes, which base64 turns into 44 characters, the last one a '=' pad.
    const QByteArray key(32, '\x07');
    EXPECT_EQ(readTicketPublicKey(key.toBase64()), key);
    // Dropping the 44th character removes just the pad, yet the setting is refused.
    EXPECT_EQ(readTicketPublicKey(key.toBase64().left(43)), QByteArray());
    // 31 bytes also encode to 44 characters, with two pads, so the decoded size has to be checked
    // as well as the text length.
    EXPECT_EQ(readTicketPublicKey(QByteArray(31, 'a').toBase64()), QByteArray());
    // The length is still 44 here, but Qt's default base64 decoding skips characters outside the
    // alphabet, so a bad one has to be noticed explicitly.
    EXPECT_EQ(readTicketPublicKey("!" + key.toBase64().mid(1)), QByteArray());
    // The space and the newline around the value must be trimmed before the length check.
    qputenv("BRAX_TICKET_PUBLIC_KEY", " " + key.toBase64() + "\n");
    EXPECT_EQ(ticketPublicKeyFromEnvironment(), key);
    // The environment belongs to the whole process, so the variable is removed both for the unset
    // case below and for tests that run later.
    qunsetenv("BRAX_TICKET_PUBLIC_KEY");
    EXPECT_EQ(ticketPublicKeyFromEnvironment(), QByteArray());
}
