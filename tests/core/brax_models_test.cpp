/*
 * Checks how JSON from the cloud or from local storage becomes the program's own values, and how
 * strict each reader is. A gamenet is read leniently, with defaults in place of anything unusable.
 * A place is refused as a whole when its coordinates are unusable, while its texts are trimmed and
 * cut. An account summary takes missing figures as zero but throws on a wrong type, so that a
 * broken answer is not shown as an amount. The tests are independent and share no state.
 */
#include "core/brax_models.h"

#include "support/test_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nlohmann::json;

// A lone space passes, so nothing is trimmed here, and a number or a list gives no value instead
// of being turned into text.
TEST(BraxModels, NonEmptyStringKeepsOnlyNonEmptyTexts)
{
    EXPECT_EQ(nonEmptyString(json("گیمنت آریا")), QStringLiteral("گیمنت آریا"));
    EXPECT_EQ(nonEmptyString(json(" ")), QStringLiteral(" "));
    EXPECT_FALSE(nonEmptyString(json("")).has_value());
    EXPECT_FALSE(nonEmptyString(json(nullptr)).has_value());
    EXPECT_FALSE(nonEmptyString(json(42)).has_value());
    EXPECT_FALSE(nonEmptyString(json::array({"a"})).has_value());
    // ordered_json is a type of its own in the library, so the function has to accept both.
    EXPECT_EQ(nonEmptyString(nlohmann::ordered_json("x")), QStringLiteral("x"));
}

TEST(BraxModels, GamenetTakesDefaultsForMissingFields)
{
    struct Case
    {
        std::string what;
        json input;
        QString id, name, city;
        std::optional<QString> avatar;
        QString status;
    };
    const std::vector<Case> cases = {
        {"only an id", json{{"id", "g-1"}}, "g-1", "گیمنت", "", std::nullopt, "APPROVED"},
        {"empty name", json{{"id", "g-1"}, {"name", ""}}, "g-1", "گیمنت", "", std::nullopt, "APPROVED"},
        {"wrong types", json{{"id", 5}, {"name", json::array()}, {"avatarUrl", false}, {"status", nullptr}}, "",
         "گیمنت", "", std::nullopt, "APPROVED"},
        {"all fields",
         json{{"id", "g-2"},
              {"name", "آریا"},
              {"city", "تهران"},
              {"avatarUrl", "https://example.com/a.png"},
              {"status", "PENDING"}},
         "g-2", "آریا", "تهران", QStringLiteral("https://example.com/a.png"), "PENDING"},
        {"not an object", json("g-3"), "", "گیمنت", "", std::nullopt, "APPROVED"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Must return for each of these inputs, even a bare text. A wrong type counts as a missing
        // field, so an id of 5 becomes an empty id and not "5".
        const BraxGamenet g = BraxGamenet::fromJson(c.input);
        EXPECT_EQ(g.id, c.id);
        EXPECT_EQ(g.name, c.name);
        EXPECT_EQ(g.city, c.city);
        EXPECT_EQ(g.avatarUrl, c.avatar);
        EXPECT_EQ(g.status, c.status);
    }
}

TEST(BraxModels, PlaceReadsLongKeysAndTrimsTexts)
{
    const auto place = GamenetPlace::fromJson(json::parse(R"({"latitude":35.7,"longitude":51.4,"name":"  تاورین  "})"));
    ASSERT_TRUE(place.has_value());
    EXPECT_DOUBLE_EQ(place->lat, 35.7);
    EXPECT_DOUBLE_EQ(place->lon, 51.4);
    EXPECT_EQ(place->name, QStringLiteral("تاورین"));
    EXPECT_EQ(place->city, QString());
    EXPECT_EQ(place->address, QString());

    // The short keys win; a null short key falls back to the long one.
    const auto both = GamenetPlace::fromJson(json::parse(R"({"lat":10,"latitude":20,"lon":null,"longitude":30})"));
    ASSERT_TRUE(both.has_value());
    EXPECT_DOUBLE_EQ(both->lat, 10.0);
    EXPECT_DOUBLE_EQ(both->lon, 30.0);
}

// Zero for both counts as unset, also when written as -0.0, while a zero latitude alone is a real
// place on the equator. The limits belong to the range, as -90 and 180 show, and a number given as
// text is refused, not converted.
TEST(BraxModels, PlaceRejectsUnsetOrInvalidCoordinates)
{
    struct Case
    {
        std::string what;
        std::string input;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"both zero", R"({"lat":0,"lon":0})", false},
        {"both zero as reals", R"({"lat":0.0,"lon":-0.0})", false},
        {"lat 91", R"({"lat":91,"lon":51})", false},
        {"lat -90.5", R"({"lat":-90.5,"lon":51})", false},
        {"lon 180.1", R"({"lat":35,"lon":180.1})", false},
        {"lon as text", R"({"lat":35,"lon":"51.4"})", false},
        {"lon missing", R"({"lat":35})", false},
        {"not an object", R"([35, 51])", false},
        {"null", R"(null)", false},
        {"bounds included", R"({"lat":-90,"lon":180})", true},
        {"only lat zero", R"({"lat":0,"lon":51.4})", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GamenetPlace::fromJson(json::parse(c.input)).has_value(), c.valid);
    }
}

TEST(BraxModels, PlaceCutsLongTexts)
{
    const std::string name75(75, 'n');
    const std::string city50(50, 'c');
    std::string address;
    for (int i = 0; i < 200; ++i)
        address += "خ";
    const auto place = GamenetPlace::fromJson(
        json{{"lat", 35}, {"lon", 51}, {"name", name75}, {"city", city50}, {"address", address}});
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->name, QString(60, u'n'));
    EXPECT_EQ(place->city, QString(40, u'c'));
    // Each of the 200 letters takes two bytes in UTF-8, yet 160 letters remain, so the limit
    // counts QString units and not bytes.
    EXPECT_EQ(place->address.size(), 160);

    // A character outside the basic plane is never split in half.
    QString emoji = QStringLiteral("a");
    for (int i = 0; i < 40; ++i)
        emoji += QStringLiteral("😀");
    const auto cut = GamenetPlace::fromJson(json{{"lat", 35}, {"lon", 51}, {"city", emoji.toStdString()}});
    ASSERT_TRUE(cut.has_value());
    // The limit is 40 units, but "a" and 19 emoji of two units each fill 39. The 20th would need
    // units 40 and 41, so it is dropped whole and the text ends one unit short.
    EXPECT_EQ(cut->city, emoji.left(39));
}

TEST(BraxModels, PlaceRoundTripsThroughItsStoredForm)
{
    GamenetPlace place;
    place.name = QStringLiteral("تاورین");
    place.city = QStringLiteral("تهران");
    place.address = QStringLiteral("خیابان ولیعصر");
    place.lat = 35;
    place.lon = 51.4;
    // The ordered type keeps the keys in the order they were written, so the dump can be compared
    // as text. The latitude stays a real number, hence 35.0 and not 35.
    const nlohmann::ordered_json stored = place.toJson();
    EXPECT_EQ(stored.dump(),
              R"({"name":"تاورین","city":"تهران","address":"خیابان ولیعصر","lat":35.0,"lon":51.4})");
    EXPECT_EQ(GamenetPlace::fromJson(nlohmann::ordered_json::parse(stored.dump())), place);
}

TEST(BraxModels, AccountSummaryReadsFiguresAndSettlements)
{
    // Fixes the current time, so that settlements without a readable date can be compared with it
    // exactly.
    TestClock clock(QDateTime(QDate(2026, 11, 16), QTime(12, 0)));
    const json input = json::parse(R"({
        "walletGrossToman": 1500000,
        "commissionToman": 75000.9,
        "cashToman": -2000.7,
        "outstandingToman": null,
        "commissionPercent": 5.5,
        "walletNetToman": 1425000,
        "walletPayments": 12,
        "settlements": [
            {"netToman": 500000, "createdAt": "2026-11-10T08:30:00Z", "reference": "TRX-1"},
            {"netToman": 250000.5},
            "not a settlement",
            {"createdAt": "yesterday", "reference": null},
            {"createdAt": 1700000000}
        ]
    })");
    const BraxAccountSummary m = BraxAccountSummary::fromJson(input);
    EXPECT_EQ(m.walletGrossToman, 1500000);
    EXPECT_EQ(m.commissionToman, 75000);
    // Fractions are cut toward zero: -2000.7 gives -2000, where rounding down would give -2001.
    EXPECT_EQ(m.cashToman, -2000);
    EXPECT_EQ(m.settledToman, 0);
    // A null figure reads as 0, the same as settledToman, which is absent from the input.
    EXPECT_EQ(m.outstandingToman, 0);
    EXPECT_DOUBLE_EQ(m.commissionPercent, 5.5);
    // Five entries go in and four come out: the bare text is skipped, while objects with missing
    // or unreadable dates are kept.
    ASSERT_EQ(m.settlements.size(), 4u);

    EXPECT_EQ(m.settlements[0].amount, 500000);
    // 08:30 UTC is 12:00 on the local clock only where local time is three and a half hours ahead,
    // so this check depends on the time zone of the run.
    EXPECT_EQ(m.settlements[0].at, QDateTime(QDate(2026, 11, 10), QTime(12, 0)));
    EXPECT_EQ(m.settlements[0].at.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(m.settlements[0].reference, QStringLiteral("TRX-1"));

    EXPECT_EQ(m.settlements[1].amount, 250000);
    EXPECT_EQ(m.settlements[1].at, clock.now()); // no createdAt: now
    EXPECT_FALSE(m.settlements[1].reference.has_value());

    EXPECT_EQ(m.settlements[2].amount, 0);
    EXPECT_EQ(m.settlements[2].at, clock.now()); // unreadable createdAt: now
    EXPECT_FALSE(m.settlements[2].reference.has_value());
    // A number is not taken as seconds since 1970; createdAt has to be a text, otherwise the
    // current time is used.
    EXPECT_EQ(m.settlements[3].at, clock.now());
}

TEST(BraxModels, AccountSummaryWithoutAListHasNoSettlements)
{
    // Unlike a figure of the wrong type, a settlements value that is not a list does not throw; it
    // reads as an empty list.
    for (const char *text : {R"({"settlements":{"netToman":5}})", R"({"settlements":"none"})", R"({})"}) {
        SCOPED_TRACE(text);
        const BraxAccountSummary m = BraxAccountSummary::fromJson(json::parse(text));
        EXPECT_TRUE(m.settlements.empty());
        EXPECT_EQ(m.walletGrossToman, 0);
        EXPECT_DOUBLE_EQ(m.commissionPercent, 0);
    }
}

TEST(BraxModels, AccountSummaryFailsOnWrongTypes)
{
    const std::vector<std::string> cases = {
        R"({"cashToman":"1000"})",
        R"({"walletGrossToman":true})",
        R"({"commissionPercent":"5%"})",
        R"({"walletNetToman":"x"})",
        R"({"walletPayments":[]})",
        R"({"settlements":[{"netToman":"500"}]})",
        R"({"settlements":[{"reference":42}]})",
        // Numbers beyond 64 bits are as bad as a wrong type.
        R"({"cashToman":1e300})",
        R"({"walletGrossToman":18446744073709551615})",
        R"({"outstandingToman":-9.3e18})",
        R"({"walletPayments":1e19})",
        R"({"settlements":[{"netToman":1e300}]})",
        R"([1,2])",
        R"("summary")",
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(text);
        // The library's own exceptions do not derive from std::runtime_error, so one that slipped
        // through fromJson would fail here. The range is that of a signed 64-bit number:
        // 18446744073709551615 fits an unsigned one but is still refused.
        EXPECT_THROW(BraxAccountSummary::fromJson(json::parse(text)), std::runtime_error);
        EXPECT_THROW(BraxAccountSummary::fromJson(nlohmann::ordered_json::parse(text)), std::runtime_error);
    }
}
