/*
 * Checks the policy that decides which games and local entries are shown. A policy is read
 * leniently from JSON, with bad parts replaced by defaults or skipped, changed through copyWith,
 * which returns a new value, and then asked about single entries. Its lists compare as sets, so
 * the order of entries does not make two policies differ.
 */
#include "tavrin_lan/steam_policy.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(SteamPolicy, DefaultAndJsonForm)
{
    const SteamPolicy p;
    EXPECT_EQ(p.toJson().dump(),
              R"({"mode":"all","blocked":[],"approved":[],"showLocal":true,"showApps":true,"blockedLocal":[]})");
    // JSON that is not an object gives the default policy, not an error.
    for (const char *notObject : {"[]", "5", "null", "\"all\""}) {
        SCOPED_TRACE(notObject);
        EXPECT_EQ(SteamPolicy::fromJson(Json::parse(notObject)), p);
    }
    // Members not named in the initializer keep the value from p, which the two checks after the
    // round trip confirm.
    const SteamPolicy q = p.copyWith({.mode = QStringLiteral("approved"),
                                      .approved = QList<qint64>{570, 730},
                                      .showApps = false,
                                      .blockedLocal = QStringList{QStringLiteral("local:x")}});
    EXPECT_EQ(SteamPolicy::fromJson(q.toJson()), q);
    EXPECT_TRUE(q.showLocal);
    EXPECT_EQ(q.blocked, QList<qint64>());
}

TEST(SteamPolicy, LenientReading)
{
    // Mode names are case-sensitive, so "APPROVED" falls back to "all". In the list the repeat,
    // the negative, the zero and the non-numbers are dropped and 730.9 becomes 730. A list given
    // as text reads as empty, and a 0 for showApps is not a boolean, so the default true stays.
    const SteamPolicy p = SteamPolicy::fromJson(Json::parse(
        R"({"mode":"APPROVED","blocked":[570,570,-3,730.9,"x",0,null],"approved":"all","showApps":0,"showLocal":false})"));
    EXPECT_EQ(p.mode, QStringLiteral("all"));
    EXPECT_EQ(p.blocked, (QList<qint64>{570, 730}));
    EXPECT_TRUE(p.approved.isEmpty());
    EXPECT_TRUE(p.showApps);
    EXPECT_FALSE(p.showLocal);
    EXPECT_EQ(SteamPolicy::fromJson(Json::parse(R"({"mode":"approved"})")).mode, QStringLiteral("approved"));
    EXPECT_TRUE(SteamPolicy::fromJson(Json::parse(R"({"showLocal":null})")).showLocal);
}

TEST(SteamPolicy, BlockedLocalLimits)
{
    // The 81-character entry, the empty one, the number and the repeat are skipped and use up no
    // room. The one kept 'y' entry plus local:0 to local:1998 make 2000, so local:1999 falls off
    // the end.
    Json list = Json::array();
    list.push_back(std::string(81, 'x'));
    list.push_back(std::string(80, 'y'));
    list.push_back("");
    list.push_back(5);
    list.push_back(std::string(80, 'y'));
    for (int i = 0; i < 2000; ++i)
        list.push_back("local:" + std::to_string(i));
    const SteamPolicy p = SteamPolicy::fromJson(Json{{"blockedLocal", list}});
    // Stops the test on a wrong size, because first() and last() need a list that is not empty.
    ASSERT_EQ(p.blockedLocal.size(), 2000);
    EXPECT_EQ(p.blockedLocal.first(), QString(80, u'y'));
    EXPECT_EQ(p.blockedLocal.last(), QStringLiteral("local:1998"));
    EXPECT_FALSE(p.blockedLocal.contains(QStringLiteral("local:1999")));
}

TEST(SteamPolicy, EqualityIgnoresOrder)
{
    const SteamPolicy a = SteamPolicy().copyWith({.blocked = QList<qint64>{1, 2, 3}});
    EXPECT_EQ(a, SteamPolicy().copyWith({.blocked = QList<qint64>{3, 1, 2}}));
    EXPECT_FALSE(a == SteamPolicy().copyWith({.blocked = QList<qint64>{3, 1, 2, 4}}));
    EXPECT_FALSE(a == a.copyWith({.showApps = false}));
    EXPECT_FALSE(a == a.copyWith({.mode = QStringLiteral("approved")}));
    QStringList many, reversed;
    for (int i = 0; i < 100; ++i)
        many << QStringLiteral("local:%1").arg(i);
    reversed = many;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(a.copyWith({.blockedLocal = many}), a.copyWith({.blockedLocal = reversed}));
    // The size stays 100 while one entry is swapped, so comparing lengths alone would miss the
    // difference.
    reversed[0] = QStringLiteral("local:x");
    EXPECT_FALSE(a.copyWith({.blockedLocal = many}) == a.copyWith({.blockedLocal = reversed}));
}

TEST(SteamPolicy, VisibilityRules)
{
    // App 570 is in both lists, so the mode alone decides: "all" hides what is blocked, and
    // "approved" shows just what is approved, even if it is also blocked.
    const SteamPolicy all = SteamPolicy().copyWith({.blocked = QList<qint64>{570}, .approved = QList<qint64>{570}});
    EXPECT_FALSE(all.showsSteamApp(570));
    EXPECT_TRUE(all.showsSteamApp(730));
    const SteamPolicy approved = all.copyWith({.mode = QStringLiteral("approved")});
    EXPECT_TRUE(approved.showsSteamApp(570));
    EXPECT_FALSE(approved.showsSteamApp(730));

    const SteamPolicy noApps = SteamPolicy().copyWith({.showApps = false});
    // Switching showApps off hides an entry asked about with false, but not the same entry with
    // true.
    EXPECT_FALSE(noApps.showsLocal(QStringLiteral("local:a"), false));
    EXPECT_TRUE(noApps.showsLocal(QStringLiteral("local:a"), true));
    const SteamPolicy blocked = SteamPolicy().copyWith({.blockedLocal = QStringList{QStringLiteral("local:a")}});
    // A blocked id stays hidden even when the second argument is true.
    EXPECT_FALSE(blocked.showsLocal(QStringLiteral("local:a"), true));
    EXPECT_TRUE(blocked.showsLocal(QStringLiteral("local:b"), false));
    // showLocal is the wider switch and hides an entry that showApps would let through.
    EXPECT_FALSE(SteamPolicy().copyWith({.showLocal = false}).showsLocal(QStringLiteral("local:b"), true));
}
