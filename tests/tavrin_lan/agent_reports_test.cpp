/*
 * Checks how an agent's reports are read from JSON, covering update progress, telemetry samples
 * with their ping and Steam parts, and also the JSON form of a login result. The tests separate
 * input that refuses a whole report from input that only loses one member or is pulled into range.
 * Most payloads are literal JSON text, so number types and nulls are exactly those of the text.
 * The tables change one thing per row, and SCOPED_TRACE names the row that failed.
 */
#include "tavrin_lan/agent_telemetry.h"
#include "tavrin_lan/login_result.h"
#include "tavrin_lan/update_progress.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// A valid telemetry payload with one member replaced (or removed when null).
Json telemetryWith(const char *key, const char *value)
{
    // The value is JSON text, so a nullptr removes the member while the text "null" stores a JSON
    // null. The cpu rows below use both.
    Json j = parse(R"({"cpu":12,"ram":55,"ramMb":16384,"diskFree":120.5,"diskTotal":476.0,"up":3600})");
    if (value)
        j[key] = Json::parse(value);
    else
        j.erase(key);
    return j;
}

} // namespace

TEST(UpdateProgress, Reading)
{
    const auto p = UpdateProgress::fromJson(parse(R"({"stage":"downloading","pct":37.5})"));
    ASSERT_TRUE(p);
    // Progress is rounded, 37.5 to 38, whereas the telemetry numbers further down are cut.
    EXPECT_EQ(p->pct, 38);
    EXPECT_EQ(UpdateProgress::fromJson(parse(R"({"stage":"queued","pct":140})"))->pct, 100);
    EXPECT_EQ(UpdateProgress::fromJson(parse(R"({"stage":"queued","pct":-3})"))->pct, 0);
    // Text is not converted: "50" gives 0, and the report itself is still read.
    EXPECT_EQ(UpdateProgress::fromJson(parse(R"({"stage":"queued","pct":"50"})"))->pct, 0);
    // Such a number has to be limited while it is still a double, since converting it to int first
    // is undefined behaviour.
    EXPECT_EQ(UpdateProgress::fromJson(parse(R"({"stage":"queued","pct":1e300})"))->pct, 100);
    // The stage is required and its case matters, while a missing pct is accepted, as the version
    // cases below show.
    EXPECT_FALSE(UpdateProgress::fromJson(parse(R"({"stage":"Done"})")));
    EXPECT_FALSE(UpdateProgress::fromJson(parse(R"({"pct":5})")));
    EXPECT_FALSE(UpdateProgress::fromJson(parse(R"(["done"])")));

    // A kept version is three dot-separated groups of at most three ASCII digits, so 999 passes
    // and 1000 does not. The row with a trailing newline catches a pattern whose $ also matches
    // before a final newline, and the row with Arabic digits one that takes any Unicode digit.
    const struct {
        const char *version;
        bool kept;
    } versions[] = {{"\"1.2.3\"", true},   {"\"999.0.12\"", true}, {"\"1.2\"", false},
                    {"\"1.2.3.4\"", false}, {"\"v1.2.3\"", false}, {"\"1.2.3\\n\"", false},
                    {"\"1.2.1000\"", false}, {"\"1..3\"", false},  {"\"١.٢.٣\"", false},
                    {"123", false}};
    for (const auto &v : versions) {
        SCOPED_TRACE(v.version);
        Json j = parse(R"({"stage":"done"})");
        j["version"] = Json::parse(v.version);
        // A refused version costs only the version; the arrow relies on the report itself being
        // read.
        EXPECT_EQ(UpdateProgress::fromJson(j)->version.has_value(), v.kept);
    }

    Json j = parse(R"({"stage":"failed"})");
    j["msg"] = "   ";
    EXPECT_FALSE(UpdateProgress::fromJson(j)->msg);
    // Trimming has to come before the cut to 40. Cutting first would keep the two leading spaces
    // and leave only 38 letters.
    j["msg"] = "  " + std::string(50, 'm') + " ";
    EXPECT_EQ(UpdateProgress::fromJson(j)->msg, QString(40, u'm'));
}

TEST(UpdateProgress, JsonFinishedAndEquality)
{
    const UpdateProgress p{QStringLiteral("installing"), 90, QStringLiteral("2.0.1"), std::nullopt};
    // The missing msg is left out of the JSON and not written as null.
    EXPECT_EQ(p.toJson().dump(), R"({"stage":"installing","pct":90,"version":"2.0.1"})");
    EXPECT_EQ(UpdateProgress::fromJson(p.toJson()), p);
    EXPECT_FALSE(p == (UpdateProgress{QStringLiteral("installing"), 91, QStringLiteral("2.0.1"), std::nullopt}));
    // Finished means that no more progress is due, whether or not anything was installed; deferred
    // still counts as open.
    for (const char *s : {"done", "uptodate", "failed"})
        EXPECT_TRUE((UpdateProgress{QString::fromLatin1(s)}).isFinished()) << s;
    for (const char *s : {"queued", "checking", "downloading", "verifying", "installing", "deferred"})
        EXPECT_FALSE((UpdateProgress{QString::fromLatin1(s)}).isFinished()) << s;
}

TEST(UpdateProgress, Describe)
{
    auto d = [](const char *stage, std::optional<QString> version = {}, std::optional<QString> msg = {}) {
        return UpdateProgress{QString::fromLatin1(stage), 0, version, msg}.describe();
    };
    EXPECT_EQ(d("downloading"), QStringLiteral("در حال دانلود"));
    EXPECT_EQ(d("downloading", QStringLiteral("2.0.1")), QStringLiteral("در حال دانلود نسخهٔ 2.0.1"));
    EXPECT_EQ(d("installing", QStringLiteral("2.0.1")),
              QStringLiteral("در حال نصب نسخهٔ 2.0.1؛ ایجنت خودش دوباره باز میشود"));
    EXPECT_EQ(d("installing"), QStringLiteral("در حال نصب؛ ایجنت خودش دوباره باز میشود"));
    EXPECT_EQ(d("done", QStringLiteral("1.4.12")), QStringLiteral("نصب شد · نسخهٔ 1.4.12"));
    EXPECT_EQ(d("done"), QStringLiteral("نصب شد"));
    EXPECT_EQ(d("queued"), QStringLiteral("در صف؛ سرویس بهروزرسانی تا چند دقیقهٔ دیگر شروع میکند"));
    EXPECT_EQ(d("uptodate"), QStringLiteral("ایجنت از قبل بهروز است"));
    EXPECT_EQ(d("deferred"), QStringLiteral("مشتری پشت سیستم است؛ بعد از پایان نشست نصب میشود"));
    EXPECT_EQ(d("failed", {}, QStringLiteral("manifest")),
              QStringLiteral("ناموفق: فایل نسخه گرفته نشد (اینترنت یا سرور)"));
    EXPECT_EQ(d("failed", {}, QStringLiteral("rejected")),
              QStringLiteral("ناموفق: فایل بهروزرسانی معتبر نبود و نصب نشد"));
    EXPECT_EQ(d("failed", {}, QStringLiteral("install")), QStringLiteral("ناموفق: نصبکننده با خطا تمام شد"));
    // A failure code without a text of its own gives the plain failure text, so the raw code does
    // not reach the reader.
    EXPECT_EQ(d("failed", {}, QStringLiteral("disk")), QStringLiteral("ناموفق"));
    EXPECT_EQ(d("failed"), QStringLiteral("ناموفق"));
}

TEST(AgentTelemetry, RequiredMembersAndRanges)
{
    // Limits are tested on both sides. 2147483648 is one more than a signed 32-bit int can hold
    // and must still read, so the check needs a wider type. A ram of 100.5 is refused although
    // cutting it would give 100, so the range is checked before the cut. A cpu may be missing or
    // null, but a wrong one refuses the whole sample, unlike a wrong rx.
    const struct {
        const char *key;
        const char *value; // nullptr: removed
        bool reads;
    } cases[] = {
        {"up", nullptr, false},
        {"up", "2147483648", true},
        {"up", "2147483649", false},
        {"up", "-1", false},
        {"ram", "100", true},
        {"ram", "100.5", false},
        {"ram", "\"55\"", false},
        {"ramMb", "0", false},
        {"ramMb", "4194304", true},
        {"ramMb", "4194305", false},
        {"diskFree", "10000000", true},
        {"diskFree", "10000000.5", false},
        {"diskTotal", "-0.1", false},
        {"diskTotal", "0", true},
        {"cpu", nullptr, true},
        {"cpu", "null", true},
        {"cpu", "101", false},
        {"cpu", "\"12\"", false},
        {"cpu", "-1", false},
        {"rx", "-1", true}, // optional: dropped, the sample stays
        {"braxMs", "60001", true},
        {"gw", "{\"sent\":0,\"lost\":0}", true},
    };
    for (const auto &c : cases) {
        // The nullptr rows need the replacement text, as adding a null pointer to a std::string is
        // undefined.
        SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(none)"));
        EXPECT_EQ(AgentTelemetry::fromJson(telemetryWith(c.key, c.value), 1000).has_value(), c.reads);
    }
    EXPECT_FALSE(AgentTelemetry::fromJson(parse("[]"), 0));
}

TEST(AgentTelemetry, ValuesAndOptionalMembers)
{
    // Several optional members are set at once, good and bad, to show that a bad one does not
    // disturb its neighbours.
    Json j = telemetryWith("ram", "55.9");
    j["cpu"] = nullptr;
    j["app"] = std::string(70, 'g');
    // rx sits exactly on the upper limit, 2 to the power of 40, and is kept; tx is one above it
    // and is dropped.
    j["rx"] = 1099511627776.0;
    j["tx"] = 1099511627777.0;
    j["braxMs"] = 12.7;
    // A bad ms costs only the ms, so gw stays. In net more pings are lost than were sent, which
    // drops the whole part.
    j["gw"] = parse(R"({"sent":4,"lost":1,"ms":-1})");
    j["net"] = parse(R"({"sent":4,"lost":5})");
    const auto t = AgentTelemetry::fromJson(j, 123456);
    ASSERT_TRUE(t);
    // The time is the caller's second argument and does not come from the payload.
    EXPECT_EQ(t->time, 123456);
    EXPECT_EQ(t->ram, 55);
    EXPECT_FALSE(t->cpu);
    EXPECT_EQ(t->app, QString(70, u'g').left(60));
    EXPECT_EQ(t->rx, 1099511627776LL);
    EXPECT_FALSE(t->tx);
    EXPECT_EQ(t->braxMs, 12);
    EXPECT_DOUBLE_EQ(t->diskFree, 120.5);
    ASSERT_TRUE(t->gw);
    EXPECT_EQ(t->gw->sent, 4);
    EXPECT_EQ(t->gw->lost, 1);
    EXPECT_FALSE(t->gw->ms);
    EXPECT_FALSE(t->net);
    EXPECT_FALSE(t->steam);

    j["app"] = "   ";
    EXPECT_FALSE(AgentTelemetry::fromJson(j, 0)->app);
    // A cut never splits a character outside the BMP.
    j["app"] = std::string(59, 'g') + "\xF0\x9F\x8E\xAE" + "x";
    // The emoji takes two UTF-16 units, so 59 letters and the emoji make 61. A cut at 60 would
    // leave half of it, so it goes as a whole and 59 letters remain.
    EXPECT_EQ(AgentTelemetry::fromJson(j, 0)->app, QString(59, u'g'));
    j["app"] = std::string(58, 'g') + "\xF0\x9F\x8E\xAE" + "x";
    // Here 58 and 2 make exactly 60: the emoji stays and only the x is cut.
    EXPECT_EQ(AgentTelemetry::fromJson(j, 0)->app, QString(58, u'g') + QStringLiteral("\U0001F3AE"));
    j["app"] = "  Game.exe ";
    // A blank name counts as none, but any other keeps its outer spaces, unlike the msg of
    // UpdateProgress.
    EXPECT_EQ(AgentTelemetry::fromJson(j, 0)->app, QStringLiteral("  Game.exe "));
}

TEST(PingStat, Reading)
{
    // sent must lie from 1 to 20 and lost may not exceed it, otherwise nothing is read. A bad ms
    // only empties ms. Fractions are cut, so 4.9 sent and 4.2 lost give 4 and 4, but 60000.5 is
    // already too large before the cut.
    const struct {
        const char *json;
        bool reads;
        int sent, lost;
        std::optional<int> ms;
    } cases[] = {
        {R"({"sent":4,"lost":0,"ms":12})", true, 4, 0, 12},
        {R"({"sent":20,"lost":20})", true, 20, 20, std::nullopt},
        {R"({"sent":4.9,"lost":4.2,"ms":59999.9})", true, 4, 4, 59999},
        {R"({"sent":4,"lost":0,"ms":60000.5})", true, 4, 0, std::nullopt},
        {R"({"sent":4,"lost":1,"ms":-1})", true, 4, 1, std::nullopt},
        {R"({"sent":4,"lost":1,"ms":60001})", true, 4, 1, std::nullopt},
        {R"({"sent":0,"lost":0})", false, 0, 0, std::nullopt},
        {R"({"sent":21,"lost":0})", false, 0, 0, std::nullopt},
        {R"({"sent":3,"lost":4})", false, 0, 0, std::nullopt},
        {R"({"sent":3})", false, 0, 0, std::nullopt},
        {R"({"sent":"3","lost":0})", false, 0, 0, std::nullopt},
        {R"([3,0])", false, 0, 0, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto p = PingStat::fromJson(parse(c.json));
        ASSERT_EQ(p.has_value(), c.reads);
        if (p) {
            EXPECT_EQ(*p, (PingStat{c.sent, c.lost, c.ms}));
        }
    }
}

TEST(SteamStatus, Reading)
{
    Json list = Json::array();
    // All 15 entries are valid, so only the length limit can bring the list down to 12.
    for (int i = 0; i < 15; ++i)
        list.push_back(Json{{"id", i}, {"n", "Game " + std::to_string(i)}, {"s", "q"}, {"p", 0}});
    EXPECT_EQ(SteamStatus::fromJson(Json{{"upd", 15}, {"list", list}})->list.size(), 12);

    // Of the nine entries three are kept. An unknown state, an id that is text or a float, a blank
    // name, a p given as text and a bare number each drop only their own entry. Numbers out of
    // range are pulled in instead: p 150 becomes 100, p -2 becomes 0 and b -5 becomes 0.
    const auto s = SteamStatus::fromJson(parse(R"({"upd":3.7,"list":[
        {"id":1,"n":"Dota 2","s":"u","p":41.9,"b":1234.5},
        {"id":2,"n":"CS","s":"x","p":1},
        {"id":"3","n":"CS","s":"p","p":1},
        {"id":4.0,"n":"CS","s":"p","p":1},
        {"id":5,"n":"   ","s":"p","p":1},
        {"id":6,"n":"PUBG","s":"p","p":"1"},
        {"id":7,"n":"Rust","s":"p","p":150,"b":-5},
        {"id":8,"n":"Apex","s":"q","p":-2},
        7
    ]})"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->updates, 3);
    ASSERT_EQ(s->list.size(), 3);
    EXPECT_EQ(s->list[0], (SteamUpdate{QStringLiteral("Dota 2"), SteamState::updating, 41, 1234}));
    EXPECT_EQ(s->list[1], (SteamUpdate{QStringLiteral("Rust"), SteamState::paused, 100, 0}));
    EXPECT_EQ(s->list[2], (SteamUpdate{QStringLiteral("Apex"), SteamState::queued, 0, 0}));
    EXPECT_TRUE(s->anyUpdating());

    // upd is required and has limits, and without a good one the whole status is refused. A list
    // of the wrong type merely reads as empty.
    EXPECT_FALSE(SteamStatus::fromJson(parse(R"({"upd":100001})")));
    EXPECT_FALSE(SteamStatus::fromJson(parse(R"({"upd":-1})")));
    EXPECT_FALSE(SteamStatus::fromJson(parse(R"({"list":[]})")));
    const auto noList = SteamStatus::fromJson(parse(R"({"upd":0,"list":{}})"));
    ASSERT_TRUE(noList);
    EXPECT_TRUE(noList->list.isEmpty());
    EXPECT_FALSE(noList->anyUpdating());

    // A bad Steam part leaves the sample without one.
    Json t = parse(R"({"ram":5,"ramMb":1,"diskFree":1,"diskTotal":1,"up":1,"steam":{"upd":100001}})");
    const auto sample = AgentTelemetry::fromJson(t, 0);
    ASSERT_TRUE(sample);
    EXPECT_FALSE(sample->steam);

    EXPECT_EQ(steamStateCode(SteamState::paused), QStringLiteral("p"));
    EXPECT_EQ(steamStateLabel(SteamState::updating), QStringLiteral("در حال آپدیت"));
    EXPECT_EQ(steamStateLabel(SteamState::paused), QStringLiteral("متوقف"));
    EXPECT_EQ(steamStateLabel(SteamState::queued), QStringLiteral("در صف آپدیت"));
}

TEST(LoginResult, Json)
{
    // Both members are written as null on success and not left out, so a reader finds the same
    // three members in either case.
    EXPECT_EQ(LoginResult::success().toJson().dump(), R"({"ok":true,"reason":null,"message":null})");
    EXPECT_EQ(LoginResult::fail(QStringLiteral("busy"), QStringLiteral("این کامپیوتر الان برای شخص دیگری فعال است"))
                  .toJson()
                  .dump(),
              R"({"ok":false,"reason":"busy","message":"این کامپیوتر الان برای شخص دیگری فعال است"})");
}
