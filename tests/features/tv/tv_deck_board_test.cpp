/*
 * Drives the news deck, the slide backdrop and the notice board as widgets in a KitHost window,
 * and paints single notice tiles straight into images. Pages and slides are turned by calling
 * advance(), so the timers are checked for their interval without waiting for them; the backdrop
 * test does wait on real time. Deck and board share one rule: a counter runs on across turns and
 * new lists, and what is shown is that counter modulo the present number of slides or pages.
 */
#include "features/tv/notice_tile.h"
#include "features/tv/slide_backdrop.h"
#include "core/tv_image_loader.h"
#include "features/tv/tv_news_deck.h"
#include "features/tv/tv_notice_board.h"
#include "features/tv/tv_time.h"
#include "support/kit_host.h"
#include "support/wait_until.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Numbered titles let a test tell which slide is up: the one at place 1 is "خبر 1". Kinds repeat
// after five slides, while the value from i % 6 repeats after six.
std::vector<TvSlide> slides(int n)
{
    std::vector<TvSlide> out;
    for (int i = 0; i < n; ++i)
        out.push_back(TvSlide{TvSlideKind(i % 5), u8("خبر ") + QString::number(i), QString(), std::nullopt, i % 6,
                              u8("خبر")});
    return out;
}

std::vector<TvNotice> notices(int n)
{
    std::vector<TvNotice> out;
    for (int i = 0; i < n; ++i)
        out.push_back(TvNotice{QString::number(i), u8("پیام ") + QString::number(i), u8("متن"), i % 6, false, {}});
    return out;
}

// The black fill matters: a new QImage holds undefined pixels, so two grabs could differ wherever
// the widget paints nothing.
QImage grab(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    w->render(&image);
    return image;
}

} // namespace

TEST(TvNewsDeck, TurnsSlidesAndKeepsItsIndexAcrossLists)
{
    KitHost host;
    TvTime time;
    auto *deck = new TvNewsDeck(slides(1), &time, 1.0, 9000, &host.window);
    deck->setGeometry(0, 0, 420, 260);
    host.show();
    EXPECT_EQ(deck->timer()->interval(), 9000);
    deck->advance();
    EXPECT_EQ(deck->index(), 0); // one slide never turns
    EXPECT_EQ(TvNewsDeck::dotCount(1), 1);

    deck->setSlides(slides(15));
    for (int i = 0; i < 7; ++i)
        deck->advance();
    EXPECT_EQ(deck->index(), 7);
    // The row of dots stops at 12, however many slides there are, so the lit dot wraps as well:
    // index 12 lights dot 0 again.
    EXPECT_EQ(TvNewsDeck::dotCount(15), 12);
    EXPECT_EQ(TvNewsDeck::litDot(12), 0);
    deck->setSlides(slides(6));
    EXPECT_EQ(deck->current(), 1); // 7 modulo 6
    EXPECT_EQ(deck->backdrop()->slide().title, u8("خبر 1"));
    // Five more turns take the kept index from 7 to 12, and 12 modulo 6 is slide 0.
    for (int i = 0; i < 5; ++i)
        deck->advance();
    EXPECT_EQ(deck->current(), 0);
}

TEST(TvNewsDeck, AccentByKind)
{
    EXPECT_EQ(TvNewsDeck::accentOf(TvSlideKind::ad).rgba(), 0xFFF59E0Bu);
    EXPECT_EQ(TvNewsDeck::accentOf(TvSlideKind::news).rgba(), 0xFFEF4444u);
    EXPECT_EQ(TvNewsDeck::accentOf(TvSlideKind::article).rgba(), 0xFF22D3EEu);
    EXPECT_EQ(TvNewsDeck::accentOf(TvSlideKind::review).rgba(), 0xFFA78BFAu);
    EXPECT_EQ(TvNewsDeck::accentOf(TvSlideKind::story).rgba(), 0xFFEC4899u);
}

TEST(SlideBackdrop, AnUnloadablePictureKeepsTheArtAndStillZooms)
{
    KitHost host;
    TvTime time;
    TvImageLoader loader;
    const TvSlide slide{TvSlideKind::news, u8("x"), QString(), u8("file:///etc/passwd"), 3, u8("خبر")};
    SlideBackdrop backdrop(slide, &time, 9000, &loader, &host.window);
    // This wait has to run out: a true result would mean that a file which is no picture was taken
    // for one. The zoom checked below must start all the same, since it does not depend on a
    // picture.
    EXPECT_FALSE(waitUntil([&] { return backdrop.hasPicture(); }, 200));
    EXPECT_EQ(backdrop.pictureOpacity(), 0.0);
    EXPECT_TRUE(waitUntil([&] { return backdrop.zoom() > 1.0; }, 500));
    EXPECT_LE(backdrop.zoom(), 1.09);
}

TEST(TvNoticeBoard, PagesOfTwoWithACounter)
{
    KitHost host;
    auto *board = new TvNoticeBoard(notices(5), 1.0, 10000, &host.window);
    board->resize(400, board->heightForWidth(400));
    host.show();
    EXPECT_EQ(board->timer()->interval(), 10000);
    // Two notices to a page make three pages of five notices, the last holding a single one.
    EXPECT_EQ(board->pages(), 3);
    EXPECT_EQ(board->counterText(), u8("۱ / ۳"));
    // Measured while page 0 with its two tiles is up, because the height follows the page shown
    // and not the fullest page.
    const int twoTiles = board->heightForWidth(400);
    board->advance();
    board->advance();
    EXPECT_EQ(board->shownPage(), 2);
    EXPECT_EQ(board->counterText(), u8("۳ / ۳"));
    EXPECT_LT(board->heightForWidth(400), twoTiles); // one tile on the last page
    // The counter goes on to 3 instead of returning to 0; 3 modulo 3 pages shows the first page
    // again.
    board->advance();
    EXPECT_EQ(board->page(), 3);
    EXPECT_EQ(board->shownPage(), 0);

    // A new list keeps the counter and takes it modulo its pages.
    board->setNotices(notices(4));
    // Four notices make two pages, and the kept counter 3 modulo 2 gives page 1.
    EXPECT_EQ(board->shownPage(), 1);
    board->setNotices({});
    EXPECT_EQ(board->heightForWidth(400), 0);
}

TEST(TvNoticeBoard, OneNoticeHasNoCounterAndNeverTurns)
{
    KitHost host;
    auto *board = new TvNoticeBoard(notices(1), 1.0, 10000, &host.window);
    board->resize(400, board->heightForWidth(400));
    host.show();
    const QImage before = grab(board);
    board->advance();
    board->advance();
    EXPECT_EQ(board->page(), 2);
    EXPECT_EQ(board->shownPage(), 0);
    // The counter still rises to 2, but with one page 2 modulo 1 stays 0, so the board must look
    // the same to the pixel as before the turns.
    EXPECT_TRUE(board->counterText().isEmpty());
    EXPECT_EQ(grab(board), before);
}

TEST(NoticeTile, ColourClampedPinOnlyWithTitle)
{
    const auto tile = [](const TvNotice &n) {
        QImage image(360, 90, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        NoticeTile::paint(p, QRectF(0, 0, 360, NoticeTile::heightFor(n, 360, 1.0)), n, 1.0);
        return image;
    };
    // Colour 9 lies past the last one, 5. Clamping gives 5, while wrapping by six would give 3, so
    // the comparison with `five` tells the two apart.
    TvNotice n{u8("a"), u8("عنوان"), u8("متن"), 9, false, {}};
    TvNotice five = n;
    five.color = 5;
    EXPECT_EQ(tile(n), tile(five));
    // The bar along the start (right) edge is in the notice's colour.
    EXPECT_EQ(tile(n).pixelColor(357, 40).rgb(), QColor::fromRgba(0xFFEF4444).rgb());

    TvNotice pinnedNoTitle{u8("b"), QString(), u8("فقط متن"), 0, true, {}};
    TvNotice unpinnedNoTitle = pinnedNoTitle;
    unpinnedNoTitle.pinned = false;
    // Without a title the pin flag must leave no trace in the picture; with a title, further down,
    // it must change it.
    EXPECT_EQ(tile(pinnedNoTitle), tile(unpinnedNoTitle));
    TvNotice pinned = n;
    pinned.pinned = true;
    EXPECT_NE(tile(pinned), tile(n));
    EXPECT_GT(NoticeTile::heightFor(n, 360, 1.0), NoticeTile::heightFor(pinnedNoTitle, 360, 1.0));
}
