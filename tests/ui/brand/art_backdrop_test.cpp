// The art backdrop's game pictures, over a real art library fed by the
// cloud stand-in on loopback.
#include "ui/brand/art_backdrop.h"

#include "core/api_client.h"
#include "core/game_art_library.h"
#include "core/preferences.h"
#include "core/theme_controller.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "ui/glass/backdrop_blur.h"
#include "ui/kit/palette_scope.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// An uncompressed picture of one colour (well over 2000 bytes).
QByteArray solidPicture(const QColor &color)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Compares each channel by itself, in steps of 0 to 255. Alpha is not compared.
void expectNear(const QColor &got, const QColor &want, int tolerance = 3)
{
    EXPECT_NEAR(got.red(), want.red(), tolerance) << qPrintable(got.name()) << " vs " << qPrintable(want.name());
    EXPECT_NEAR(got.green(), want.green(), tolerance) << qPrintable(got.name()) << " vs " << qPrintable(want.name());
    EXPECT_NEAR(got.blue(), want.blue(), tolerance) << qPrintable(got.name()) << " vs " << qPrintable(want.name());
}

// Straight-line mix per channel: t = 0 gives a, t = 1 gives b, and the result is opaque. Red to
// blue at 0.5 is about (128, 0, 128).
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

class ArtBackdropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.listen());
        // The start of the file name picks the answer, so "red.bmp" gets a red picture. A name
        // with neither prefix gets a 404, which the failing-picture test relies on.
        standin.http().route("GET", QStringLiteral("/art/{name}"), [](const HttpRequest &r) {
            const QString name = r.params.value(0);
            HttpResponse answer;
            answer.contentType = "image/bmp";
            if (name.startsWith(QLatin1String("red")))
                answer.body = solidPicture(Qt::red);
            else if (name.startsWith(QLatin1String("blue")))
                answer.body = solidPicture(Qt::blue);
            else
                answer = HttpResponse::empty(404);
            return answer;
        });
        prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        api = std::make_unique<ApiClient>(standin.baseUrl(), nullptr);
        library = std::make_unique<GameArtLibrary>(*api, *prefs);
        // The cache lies in this test's own temporary folder, so a picture cached by one test
        // can't satisfy another.
        library->setCacheDir(dir.filePath(QStringLiteral("art")));

        host.setLayoutDirection(Qt::RightToLeft);
        scope.attach(&host);
        host.resize(320, 200);
        art = new ArtBackdrop(0.5, &host);
        art->setGeometry(host.rect());
        // Fade and zoom read their time from ms, which moves only when a test adds to it. The
        // change of pictures runs on a real timer instead, so tests of that have to wait.
        art->setAnimationClock([this] { return ms; });
    }

    // Each slug is also the title and the screenshot's file name, so its prefix decides which
    // picture the route returns. The library sees the new list at the next loadLibrary().
    void setGames(std::initializer_list<const char *> slugs)
    {
        json games = json::array();
        for (const char *slug : slugs)
            games.push_back({{"title", slug}, {"slug", slug}, {"screenshots", {std::string("/art/") + slug + ".bmp"}}});
        standin.setGames(games);
    }

    // The load callback alone is not enough, because pictures may still be on their way to the
    // cache. Waiting for both fixes whether a game's picture is cached before the backdrop asks
    // for it.
    void loadLibrary()
    {
        bool done = false;
        library->load([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done && !library->caching(); }));
    }

    // Waits for the picture to arrive or fail without moving ms. A new picture is therefore still
    // at fade 0 afterwards, and tests add kFadeMs to see it in full.
    void settle() { ASSERT_TRUE(spinUntil([&] { return !art->loading(); })); }

    QImage frame() { return host.grab().toImage(); }

    // The backdrop with no picture, as it paints now.
    QImage fieldOnly()
    {
        QImage img(host.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        ArtBackdrop::paintLayer(p, QSizeF(host.size()), PaletteScope::of(art), art->shade());
        return img;
    }

    // A picture of one colour under the shade at the centre: the shade is the
    // shade strength there and the vignette is clear.
    QColor shadedCentre(const QColor &picture) const
    {
        // With the fixture's shade of 0.5 this is halfway between the picture and the background.
        // The palette is read at the call, so the value follows a theme switch.
        return mix(picture, PaletteScope::of(art)->background, art->shade());
    }

    qint64 ms = 0;
    QTemporaryDir dir;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<GameArtLibrary> library;
    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget host;
    ArtBackdrop *art = nullptr;
};

TEST(ArtBackdropZoom, BreathesBetween104And109PercentOver18SecondsEachWay)
{
    // One full breath takes 36 s. The halfway times 9 s and 27 s both give 1.065, 54 s repeats 18
    // s, and a negative time mirrors the positive one.
    const std::pair<qint64, qreal> cases[] = {{0, 1.04},      {9000, 1.065},  {18000, 1.09}, {27000, 1.065},
                                              {36000, 1.04},  {54000, 1.09},  {-9000, 1.065}};
    for (const auto &[at, scale] : cases) {
        SCOPED_TRACE(at);
        EXPECT_NEAR(ArtBackdrop::scaleAt(at), scale, 1e-9);
    }
}

TEST_F(ArtBackdropTest, WithoutGamesOnlyTheFieldShowsAndTheFirstPictureComesAtOnce)
{
    setGames({"red"});
    // The library is attached before it has loaded anything, so the backdrop has to pick up the
    // games by itself when the load ends.
    art->setLibrary(library.get());
    host.show();
    EXPECT_FALSE(art->showsPicture());
    EXPECT_EQ(frame(), fieldOnly().convertToFormat(frame().format()));

    loadLibrary();
    settle();
    EXPECT_EQ(art->shownSlug(), QStringLiteral("red"));
    EXPECT_EQ(art->index(), 0);
    EXPECT_EQ(art->fadeProgress(), 0);
    ms += ArtBackdrop::kFadeMs;
    EXPECT_EQ(art->fadeProgress(), 1);
    expectNear(frame().pixelColor(160, 100), shadedCentre(Qt::red));
}

TEST_F(ArtBackdropTest, OneGameStaysAndTwoChangeOnTheTimerWithACrossFade)
{
    setGames({"red"});
    loadLibrary();
    art->setChangeInterval(20);
    art->setLibrary(library.get());
    host.show();
    settle();
    // Five times the change interval: with a single game the index must still be 0.
    QTest::qWait(100);
    EXPECT_EQ(art->index(), 0);
    EXPECT_EQ(art->shownSlug(), QStringLiteral("red"));

    setGames({"red", "blue"});
    loadLibrary();
    // Waits past the first wrap-around. The index keeps counting instead of going back to 0, so
    // with two games 3 means blue and 4 means red.
    ASSERT_TRUE(spinUntil([&] { return art->index() >= 3; }));
    // At 20 ms another change could land between the steps below, so the class's own interval is
    // put back before anything is measured.
    art->setChangeInterval(ArtBackdrop::kChangeMs);
    settle();
    ms += ArtBackdrop::kFadeMs;
    // The game of the index shows, whatever happened meanwhile.
    const QString first = art->shownSlug();
    EXPECT_EQ(first, art->index() % 2 ? QStringLiteral("blue") : QStringLiteral("red"));
    const QColor firstColor = first == QStringLiteral("red") ? QColor(Qt::red) : QColor(Qt::blue);
    const QColor secondColor = first == QStringLiteral("red") ? QColor(Qt::blue) : QColor(Qt::red);
    expectNear(frame().pixelColor(160, 100), shadedCentre(firstColor));

    const int index = art->index();
    art->advance();
    settle();
    EXPECT_EQ(art->index(), index + 1);
    EXPECT_NE(art->shownSlug(), first);
    EXPECT_EQ(art->fadeProgress(), 0);
    // Halfway through the fade. Both ends lie under the same shade, so mixing the two shaded
    // colours gives the same result as shading the mixed picture.
    ms += ArtBackdrop::kFadeMs / 2;
    expectNear(frame().pixelColor(160, 100), mix(shadedCentre(firstColor), shadedCentre(secondColor), 0.5), 4);
    // The glass above mixes the blurs of the two ends.
    const auto blend = art->backdropMix();
    // A mix exists only while a fade runs: here it names two different ends with t near 0.5, and
    // once the fade is over it is empty.
    ASSERT_TRUE(blend);
    EXPECT_NE(blend->first, blend->second);
    EXPECT_NEAR(blend->t, 0.5, 0.01);

    ms += ArtBackdrop::kFadeMs / 2;
    expectNear(frame().pixelColor(160, 100), shadedCentre(secondColor));
    EXPECT_FALSE(art->backdropMix());
}

TEST_F(ArtBackdropTest, APictureThatFailsToLoadLeavesTheField)
{
    setGames({"missing"});
    loadLibrary();
    art->setLibrary(library.get());
    host.show();
    // A failed download must also end the loading state, or this wait would time out.
    settle();
    EXPECT_FALSE(art->showsPicture());
    EXPECT_EQ(frame(), fieldOnly().convertToFormat(frame().format()));
}

TEST_F(ArtBackdropTest, APictureNotCachedIsShownFromTheNetwork)
{
    setGames({"red"});
    // The caching gets an error page; the backdrop asks the network itself.
    standin.http().script("GET", QStringLiteral("/art/{name}"), HttpResponse::empty(500));
    loadLibrary();
    // Makes sure the game really has no cached picture. Otherwise the rest would pass without the
    // backdrop asking the network.
    ASSERT_EQ(gameArtImage(*library, library->games()[0])->kind, GameArtImage::Kind::network);
    art->setLibrary(library.get());
    host.show();
    settle();
    ms += ArtBackdrop::kFadeMs;
    EXPECT_EQ(art->shownSlug(), QStringLiteral("red"));
    expectNear(frame().pixelColor(160, 100), shadedCentre(Qt::red));
    // One request came from the caching, which got the 500, and one from the backdrop, which got
    // the picture.
    EXPECT_EQ(standin.http().count("GET", QStringLiteral("/art/{name}")), 2);
}

TEST_F(ArtBackdropTest, SwitchingThePaletteRepaintsTheShadeOverThePicture)
{
    setGames({"red"});
    loadLibrary();
    art->setLibrary(library.get());
    host.show();
    settle();
    ms += ArtBackdrop::kFadeMs;
    // At the bottom edge the shade is d + 0.22.
    const qreal bottom = art->shade() + 0.22 * 99.5 / 100;
    // The centre of row 199 is at 199.5, which is 99.5 of the 100 pixels from the middle to the
    // bottom edge. The shade there is 0.5 + 0.22 × 0.995 ≈ 0.719, so about 72 % background over
    // red.
    expectNear(frame().pixelColor(160, 199), mix(Qt::red, LauncherPalette::forTheme(ThemeId::braxDark)->background, bottom));
    controller.setTheme(ThemeId::braxLight);
    // Jumps the palette blend to its end instead of waiting for it, then lets pending events run
    // before the next grab.
    scope.blendAnimation()->setCurrentTime(PaletteScope::blendMs);
    QCoreApplication::processEvents();
    expectNear(frame().pixelColor(160, 199), mix(Qt::red, LauncherPalette::forTheme(ThemeId::braxLight)->background, bottom));
    expectNear(frame().pixelColor(160, 100), shadedCentre(Qt::red));
}

TEST_F(ArtBackdropTest, GlassSeesANewPictureOnlyWhenTheZoomMovesAnEighth)
{
    setGames({"red"});
    loadLibrary();
    art->setLibrary(library.get());
    auto *above = new QWidget(&host);
    above->setGeometry(40, 40, 100, 60);
    host.show();
    settle();
    ms += ArtBackdrop::kFadeMs;
    frame();
    ASSERT_EQ(BackdropBlur::sourceBehind(above), art);
    const quint64 v1 = art->backdropVersion();
    // The fade is over, so only the zoom changes with time. 200 ms must leave the version alone,
    // while a further eighth of kZoomMs must give a new one.
    ms += 200;
    EXPECT_EQ(art->backdropVersion(), v1);
    ms += ArtBackdrop::kZoomMs / 8;
    const quint64 v2 = art->backdropVersion();
    EXPECT_NE(v2, v1);
    // Its picture holds the shaded picture too.
    const QImage picture = art->backdropPicture();
    ASSERT_FALSE(picture.isNull());
    // Measured from the picture's own size, which need not be the widget's. The centre is used
    // because the shade there is known.
    expectNear(picture.pixelColor(picture.width() / 2, picture.height() / 2), shadedCentre(Qt::red), 4);
}

TEST_F(ArtBackdropTest, ZoomRepaintsOnlyWhileShown)
{
    setGames({"red"});
    loadLibrary();
    art->setLibrary(library.get());
    host.show();
    settle();
    ms += ArtBackdrop::kFadeMs;
    frame();
    EXPECT_TRUE(art->animating());
    // The zoom moves: frames follow by themselves.
    const int before = art->frameCount();
    // Each poll moves the clock, since the zoom would stand still with ms fixed. Nothing in the
    // loop grabs the window, so a higher frame count means the backdrop asked for the repaint
    // itself.
    EXPECT_TRUE(spinUntil([&] {
        ms += 200;
        return art->frameCount() > before;
    }, 5000));
    // Hiding must stop the animation and showing must start it again, with no new picture or
    // library call in between.
    host.hide();
    EXPECT_FALSE(art->animating());
    host.show();
    EXPECT_TRUE(art->animating());
}

} // namespace
