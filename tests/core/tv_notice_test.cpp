/*
 * Checks how TV notices move between JSON and TvNotice, and how the store keeps them. The TvNotice
 * tests pass single entries through fromJson and toJson and check the colour lookup. The
 * TvNoticeStore tests go through BraxStore, which holds the whole list as one JSON array text
 * under the meta key tv.notices. Each store test or table row opens a new database in its own
 * temporary folder, so nothing carries over between them. Unreadable stored text gives fewer
 * notices or none, while a failed write throws.
 */
#include "core/store.h"
#include "core/tv_notice.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Json = nlohmann::ordered_json;

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// n counts copies of s, not bytes: 49 copies of the Arabic letter used below are 49 UTF-16 units
// but 98 bytes of UTF-8.
QString repeat(const char *s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += u8(s);
    return out;
}

// The member order matters: dir is built first because store takes its path from it, and destroyed
// last, so the database is closed before its folder is removed.
struct NoticeStore
{
    QTemporaryDir dir;
    std::unique_ptr<BraxStore> store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-tv.db")));
};

} // namespace

TEST(TvNotice, ReadsStoredEntriesLeniently)
{
    struct Case
    {
        const char *name;
        const char *json;
        // nullopt means the whole entry is dropped; otherwise all the fields are compared at once.
        std::optional<TvNotice> expected;
    };
    // An empty or non-text id, a missing or non-text x, or a title and text that are both blank
    // drop the entry. A wrong type in c, p or u costs only that field, which falls back to 0,
    // false or no end. The huge colour must give 5: wrapped into a signed number it would be -1
    // and clamp to 0 instead. The same number as an end is dropped, yet a negative end is kept.
    const std::vector<Case> cases = {
        {"full entry", R"({"id":"7","t":" Tonight ","x":"double","c":2,"p":true,"u":1800000000000})",
         TvNotice{u8("7"), u8("Tonight"), u8("double"), 2, true, 1800000000000}},
        {"blank title, text kept", R"({"id":"a","t":"  ","x":"body"})", TvNotice{u8("a"), {}, u8("body"), 0, false, {}}},
        {"title a space, text empty", R"({"id":"a","t":" ","x":""})", std::nullopt},
        {"empty id", R"({"id":"","t":"x","x":"y"})", std::nullopt},
        {"id not a text", R"({"id":5,"t":"x","x":"y"})", std::nullopt},
        {"no x key", R"({"id":"a","t":"title"})", std::nullopt},
        {"x not a text", R"({"id":"a","t":"title","x":null})", std::nullopt},
        {"not an object", R"(["id","t","x"])", std::nullopt},
        {"colour 9 clamps to 5", R"({"id":"a","t":"x","x":"","c":9})", TvNotice{u8("a"), u8("x"), {}, 5, false, {}}},
        {"colour -3 clamps to 0", R"({"id":"a","t":"x","x":"","c":-3})", TvNotice{u8("a"), u8("x"), {}, 0, false, {}}},
        {"colour as text", R"({"id":"a","t":"x","x":"","c":"3"})", TvNotice{u8("a"), u8("x"), {}, 0, false, {}}},
        {"colour as real", R"({"id":"a","t":"x","x":"","c":2.0})", TvNotice{u8("a"), u8("x"), {}, 0, false, {}}},
        {"huge colour", R"({"id":"a","t":"x","x":"","c":18446744073709551615})",
         TvNotice{u8("a"), u8("x"), {}, 5, false, {}}},
        {"pin as text", R"({"id":"a","t":"x","x":"","p":"true"})", TvNotice{u8("a"), u8("x"), {}, 0, false, {}}},
        {"pin as 1", R"({"id":"a","t":"x","x":"","p":1})", TvNotice{u8("a"), u8("x"), {}, 0, false, {}}},
        {"end as real", R"({"id":"a","t":"x","x":"","u":1.5e12})", TvNotice{u8("a"), u8("x"), {}, 0, false, {}}},
        {"end beyond 64 bits", R"({"id":"a","t":"x","x":"","u":18446744073709551615})",
         TvNotice{u8("a"), u8("x"), {}, 0, false, {}}},
        {"negative end", R"({"id":"a","t":"x","x":"","u":-5})", TvNotice{u8("a"), u8("x"), {}, 0, false, -5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TvNotice::fromJson(Json::parse(c.json)), c.expected);
    }
}

TEST(TvNotice, CutsLongFieldsWithoutSplittingAPair)
{
    const QString emoji = u8("😀");
    // The title has 49 letters, an emoji of two UTF-16 units and an x, 52 units in all. A plain
    // cut at 50 would keep only the first half of the emoji.
    Json entry = {{"id", repeat("i", 45).toStdString()},
                  {"t", (repeat("ب", 49) + emoji + u8("x")).toStdString()},
                  {"x", repeat("x", 300).toStdString()}};
    const std::optional<TvNotice> n = TvNotice::fromJson(entry);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->id, repeat("i", 40));
    EXPECT_EQ(n->title, repeat("ب", 49)); // the pair would cross the 50th unit
    EXPECT_EQ(n->text, repeat("x", 240));

    entry["t"] = repeat("t", 60).toStdString();
    // Sixty plain letters are cut to exactly 50, so the 49 above comes from the pair and not from
    // a lower limit.
    EXPECT_EQ(TvNotice::fromJson(entry)->title, repeat("t", 50));
    // The id is cut, not trimmed.
    entry["id"] = " 1 ";
    EXPECT_EQ(TvNotice::fromJson(entry)->id, u8(" 1 "));
}

TEST(TvNotice, WritesShortKeysInOrderAndEndOnlyWhenSet)
{
    TvNotice n{u8("12"), u8("عنوان"), u8("متن"), 4, true, std::nullopt};
    // Comparing the dumped text also fixes the key order; an object with sorted keys would put c
    // first.
    EXPECT_EQ(n.toJson().dump(), R"({"id":"12","t":"عنوان","x":"متن","c":4,"p":true})");
    n.until = 1700000000000;
    EXPECT_EQ(n.toJson().dump(), R"({"id":"12","t":"عنوان","x":"متن","c":4,"p":true,"u":1700000000000})");
    EXPECT_EQ(TvNotice::fromJson(n.toJson()), n);
}

TEST(TvNotice, ColourTableIsClamped)
{
    // rgba() gives alpha, red, green and blue from the top byte down, so FF in front means opaque.
    // An index outside 0 to 5 takes the nearest end: 9 reads as 5, -1 as 0.
    EXPECT_EQ(tvNoticeColor(0).rgba(), 0xFF22D3EEu);
    EXPECT_EQ(tvNoticeColor(5).rgba(), 0xFFEF4444u);
    EXPECT_EQ(tvNoticeColor(9).rgba(), 0xFFEF4444u);
    EXPECT_EQ(tvNoticeColor(-1).rgba(), 0xFF22D3EEu);
}

TEST(TvNoticeStore, LoadsWhatItCanOfTheStoredText)
{
    Json valid = Json::array();
    for (int i = 0; i < 25; ++i)
        valid.push_back({{"id", std::to_string(i)}, {"t", "n"}, {"x", ""}});
    struct Case
    {
        const char *name;
        // nullopt leaves the meta key unwritten, which is a different case from a stored empty
        // text.
        std::optional<QString> stored;
        std::vector<QString> ids;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, {}},
        {"empty", u8(""), {}},
        {"not JSON", u8("[{\"id\":"), {}},
        {"an object", u8(R"({"id":"1","t":"a","x":"b"})"), {}},
        {"a number", u8("7"), {}},
        {"bad entries skipped", u8(R"([1, {"id":"a","t":"x","x":""}, {"id":""}, null, {"id":"b","t":"","x":"y"}])"),
         {u8("a"), u8("b")}},
        {"25 valid load as 20", QString::fromStdString(valid.dump()),
         {u8("0"), u8("1"), u8("2"), u8("3"), u8("4"), u8("5"), u8("6"), u8("7"), u8("8"), u8("9"), u8("10"),
          u8("11"), u8("12"), u8("13"), u8("14"), u8("15"), u8("16"), u8("17"), u8("18"), u8("19")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each row, so that no row reads the text an earlier one wrote.
        NoticeStore ns;
        if (c.stored)
            ns.store->setMeta(QStringLiteral("tv.notices"), *c.stored);
        std::vector<QString> ids;
        for (const TvNotice &n : ns.store->loadTvNotices())
            ids.push_back(n.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(TvNoticeStore, SavesAtMostTwentyInOrderAndReadsThemBack)
{
    NoticeStore ns;
    std::vector<TvNotice> notices;
    // The remainder by 6 runs through all the colours; only notice 3 is pinned and only notice 5
    // has an end.
    for (int i = 0; i < 22; ++i)
        notices.push_back(TvNotice{QString::number(i), u8("عنوان ") + QString::number(i), QString(), i % 6, i == 3,
                                   i == 5 ? std::optional<qint64>(1700000000000) : std::nullopt});
    ns.store->saveTvNotices(notices);
    const std::vector<TvNotice> back = ns.store->loadTvNotices();
    ASSERT_EQ(back.size(), 20u);
    // Compares the 20 loaded notices with the first 20 saved, so numbers 20 and 21 are the ones
    // left out.
    EXPECT_TRUE(std::equal(back.begin(), back.end(), notices.begin()));
    const Json stored = Json::parse(ns.store->getMeta(QStringLiteral("tv.notices"))->toStdString());
    ASSERT_TRUE(stored.is_array());
    EXPECT_EQ(stored.size(), 20u);
    // An end that is not set leaves no key at all, not a null.
    EXPECT_FALSE(stored[0].contains("u"));
    EXPECT_EQ(stored[5]["u"], 1700000000000);

    ns.store->saveTvNotices({});
    // An empty list is written as an empty array; the key itself stays.
    EXPECT_EQ(*ns.store->getMeta(QStringLiteral("tv.notices")), u8("[]"));
    EXPECT_TRUE(ns.store->loadTvNotices().empty());
}

TEST(TvNoticeStore, WriteFailureReachesTheCaller)
{
    NoticeStore ns;
    ns.store->saveTvNotices({TvNotice{u8("1"), u8("a"), {}, 0, false, {}}});
    // A second connection to the same file, opened for queries only, makes the write fail while
    // reading still works.
    std::unique_ptr<BraxStore> reader =
        BraxStore::openFile(ns.dir.filePath(QStringLiteral("brax-tv.db")), {.queryOnly = true});
    EXPECT_EQ(reader->loadTvNotices().size(), 1u);
    EXPECT_ANY_THROW(reader->saveTvNotices({}));
    // The failed save of an empty list must not have removed the notice already stored.
    EXPECT_EQ(ns.store->loadTvNotices().size(), 1u);
}
