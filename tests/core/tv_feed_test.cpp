/*
 * Checks the path of TV slides from raw JSON to the list on show, and the loading of their
 * pictures. The first tests call the parsing, text and mixing functions directly with values built
 * in place. The later ones run TvFeed and TvImageLoader against a CloudStandin, whose scripted
 * answers and delays must be set before the request they are meant for. refresh fetches three
 * lists and judges them separately, so one bad list costs just its own slides. Network calls
 * answer later through the event loop, which is why those tests spin until a callback has run.
 */
#include "core/tv_feed.h"
#include "core/tv_image_loader.h"

#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

const QString base = QStringLiteral("https://api.example");

// Takes JSON for all three lists. A list that never arrived is an empty optional, which a test
// passes to parseSlides directly.
QList<TvSlide> parse(const json &content, const json &stories, const json &banners)
{
    return TvFeed::parseSlides(content, stories, banners, base);
}

// Joins the titles for the failure message, so a wrong count shows which slide is extra or absent.
QString titles(const QList<TvSlide> &slides)
{
    QStringList out;
    for (const TvSlide &s : slides)
        out << s.title;
    return out.join(QLatin1Char('|'));
}

// Refreshes and waits for the three answers.
void refreshNow(TvFeed &feed)
{
    bool done = false;
    feed.refresh([&] { done = true; });
    // The 15 seconds are a ceiling, not a fixed wait. A failed ASSERT leaves this helper only, and
    // the calling test runs on.
    ASSERT_TRUE(spinUntil([&] { return done; }, 15000));
}

} // namespace

TEST(TvFeed, CleansAndCutsTexts)
{
    const QString hundred = QString(QLatin1Char('a')).repeated(85) + QStringLiteral("    bcdefghijkl");
    struct Case
    {
        const char *name;
        QString in;
        int n;
        QString out;
    };
    // The limit n includes the ellipsis, so a long text keeps at most n-1 characters of its own.
    // 88 letters plus " bc" make 91: the cut at 89 ends on the blank, which is dropped, and 88
    // letters plus the ellipsis remain. With an emoji after 88 letters the cut at 89 would fall
    // inside the pair, so its first half goes as well.
    const std::vector<Case> cases = {
        {"short stays", QStringLiteral("سلام"), 90, QStringLiteral("سلام")},
        {"line break and tabs between words", QStringLiteral("  a\n\t\t b  "), 90, QStringLiteral("a b")},
        {"long: n-1 characters, trailing blank dropped, ellipsis",
         QString(QLatin1Char('x')).repeated(100), 90, QString(QLatin1Char('x')).repeated(89) + QChar(0x2026)},
        {"the cut lands after a blank", QString(QLatin1Char('a')).repeated(88) + QStringLiteral(" bc"), 90,
         QString(QLatin1Char('a')).repeated(88) + QChar(0x2026)},
        // An emoji is a surrogate pair; the cut never keeps half of it.
        {"no half pair", QString(QLatin1Char('a')).repeated(88) + QStringLiteral("😀xyz"), 90,
         QString(QLatin1Char('a')).repeated(88) + QChar(0x2026)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleaning comes first, so runs of blanks that collapse do not count towards the limit.
        const QString got = TvFeed::cut(TvFeed::clean(c.in), c.n);
        EXPECT_EQ(got, c.out);
        // size counts UTF-16 units, so an emoji takes two of the n.
        EXPECT_LE(got.size(), c.n);
    }
    (void)hundred;
}

TEST(TvFeed, ImageAddresses)
{
    struct Case
    {
        const char *name;
        json value;
        std::optional<QString> out;
    };
    // Surrounding blanks are trimmed. A path under /uploads/ gets the base in front, while a full
    // address must be http or https and name a host. The scheme is compared without regard to
    // case, but the address keeps its own spelling.
    const std::vector<Case> cases = {
        {"uploads under the API", " /uploads/a.jpg ", base + QStringLiteral("/uploads/a.jpg")},
        {"https", "https://cdn.example/x.png", QStringLiteral("https://cdn.example/x.png")},
        {"http, scheme in capitals", "HTTP://cdn.example/x.png", QStringLiteral("HTTP://cdn.example/x.png")},
        {"ftp", "ftp://cdn.example/x.png", std::nullopt},
        {"bare file name", "picture.jpg", std::nullopt},
        {"https without host", "https:///x.png", std::nullopt},
        {"file url", "file:///etc/passwd", std::nullopt},
        {"qrc url", "qrc:/logo.png", std::nullopt},
        {"blank", "   ", std::nullopt},
        {"not a text", 42, std::nullopt},
        {"null", nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TvFeed::imageUrl(c.value, base), c.out);
    }
}

TEST(TvFeed, ParsesNewsStoriesAndBannersInThatOrder)
{
    // Four of the seven items become slides. A blank title, a number as title and an entry that is
    // no object are skipped, while an excerpt of the wrong type merely leaves the text empty.
    // Types match by exact case, so "news" falls back to article just as an absent type does.
    const json content = {{"items",
                           json::array({{{"type", "NEWS"}, {"title", "خبر یک"}, {"excerpt", " متن\n خبر "},
                                         {"coverImageUrl", "/uploads/n.jpg"}},
                                        {{"type", "REVIEW"}, {"title", "نقد"}},
                                        {{"type", "news"}, {"title", "lower case type"}},
                                        {{"title", "   "}},
                                        {{"title", 5}},
                                        "not an object",
                                        {{"title", "no type"}, {"excerpt", 7}}})}};
    // A story slide must be an IMAGE and have a usable picture or a caption. The caption becomes
    // the title and the story's title moves to the text; without a caption the story's title takes
    // the first place and the text stays empty. The first story thus gives three slides from five:
    // the video and the ftp picture without a caption drop out.
    const json stories = json::array(
        {{{"title", "عنوان استوری"},
          {"slides", json::array({{{"mediaType", "IMAGE"}, {"mediaUrl", "/uploads/s1.jpg"}, {"caption", "کپشن"}},
                                  {{"mediaType", "IMAGE"}, {"mediaUrl", "/uploads/s2.jpg"}},
                                  {{"mediaType", "VIDEO"}, {"mediaUrl", "/uploads/v.mp4"}, {"caption", "x"}},
                                  {{"mediaType", "IMAGE"}, {"mediaUrl", "ftp://x/y"}},
                                  {{"mediaType", "IMAGE"}, {"caption", "only text"}}})}},
         {{"slides", json::array({{{"mediaType", "IMAGE"}, {"mediaUrl", "/uploads/s3.jpg"}}})}},
         {{"title", "no slides"}},
         {{"title", 3}, {"slides", json::array({{{"mediaType", "IMAGE"}, {"mediaUrl", "/uploads/s4.jpg"}}})}}});
    // A banner needs a picture, so the second is skipped. An empty title is replaced by a default
    // instead of costing the banner its place.
    const json banners = json::array({{{"title", ""}, {"imageUrl", "/uploads/b1.jpg"}},
                                      {{"title", "بنر"}},
                                      {{"title", "بنر دو"}, {"imageUrl", "https://cdn.example/b2.jpg"}}});

    const QList<TvSlide> slides = parse(content, stories, banners);
    struct Want
    {
        TvSlideKind kind;
        QString title;
        QString text;
        std::optional<QString> image;
        int art;
        QString label;
    };
    const std::vector<Want> want = {
        {TvSlideKind::news, QStringLiteral("خبر یک"), QStringLiteral("متن خبر"), base + "/uploads/n.jpg", 2,
         QStringLiteral("خبر")},
        {TvSlideKind::review, QStringLiteral("نقد"), {}, std::nullopt, 2, QStringLiteral("نقد")},
        {TvSlideKind::article, QStringLiteral("lower case type"), {}, std::nullopt, 2, QStringLiteral("مقاله")},
        {TvSlideKind::article, QStringLiteral("no type"), {}, std::nullopt, 2, QStringLiteral("مقاله")},
        {TvSlideKind::story, QStringLiteral("کپشن"), QStringLiteral("عنوان استوری"), base + "/uploads/s1.jpg", 5,
         QStringLiteral("استوری")},
        {TvSlideKind::story, QStringLiteral("عنوان استوری"), {}, base + "/uploads/s2.jpg", 5,
         QStringLiteral("استوری")},
        {TvSlideKind::story, QStringLiteral("only text"), QStringLiteral("عنوان استوری"), std::nullopt, 5,
         QStringLiteral("استوری")},
        {TvSlideKind::story, QStringLiteral("استوری تاورین"), {}, base + "/uploads/s3.jpg", 5,
         QStringLiteral("استوری")},
        // A title that is not a text is no title: the story's default.
        {TvSlideKind::story, QStringLiteral("استوری تاورین"), {}, base + "/uploads/s4.jpg", 5,
         QStringLiteral("استوری")},
        {TvSlideKind::ad, QStringLiteral("تاورین"), {}, base + "/uploads/b1.jpg", 1, QStringLiteral("تبلیغ")},
        {TvSlideKind::ad, QStringLiteral("بنر دو"), {}, QStringLiteral("https://cdn.example/b2.jpg"), 1,
         QStringLiteral("تبلیغ")},
    };
    // Must stop the test on a mismatch, since the loop indexes slides by the length of want: 4
    // from content, 5 from stories and 2 from banners.
    ASSERT_EQ(slides.size(), qsizetype(want.size())) << titles(slides).toStdString();
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slides[i].kind, want[i].kind);
        EXPECT_EQ(slides[i].title, want[i].title);
        EXPECT_EQ(slides[i].text, want[i].text);
        EXPECT_EQ(slides[i].image, want[i].image);
        EXPECT_EQ(slides[i].art, want[i].art);
        EXPECT_EQ(slides[i].label, want[i].label);
    }

    // Answers of the wrong shape add nothing; the others still count.
    EXPECT_TRUE(parse(json::array(), json::object(), "text").isEmpty());
    // The broken content and the null stories give nothing, leaving the two usable banners.
    EXPECT_EQ(parse({{"items", "x"}}, nullptr, banners).size(), 2);
    // Lists that did not arrive are treated like lists of the wrong shape.
    EXPECT_EQ(TvFeed::parseSlides(std::nullopt, std::nullopt, banners, base).size(), 2);
}

TEST(TvFeed, MixesBuiltInSlidesAfterEverySecondFetchedOne)
{
    const auto fetched = [](int n) {
        QList<TvSlide> out;
        for (int i = 0; i < n; ++i)
            out.append(TvSlide{TvSlideKind::news, QStringLiteral("F%1").arg(i), {}, std::nullopt, 2, {}});
        return out;
    };
    // Turns a mixed list into a short readable order. A slide equal to a built-in one becomes B
    // with its index, and the rest show their title, so the F slides must differ from the built-in
    // ones.
    const auto names = [](const QList<TvSlide> &slides) {
        QStringList out;
        for (const TvSlide &s : slides) {
            const qsizetype b = tvBuiltInSlides().indexOf(s);
            out << (b >= 0 ? QStringLiteral("B%1").arg(b) : s.title);
        }
        return out.join(QLatin1Char(' '));
    };
    struct Case
    {
        int fetched;
        const char *order;
    };
    // One built-in slide follows each pair of fetched ones, and those left over go to the end.
    // With 3 fetched, B0 comes after F1, then F2 has no partner and B1 to B5 follow. With 30
    // fetched the order stops at 20 slides: 14 fetched and all 6 built-in.
    const std::vector<Case> cases = {
        {0, "B0 B1 B2 B3 B4 B5"},
        {1, "F0 B0 B1 B2 B3 B4 B5"},
        {3, "F0 F1 B0 F2 B1 B2 B3 B4 B5"},
        {10, "F0 F1 B0 F2 F3 B1 F4 F5 B2 F6 F7 B3 F8 F9 B4 B5"},
        {30, "F0 F1 B0 F2 F3 B1 F4 F5 B2 F6 F7 B3 F8 F9 B4 F10 F11 B5 F12 F13"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fetched);
        EXPECT_EQ(names(TvFeed::mix(fetched(c.fetched))), QString::fromLatin1(c.order));
    }
    // The six built-in slides: kinds, art and labels as their subjects ask.
    const QList<TvSlide> &builtIn = tvBuiltInSlides();
    ASSERT_EQ(builtIn.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // The art number equals the slide's position, so reordering the built-in list means
        // renumbering it too.
        EXPECT_EQ(builtIn[i].art, i);
        EXPECT_FALSE(builtIn[i].image);
        EXPECT_FALSE(builtIn[i].title.isEmpty());
        EXPECT_FALSE(builtIn[i].text.isEmpty());
    }
    EXPECT_EQ(builtIn[2].kind, TvSlideKind::article);
    EXPECT_EQ(builtIn[1].label, QStringLiteral("فروشگاه"));
}

TEST(TvFeed, KindsKeepTheirOrderLabelsAndNames)
{
    // The position in this table is the expected numeric value of the kind, from 0 for ad to 4 for
    // story. A kind inserted in the middle would shift those after it and fail here.
    const std::vector<std::tuple<TvSlideKind, const char *, const char *>> kinds = {
        {TvSlideKind::ad, "تبلیغ", "TvSlideKind.ad"},       {TvSlideKind::news, "خبر", "TvSlideKind.news"},
        {TvSlideKind::article, "مقاله", "TvSlideKind.article"}, {TvSlideKind::review, "نقد", "TvSlideKind.review"},
        {TvSlideKind::story, "استوری", "TvSlideKind.story"},
    };
    for (size_t i = 0; i < kinds.size(); ++i) {
        const auto &[kind, label, name] = kinds[i];
        EXPECT_EQ(int(kind), int(i));
        EXPECT_EQ(tvSlideKindLabel(kind), QString::fromUtf8(label));
        EXPECT_EQ(tvSlideKindName(kind), QString::fromLatin1(name));
    }
}

// The real stand-in on loopback: a good feed, then every kind of bad answer
// on one list while the two others still count, then all three failing.
TEST(TvFeed, FetchesFromTheStandinAndKeepsTheLastGoodSlides)
{
    CloudStandin standin;
    ASSERT_TRUE(standin.listen());
    standin.setFeed(CloudStandin::demoFeedContent(), CloudStandin::demoFeedStories(),
                    CloudStandin::demoFeedBanners());
    HttpStandinServer &http = standin.http();
    TvFeed feed(standin.baseUrl(), nullptr);
    // Short enough that the slow and hanging answers below fail soon, well within the 15 seconds
    // that refreshNow allows.
    feed.setTimeout(std::chrono::milliseconds(700));
    QSignalSpy changed(&feed, &TvFeed::changed);

    // Before anything arrived: the six built-in slides.
    EXPECT_EQ(feed.slides(), tvBuiltInSlides());

    refreshNow(feed);
    // Three lists arrived, but listeners are told once for the whole refresh.
    ASSERT_EQ(changed.count(), 1);
    ASSERT_EQ(feed.fetched().size(), 5); // 3 news, 1 image story slide, 1 banner
    EXPECT_EQ(feed.fetched()[0].image, standin.baseUrl() + QStringLiteral("/uploads/slide-league.jpg"));
    // The 5 fetched slides mixed with the 6 built-in ones.
    EXPECT_EQ(feed.slides().size(), 11);
    const HttpRequest asked = *http.lastRequest("GET", QStringLiteral("/content"));
    EXPECT_EQ(asked.query.queryItemValue(QStringLiteral("take")), QStringLiteral("10"));
    EXPECT_EQ(asked.headers.value("accept"), QByteArray("application/json"));
    // The feed is asked for without credentials.
    EXPECT_FALSE(asked.headers.contains("authorization"));

    // Starts from a proper JSON answer and swaps the body, so the status is fine and the fault
    // lies in the text. The bytes ff and fe cannot occur in UTF-8.
    HttpResponse badUtf8 = HttpResponse::json(200, json::array());
    badUtf8.body = "[{\"title\":\"\xff\xfe\",\"imageUrl\":\"/uploads/slide-x.jpg\"}]";
    HttpResponse oversized;
    // The two brackets count as well, so the body is 12 bytes over the bound.
    oversized.body = "[" + QByteArray(TvFeed::maxBodyBytes + 10, ' ') + "]";
    HttpResponse slow = HttpResponse::json(200, CloudStandin::demoFeedBanners());
    // Good content, but it comes 2000 ms later, past the timeout of 700 ms.
    slow.delayMs = 2000;
    struct Case
    {
        const char *name;
        HttpResponse answer;
    };
    const std::vector<Case> cases = {
        {"server error", HttpResponse::json(500, {{"message", "boom"}})},
        {"html page", HttpResponse::html(200, "<html><body>maintenance</body></html>")},
        {"bad utf-8", badUtf8},
        {"not json", HttpResponse::json(200, json::array())},
        {"wrong shape", HttpResponse::json(200, {{"items", json::array()}})},
        {"over 2 MB", oversized},
        {"no answer in time", slow},
        {"hangs", HttpResponse::hangUp()},
        {"connection dropped", HttpResponse::dropConnection()},
    };
    // Cuts the JSON off in the middle for the "not json" case. The index is tied to the order of
    // the list above, so a case inserted before it means changing this number.
    const_cast<HttpResponse &>(cases[3].answer).body = "[{\"title\": ";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every try fails (the client may retry a dropped connection once).
        http.script("GET", QStringLiteral("/promo-banners"), c.answer, -1);
        refreshNow(feed);
        // Puts the normal answers back, so that the next case starts without this one's script.
        http.clearScripts();
        // The banner is gone, news and stories are still there.
        EXPECT_EQ(feed.fetched().size(), 4);
        // Banners come last in the parsed order, so with none left a story slide ends the list.
        EXPECT_EQ(feed.fetched().back().kind, TvSlideKind::story);
    }

    // All three lists failing: the last good slides stay and nobody is told.
    const int before = changed.count();
    const QList<TvSlide> kept = feed.fetched();
    for (const char *path : {"/content", "/stories", "/promo-banners"})
        http.script("GET", QString::fromLatin1(path), HttpResponse::json(500, json::object()));
    refreshNow(feed);
    EXPECT_EQ(feed.fetched(), kept);
    EXPECT_EQ(changed.count(), before);

    // Lists that hold nothing usable count as a failure too.
    standin.setFeed(json::object(), json::array(), json::array({{{"title", "no picture"}}}));
    refreshNow(feed);
    // The answers are readable, yet no slide comes out of them: the banner has no picture. The
    // earlier slides stay instead of giving way to an empty list.
    EXPECT_EQ(feed.fetched(), kept);
}

TEST(TvFeed, AllFailingFirstGivesTheBuiltInSlides)
{
    CloudStandin standin;
    ASSERT_TRUE(standin.listen());
    for (const char *path : {"/content", "/stories", "/promo-banners"})
        standin.http().script("GET", QString::fromLatin1(path), HttpResponse::html(502, "<h1>bad gateway</h1>"));
    TvFeed feed(standin.baseUrl(), nullptr);
    // Returns although each list failed, because refresh calls back after failures as well. With
    // no earlier good slides to keep, the built-in ones are what remains.
    refreshNow(feed);
    EXPECT_EQ(feed.slides(), tvBuiltInSlides());
}

// A refresh that ends after dispose changes nothing; start asks at once.
TEST(TvFeed, DisposeDropsAnswersStillOnTheWay)
{
    CloudStandin standin;
    ASSERT_TRUE(standin.listen());
    standin.setFeed(CloudStandin::demoFeedContent(), json::array(), json::array());
    // Holds the answer back long enough for dispose to run while the request is still open.
    standin.http().setDelay("GET", QStringLiteral("/content"), 300);
    TvFeed feed(standin.baseUrl(), nullptr);
    QSignalSpy changed(&feed, &TvFeed::changed);
    feed.start();
    // The request must have reached the server before dispose, or the test would not cover an
    // answer on its way.
    ASSERT_TRUE(spinUntil([&] { return standin.http().count("GET", QStringLiteral("/content")) == 1; }));
    feed.dispose();
    // Twice the delay, so the late answer has had its time to arrive and be ignored.
    QTest::qWait(600);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(feed.fetched().isEmpty());
    // After dispose a refresh sends nothing, so the count of requests stays at the one from start.
    feed.refresh();
    // Gives a request sent by mistake the time to show up in the count.
    QTest::qWait(100);
    EXPECT_EQ(standin.http().count("GET", QStringLiteral("/content")), 1);
}

// Pictures: only http(s) with a host, small enough, really pictures and not
// too many pixels to decode; anything else is a null image (art instead).
TEST(TvImageLoader, LoadsOnlyPicturesItMaySafelyDecode)
{
    CloudStandin standin;
    ASSERT_TRUE(standin.listen());
    const QString uploads = standin.baseUrl() + QStringLiteral("/uploads/");
    // picture says whether a real image is expected, reachesServer whether a request may go out at
    // all. Addresses refused by their form must fail before touching the network.
    struct Case
    {
        const char *name;
        QString url;
        bool picture;
        bool reachesServer;
    };
    // The last server case is about pixels, not file size: 60000 x 60000 is 3.6 billion pixels, or
    // 14.4 GB at 4 bytes each, so the declared size has to be checked before decoding.
    const std::vector<Case> cases = {
        {"a slide", uploads + QStringLiteral("slide-a.jpg"), true, true},
        {"a logo", standin.baseUrl() + QString::fromLatin1(CloudStandin::logoPath), true, true},
        {"missing", uploads + QStringLiteral("gone.png"), false, true},
        {"not a picture", uploads + QString::fromLatin1(CloudStandin::textSlidePicture), false, true},
        {"over 8 MB", uploads + QString::fromLatin1(CloudStandin::bigSlidePicture), false, true},
        {"declares 60000 x 60000", uploads + QString::fromLatin1(CloudStandin::hugeSlidePicture), false, true},
        {"a local file", QStringLiteral("file:///etc/hostname"), false, false},
        {"a resource", QStringLiteral("qrc:/fonts/x.png"), false, false},
        {"no host", QStringLiteral("http:///x.png"), false, false},
    };
    TvImageLoader loader;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = standin.http().log().size();
        // Empty until the callback runs. A failed load delivers a null image, which is an answer
        // and differs from none.
        std::optional<QImage> got;
        QObject context;
        loader.load(c.url, &context, [&](const QImage &image) { got = image; });
        EXPECT_FALSE(got); // never answers from inside the call
        ASSERT_TRUE(spinUntil([&] { return got.has_value(); }, 15000));
        EXPECT_EQ(!got->isNull(), c.picture);
        // The log holds requests from earlier cases too, so growth since before is what counts.
        EXPECT_EQ(standin.http().log().size() > before, c.reachesServer);
    }
}

// Kept pictures are bounded by count and by their pixels' bytes; the newest
// is kept even alone over the bound, and the oldest go first.
TEST(TvImageLoader, KeepsTheNewestPicturesWithinItsBounds)
{
    CloudStandin standin;
    ASSERT_TRUE(standin.listen());
    TvImageLoader loader;
    const auto slide = [&](int i) { return standin.baseUrl() + QStringLiteral("/uploads/slide-kept-%1.jpg").arg(i); };
    // Waits for the answer and returns the picture, or a null image if the load failed or never
    // answered.
    const auto load = [&](const QString &url) {
        std::optional<QImage> got;
        QObject context;
        loader.load(url, &context, [&](const QImage &image) { got = image; });
        EXPECT_TRUE(spinUntil([&] { return got.has_value(); }, 15000));
        return got.value_or(QImage());
    };
    const QImage first = load(slide(0));
    ASSERT_FALSE(first.isNull());
    // The memory of the decoded pixels, not the size of the file sent. The sum below takes the
    // other slides to be as large as this first one.
    const qint64 each = first.sizeInBytes();
    // Whichever bound is reached first decides how many pictures stay: the count, or the bytes
    // divided by the size of one.
    const int fit = static_cast<int>(std::min<qint64>(TvImageLoader::kept, TvImageLoader::keptBytes / each));
    // With room for just one, the test could not tell keeping several from keeping the newest
    // alone.
    ASSERT_GE(fit, 2);
    // Three more than fit, so the three oldest must go. If 10 fit, 13 are loaded, 0 to 2 are gone
    // and 3 to 12 remain.
    const int total = fit + 3;
    for (int i = 1; i < total; ++i)
        load(slide(i));
    for (int i = 0; i < total; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loader.cached(slide(i)).has_value(), i >= total - fit);
    }
    // A picture met again is not fetched again while kept.
    const auto before = standin.http().log().size();
    // The newest picture is among those kept, so it is answered without a new entry in the
    // server's log.
    load(slide(total - 1));
    EXPECT_EQ(standin.http().log().size(), before);
}
