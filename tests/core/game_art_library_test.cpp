#include "core/game_art_library.h"

#include "base/crypto.h"
#include "core/api_client.h"
#include "core/preferences.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// A missing cover becomes JSON null, not an absent key. A braced single string passed as
// screenshots turns into an array of one element.
json game(const std::string &slug, json screenshots, json cover = nullptr)
{
    return {{"title", "Game " + slug}, {"slug", slug}, {"coverImageUrl", cover}, {"screenshots", screenshots}};
}

// The library is built from the client and the preferences, so it is declared after them and
// destroyed before them. The temporary directory comes first and is removed last, after everything
// that has files in it.
class GameArtLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.listen());
        prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        api = std::make_unique<ApiClient>(standin.baseUrl(), nullptr);
        makeLibrary();
    }

    // Replaces the library but leaves the preferences and the cache directory as they are. What
    // the new object knows must come from those two or from the server.
    void makeLibrary()
    {
        library = std::make_unique<GameArtLibrary>(*api, *prefs);
        library->setCacheDir(dir.filePath(QStringLiteral("data/art")));
    }

    // Loads and waits for the picture caching to end too.
    void load()
    {
        bool done = false;
        library->load([&] { done = true; });
        // The callback alone is not enough, because pictures are still being fetched when it runs.
        // A failed ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(spinUntil([&] { return done && !library->caching(); }));
    }

    // File names are derived from absolute URLs, so the server's base address has to be put in
    // front of the path before the lookup.
    QString fileOf(const QString &path) const { return library->cacheFileOf(standin.baseUrl() + path); }
    // Counts since the start of the test and is not reset by makeLibrary(). An unchanged number
    // after a second load means that no picture was fetched again.
    int pictureRequests() const { return standin.http().count("GET", QStringLiteral("/art/{name}")); }
    QStringList slugs() const
    {
        QStringList out;
        for (const GameArt &a : library->games())
            out.append(a.slug);
        return out;
    }

    QTemporaryDir dir;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<GameArtLibrary> library;
};

TEST_F(GameArtLibraryTest, LoadKeepsTheListAndCachesThePicturesOfItsGames)
{
    // The four games cover the possible sources: screenshot and cover, cover only, no picture at
    // all, and a screenshot given as an absolute URL. The game without a picture is dropped from
    // the list, which leaves three games with four different pictures.
    standin.setGames(json::array({game("a", {"/art/a-1.jpg"}, "/art/a-cover.jpg"), game("b", json::array(), "/art/b-cover.jpg"),
                                  game("none", json::array()),
                                  game("abs", {standin.baseUrl().toStdString() + "/art/abs-1.jpg"})}));
    QSignalSpy changed(library.get(), &GameArtLibrary::changed);
    load();
    EXPECT_EQ(slugs(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("abs")}));
    EXPECT_EQ(changed.count(), 2); // the list, then the pictures
    // Each picture once, named by the SHA-1 of its absolute URL.
    EXPECT_EQ(pictureRequests(), 4);
    const QString url = standin.baseUrl() + QStringLiteral("/art/a-1.jpg");
    EXPECT_EQ(QFileInfo(library->cacheFileOf(url)).fileName(),
              QString::fromLatin1(Crypto::sha1(url.toUtf8()).toHex()) + QStringLiteral(".img"));
    for (const char *path : {"/art/a-1.jpg", "/art/a-cover.jpg", "/art/b-cover.jpg", "/art/abs-1.jpg"}) {
        SCOPED_TRACE(path);
        QFile file(fileOf(QString::fromLatin1(path)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), CloudStandin::artPicture(QFileInfo(QString::fromLatin1(path)).completeBaseName()));
    }
    // The picture shown is the screenshot, else the cover; both from their files.
    const auto a = gameArtImage(*library, library->games()[0]);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, GameArtImage::Kind::file);
    EXPECT_EQ(a->location, fileOf(QStringLiteral("/art/a-1.jpg")));
    EXPECT_EQ(gameArtImage(*library, library->games()[1])->location, fileOf(QStringLiteral("/art/b-cover.jpg")));

    // The list is kept; a second run with no server shows it at once.
    const auto kept = prefs->getString(QStringLiteral("brax.games.json"));
    ASSERT_TRUE(kept);
    // Comparing the whole object also shows that a relative path is kept as the server sent it and
    // is not stored in its absolute form.
    EXPECT_EQ(json::parse(kept->toStdString())[0],
              (json{{"title", "Game a"}, {"slug", "a"}, {"coverImageUrl", "/art/a-cover.jpg"}, {"screenshots", {"/art/a-1.jpg"}}}));
    // From here the list can only come from the preferences. The picture count stays at 4 because
    // the files of the first run are used again.
    standin.http().script("GET", QStringLiteral("/games/paged"), HttpResponse::dropConnection(), -1);
    makeLibrary();
    load();
    EXPECT_EQ(slugs(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("abs")}));
    EXPECT_EQ(pictureRequests(), 4);
}

TEST_F(GameArtLibraryTest, FirstStartWithoutNetworkHasNoGames)
{
    standin.http().script("GET", QStringLiteral("/games/paged"), HttpResponse::dropConnection());
    QSignalSpy changed(library.get(), &GameArtLibrary::changed);
    // That load() returns at all shows that the callback also runs after a failed fetch. With
    // nothing kept and nothing received there is no change to signal, and no empty list is
    // written.
    load();
    EXPECT_TRUE(library->games().empty());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(prefs->contains(QStringLiteral("brax.games.json")));
}

TEST_F(GameArtLibraryTest, AFailedOrEmptyFetchKeepsTheCachedList)
{
    // The trailing 7 is not a game. Reading skips it and keeps the entry before it, while the
    // stored text must stay exactly as it was, since a failed fetch writes nothing.
    const QString cached = QStringLiteral(R"([{"title":"Old","slug":"old","coverImageUrl":null,"screenshots":["/art/old-1.jpg"]},7])");
    struct Case
    {
        const char *name;
        HttpResponse answer;
    };
    // The first two answers have status 200 and are valid JSON, so the status and the parser
    // cannot reject them. An empty list counts as no answer, otherwise one such reply would wipe
    // the games already known.
    const Case cases[] = {
        {"empty list", HttpResponse::json(200, {{"items", json::array()}})},
        {"items not a list", HttpResponse::json(200, {{"items", {{"a", 1}}}})},
        {"server error", HttpResponse::html(500, "<html>down</html>")},
        {"not JSON", HttpResponse::html(200, "<html>login</html>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs->setString(QStringLiteral("brax.games.json"), cached);
        standin.http().script("GET", QStringLiteral("/games/paged"), c.answer);
        makeLibrary();
        load();
        EXPECT_EQ(slugs(), QStringList{QStringLiteral("old")});
        EXPECT_EQ(prefs->getString(QStringLiteral("brax.games.json")), cached);
    }
}

TEST_F(GameArtLibraryTest, ABrokenKeptListIsReplacedByTheNextGoodFetch)
{
    // The first text does not parse. The other two are valid JSON of the wrong type, an object and
    // a string, so checking for parse errors alone would not catch them.
    for (const char *broken : {"{not json", R"({"a":1})", R"("text")"}) {
        SCOPED_TRACE(broken);
        prefs->setString(QStringLiteral("brax.games.json"), QString::fromUtf8(broken));
        standin.setGames(json::array({game("fresh", {"/art/fresh-1.jpg"})}));
        makeLibrary();
        load();
        EXPECT_EQ(slugs(), QStringList{QStringLiteral("fresh")});
        EXPECT_EQ(json::parse(prefs->getString(QStringLiteral("brax.games.json"))->toStdString()).size(), 1u);
    }
}

TEST_F(GameArtLibraryTest, OnlyPicturesLongerThan2000BytesAndAtMost10MBAreKept)
{
    struct Case
    {
        const char *name;
        qsizetype bytes;
        int status;
        bool kept;
    };
    // The lower limit is exclusive and the upper one inclusive: 2000 is refused and 2001 kept,
    // kMaxBytes is kept and one more refused. The 404 body of 5000 bytes is within both limits, so
    // only its status can rule it out.
    const Case cases[] = {
        {"2000 bytes", 2000, 200, false},
        {"2001 bytes", 2001, 200, true},
        {"10 MB", GameArtLibrary::kMaxBytes, 200, true},
        {"one byte over 10 MB", GameArtLibrary::kMaxBytes + 1, 200, false},
        {"an error page", 5000, 404, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one URL and so one file name. A file left by a case that keeps its
        // picture would otherwise make the next case look kept too.
        QDir(library->cacheDir()).removeRecursively();
        standin.setGames(json::array({game("p", {"/art/p-1.jpg"})}));
        HttpResponse picture;
        picture.status = c.status;
        picture.body = QByteArray(c.bytes, 'x');
        picture.contentType = "image/jpeg";
        standin.http().script("GET", QStringLiteral("/art/{name}"), picture);
        makeLibrary();
        load();
        const QFileInfo file(fileOf(QStringLiteral("/art/p-1.jpg")));
        EXPECT_EQ(file.exists(), c.kept);
        if (c.kept) {
            EXPECT_EQ(file.size(), c.bytes);
        }
        // A refused picture does not take the game's image away. The image then points to the
        // network instead of a file.
        const auto image = gameArtImage(*library, library->games()[0]);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->kind, c.kept ? GameArtImage::Kind::file : GameArtImage::Kind::network);
    }
}

TEST_F(GameArtLibraryTest, AFileOfExactly2000BytesIsFetchedAgainAnd2001IsUsed)
{
    standin.setGames(json::array({game("short", {"/art/short-1.jpg"}), game("long", {"/art/long-1.jpg"})}));
    // Opening a file for writing does not create its directory, and no load has run yet to create
    // it.
    QDir().mkpath(library->cacheDir());
    for (const auto &[path, size] : {std::pair{"/art/short-1.jpg", 2000}, std::pair{"/art/long-1.jpg", 2001}}) {
        QFile f(fileOf(QString::fromLatin1(path)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'k'));
    }
    load();
    EXPECT_EQ(pictureRequests(), 1);
    EXPECT_EQ(standin.http().lastRequest("GET", QStringLiteral("/art/{name}"))->path, QStringLiteral("/art/short-1.jpg"));
    // The short file held exactly 2000 bytes, so a size above 2001 proves that the downloaded
    // picture replaced it. The long file still has its 2001 bytes and was not requested.
    EXPECT_GT(QFileInfo(fileOf(QStringLiteral("/art/short-1.jpg"))).size(), 2001);
    EXPECT_EQ(QFileInfo(fileOf(QStringLiteral("/art/long-1.jpg"))).size(), 2001);
}

TEST_F(GameArtLibraryTest, OnlyTheFirstSixteenGamesAreCachedOneDownloadAtATime)
{
    json games = json::array();
    for (int i = 1; i <= 17; ++i)
        games.push_back(game("g" + std::to_string(i), {"/art/g" + std::to_string(i) + "-1.jpg"}));
    standin.setGames(games);
    standin.http().setDelay("GET", QStringLiteral("/art/{name}"), 5);
    // Each picture's request arrives only once the one before was answered.
    std::vector<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    const auto picture = CloudStandin::artPicture(QStringLiteral("any"));
    // The handler refers to variables of this test, so the requests must end while the test runs.
    // load() sees to that by waiting for the caching.
    standin.http().route("GET", QStringLiteral("/art/{name}"), [&](const HttpRequest &) {
        arrivals.push_back(clock.elapsed());
        HttpResponse r;
        r.body = picture;
        return r;
    });
    load();
    ASSERT_EQ(pictureRequests(), 16);
    // With a delay of 5 ms for each answer, parallel requests would arrive almost together. Gaps
    // of at least 5 ms mean that each one waited for the answer before it.
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i] - arrivals[i - 1], 5) << i;
    EXPECT_FALSE(QFileInfo::exists(fileOf(QStringLiteral("/art/g17-1.jpg"))));
    // Index 16 is the seventeenth game. The limit applies to caching only: the game stays in the
    // list and its picture is given by its absolute URL.
    const auto seventeenth = gameArtImage(*library, library->games()[16]);
    ASSERT_TRUE(seventeenth);
    EXPECT_EQ(seventeenth->kind, GameArtImage::Kind::network);
    EXPECT_EQ(seventeenth->location, standin.baseUrl() + QStringLiteral("/art/g17-1.jpg"));
}

TEST_F(GameArtLibraryTest, DisposeStopsTheCachingWithoutNotifying)
{
    standin.setGames(json::array({game("a", {"/art/a-1.jpg"}), game("b", {"/art/b-1.jpg"})}));
    standin.http().setDelay("GET", QStringLiteral("/art/{name}"), 100);
    QSignalSpy changed(library.get(), &GameArtLibrary::changed);
    // Calls the library directly, because the load() helper would wait until the caching is over
    // and leave nothing to interrupt.
    library->load();
    ASSERT_TRUE(spinUntil([&] { return pictureRequests() == 1; }));
    library->dispose();
    // The pending answer needs 100 ms. Waiting 250 ms leaves time for it to arrive and for a
    // second request to follow, so their absence means that the caching really stopped.
    QTest::qWait(250);
    EXPECT_EQ(pictureRequests(), 1);
    EXPECT_EQ(changed.count(), 1); // the list only
    EXPECT_FALSE(QFileInfo::exists(fileOf(QStringLiteral("/art/a-1.jpg"))));
}

} // namespace
