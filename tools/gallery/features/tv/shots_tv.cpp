// The TV wall's pieces: the TV dialog (both themes, with notices), the drawn
// art (weather glyphs, location map, the six slide backgrounds, rings, the
// background), the cards, the news deck and the notice board (dark only, as
// the board always is).
#include "tools/gallery/demo_hall.h"
#include "tools/gallery/gallery.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "core/tv_notice.h"
#include "features/common/app_dialog.h"
#include "features/tv/location_map_painter.h"
#include "features/tv/tv_art_painter.h"
#include "features/tv/tv_aurora_painter.h"
#include "features/tv/tv_dialog.h"
#include "features/tv/tv_live_badge.h"
#include "features/tv/tv_location_card.h"
#include "features/tv/tv_news_deck.h"
#include "features/tv/tv_notice_board.h"
#include "features/tv/tv_panel.h"
#include "features/tv/tv_ring_painter.h"
#include "features/tv/tv_time.h"
#include "features/tv/tv_weather_card.h"
#include "features/tv/weather_glyph_painter.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace {

using gallery::DemoHall;

// A widget that paints with a function.
class Canvas : public QWidget
{
public:
    // The paint function is moved in and kept for the widget's life, because it runs again at each
    // repaint. Whatever it captures must therefore outlive the canvas; the painters used here
    // build what they need inside the call.
    Canvas(std::function<void(QPainter &, const QSize &)> paint, QWidget *parent)
        : QWidget(parent), m_paint(std::move(paint))
    {
    }

protected:
    // The painter starts fresh at each repaint with antialiasing on, and the function gets the
    // widget's current size. The function is called without a check, so an empty one would throw
    // std::bad_function_call here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, size());
    }

private:
    std::function<void(QPainter &, const QSize &)> m_paint;
};

// The canvas takes the host's rectangle once, with no layout, so it does not follow a later
// resize. This works because the host already has the shot's size when build runs. Siblings
// created later stack above it, which is why cards and deckAndBoard call this first.
Canvas *fill(QWidget *host, std::function<void(QPainter &, const QSize &)> paint)
{
    auto *c = new Canvas(std::move(paint), host);
    c->setGeometry(host->rect());
    return c;
}

// The times are milliseconds counted from the demo instant, so the pictures do not depend on the
// day they are made. With 86400000 for a day, the first lies three days ahead and the third one
// day ahead, while the fourth is one hour (3600000) in the past. The second and fifth have none.
// The second also lacks a title and the fifth a text, so both partial forms get drawn.
std::vector<TvNotice> demoNotices()
{
    const qint64 now = DemoHall::now().toMSecsSinceEpoch();
    return {
        TvNotice{QStringLiteral("1"), QStringLiteral("امشب شارژ دوبل!"), QStringLiteral("از ساعت ۸ تا ۱۲ شب هر شارژ دو برابر حساب میشود."), 1, true, now + 3 * 86400000LL},
        TvNotice{QStringLiteral("2"), QString(), QStringLiteral("ساعت کاری: هر روز ۱۰ صبح تا ۲ شب"), 0, false, std::nullopt},
        TvNotice{QStringLiteral("3"), QStringLiteral("مسابقهٔ فیفا جمعه"), QStringLiteral("ثبتنام در صندوق؛ جایزه ۵ ساعت بازی رایگان برای نفر اول"), 2, false, now + 86400000LL},
        TvNotice{QStringLiteral("4"), QStringLiteral("تخفیف دانشجویی"), QStringLiteral("با کارت دانشجویی ۱۰٪ تخفیف"), 3, false, now - 3600000LL},
        TvNotice{QStringLiteral("5"), QStringLiteral("PS5 تازه رسید"), QString(), 4, false, std::nullopt},
    };
}

// One slide of each of three kinds; the ad has an empty second string, so the deck is also given a
// slide without body text.
std::vector<TvSlide> demoSlides()
{
    return {
        TvSlide{TvSlideKind::news, QStringLiteral("نسخهٔ تازهٔ بازی محبوب سال با حالت چندنفرهٔ آنلاین منتشر شد"),
                QStringLiteral("سازندگان میگویند نقشههای تازه و سلاحهای جدید در راه است و سرورها از امشب باز میشوند."),
                std::nullopt, 2, QStringLiteral("خبر")},
        TvSlide{TvSlideKind::ad, QStringLiteral("تاورین"), QString(), std::nullopt, 0, QStringLiteral("تاورین")},
        TvSlide{TvSlideKind::review, QStringLiteral("نقد بازی"), QStringLiteral("یک ماجرای کوتاه"), std::nullopt, 3,
                QStringLiteral("نقد")},
    };
}

// Used as build for both dialog shots: it fills the store before the dialog opens. The act
// functions find this hall again through DemoHall::of(h), so it has to be made under the same host
// first.
void dialogHall(QWidget *h)
{
    auto *hall = new DemoHall(DemoHall::Fill::hall, h);
    hall->store().saveTvNotices(demoNotices());
    hall->store().setMeta(QStringLiteral("tv.message"), QStringLiteral("ساعت کاری ۱۰ صبح تا ۲ شب"));
    hall->store().setMeta(QStringLiteral("npc.lines"), QStringLiteral("امشب شارژ دوبل داریم!\nبرد با ماست"));
}

// The result of DemoHall::of is dereferenced unchecked, so a shot may use this as act only
// together with dialogHall as build.
void openDialog(QWidget *h)
{
    showTvDialog(h, DemoHall::of(h)->floor(),
                 TvInfo{QStringLiteral("demo"), QStringLiteral("گیمنت ستاره"), std::nullopt, nullptr});
}

// The dialog scrolled to its end: the notices, the editor and the buttons.
void openDialogAtEnd(QWidget *h)
{
    // showTvDialog can give back null, and then there is nothing to scroll.
    AppDialog *dialog = showTvDialog(h, DemoHall::of(h)->floor(),
                                     TvInfo{QStringLiteral("demo"), QStringLiteral("گیمنت ستاره"), std::nullopt, nullptr});
    if (!dialog)
        return;
    // A scroll area knows its range only once its content is laid out, so the maximum is read when
    // the timer fires and not now. The shot settles for 700 ms, which leaves about 400 ms after
    // the scroll. With the dialog as context the timer is dropped if the dialog goes first.
    QTimer::singleShot(300, dialog, [dialog] {
        QScrollBar *bar = dialog->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

// Lays everything out at fixed coordinates for the 1270 x 800 canvas of its shot; a smaller size
// would cut pieces off. Each piece is drawn between save and restore, because its translation
// would otherwise add to that of the next one.
void paintArt(QPainter &p, const QSize &size)
{
    p.fillRect(QRect(QPoint(0, 0), size), QColor(0x07040F));
    // Row 1: the weather glyphs by day, then clear and partly at night.
    const WxKind kinds[] = {WxKind::clear,   WxKind::partly, WxKind::cloudy, WxKind::fog,     WxKind::drizzle,
                            WxKind::rain,    WxKind::heavyRain, WxKind::snow, WxKind::thunder};
    // x runs on through both loops, so day and night glyphs share one row: the nine day glyphs
    // start at 10 to 842, the night ones at 946 and 1050. Each is 100 wide with a gap of 4, and
    // the last ends at 1150.
    int x = 10;
    for (const WxKind k : kinds) {
        p.save();
        p.translate(x, 10);
        WeatherGlyphPainter{k, true, 0.7}.paint(p, QSizeF(100, 100));
        p.restore();
        x += 104;
    }
    for (const WxKind k : {WxKind::clear, WxKind::partly}) {
        p.save();
        p.translate(x, 10);
        WeatherGlyphPainter{k, false, 0.7}.paint(p, QSizeF(100, 100));
        p.restore();
        x += 104;
    }
    // Row 2: the location map and the rings.
    p.save();
    p.translate(10, 130);
    LocationMapPainter{35689LL * 7919 + 51389, 0.8, QColor(0x8B5CF6)}.paint(p, QSizeF(360, 220));
    p.restore();
    // Both ends of the range, 0 and 1.0, are included next to two values in between.
    const double values[] = {0, 0.25, 0.62, 1.0};
    const QColor colors[] = {QColor(0x94A3B8), QColor(0x22C55E), QColor(0xF43F5E), QColor(0x8B5CF6)};
    for (int i = 0; i < 4; ++i) {
        p.save();
        // The map ends at x 370, so the rings start at 400. A step of 130 for a width of 110 puts
        // them at 400, 530, 660 and 790 with gaps of 20.
        p.translate(400 + i * 130, 160);
        TvRingPainter{values[i], colors[i], QColor(255, 255, 255, 20), 1.2}.paint(p, QSizeF(110, 110));
        p.restore();
    }
    // Row 3: the six slide backgrounds.
    for (int n = 0; n < 6; ++n) {
        p.save();
        // Tiles 200 wide at a step of 210: the sixth starts at 1060 and ends at 1260, just inside
        // the 1270 px canvas.
        p.translate(10 + n * 210, 370);
        // Set after the translation, so the rectangle is in the tile's own coordinates. It keeps
        // anything drawn beyond the tile out of the 10 px gap and the next tile.
        p.setClipRect(QRect(0, 0, 200, 130));
        TvArtPainter{n, 1.3}.paint(p, QSizeF(200, 130));
        p.restore();
    }
    // Row 4: the background.
    p.save();
    p.translate(10, 520);
    // The row starts at y 520, so this clip ends at 790, within the 800 px height.
    p.setClipRect(QRect(0, 0, 640, 270));
    TvAuroraPainter{30, QColor(0x8B5CF6), QColor(0x04020A)}.paint(p, QSizeF(640, 270));
    p.restore();
}

// Places the cards by hand over a painted background. The canvas comes first so that the cards
// stack above it, and the time object comes next because each card and the badge is constructed
// with it.
void cards(QWidget *h)
{
    fill(h, [](QPainter &p, const QSize &size) {
        TvAuroraPainter{12, QColor(0x8B5CF6), QColor(0x04020A)}.paint(p, QSizeF(size));
    });
    auto *time = new TvTime(h);
    // Published once, before the cards exist, so that they are built with a time already set.
    time->publish(0.9);
    GamenetPlace place;
    place.city = QStringLiteral("تهران");
    place.address = QStringLiteral("خیابان ولیعصر، بالاتر از پارک ملت، پلاک ۱۲");
    place.lat = 35.7745;
    place.lon = 51.4106;
    auto *location = new TvLocationCard(place, QStringLiteral("گیمنت ستاره (شعبهٔ مرکزی)"), QStringLiteral("demo"),
                                        time, 1.0, h);
    location->setGeometry(20, 20, 360, 240);
    WeatherInfo wx;
    wx.temp = 18.4;
    wx.feelsLike = 16.6;
    wx.humidity = 40;
    wx.wind = 12.3;
    wx.code = 2;
    wx.isDay = true;
    wx.city = QStringLiteral("تهران");
    auto *day = new TvWeatherCard(wx, time, 1.0, DemoHall::now(), h);
    // No layout manages the host, so the card's height has to be asked for at the chosen width.
    // The card spans x 400 to 780 of the 800 px shot.
    day->setGeometry(400, 20, 380, day->heightForWidth(380));
    // The same record is edited for the second card, so temp 18.4 and the city carry over.
    // Resetting feelsLike and humidity shows the card with those readings absent.
    wx.code = 61;
    wx.isDay = false;
    wx.feelsLike.reset();
    wx.humidity.reset();
    wx.wind = 0.6;
    auto *night = new TvWeatherCard(wx, time, 1.0, DemoHall::now(), h);
    // The day card starts at y 20, so 40 plus its height leaves a gap of 20 below it. The day card
    // must have its geometry by now, or height() would not be the final one.
    night->setGeometry(400, 40 + day->height(), 380, night->heightForWidth(380));
    auto *badge = new TvLiveBadge(time, 1.4, h);
    badge->setGeometry(QRect(QPoint(20, 290), badge->sizeHint()));
}

// The panels are painted on the canvas while the deck and boards are separate widgets above it, so
// the two sets of coordinates must be changed together.
void deckAndBoard(QWidget *h)
{
    fill(h, [](QPainter &p, const QSize &size) {
        TvAuroraPainter{40, QColor(0x8B5CF6), QColor(0x04020A)}.paint(p, QSizeF(size));
        // The palette is taken by theme and not from the host's scope, which matches the shot's
        // onlyTheme.
        const PalettePtr pal = LauncherPalette::forTheme(ThemeId::braxDark);
        tvPanel(p, QRectF(20, 20, 460, 300), *pal, 1.0);
        TvPanelLook amber;
        amber.glow = QColor(0xFBBF24);
        amber.radius = 22;
        tvPanel(p, QRectF(520, 20, 460, 560), *pal, 1.0, amber);
    });
    auto *time = new TvTime(h);
    time->publish(2.0);
    auto *deck = new TvNewsDeck(demoSlides(), time, 1.0, 9000, h);
    deck->setGeometry(20, 20, 460, 300);
    auto *board = new TvNoticeBoard(demoNotices(), 1.0, 10000, h);
    // The amber panel covers x 520 to 980. Starting at 532 with a width of 436, the board ends at
    // 968, an inset of 12 on either side.
    board->setGeometry(532, 32, 436, board->heightForWidth(436));
    // A board with just the second notice, the one without a title, placed below the deck, which
    // ends at y 320.
    auto *one = new TvNoticeBoard({demoNotices()[1]}, 1.0, 10000, h);
    one->setGeometry(20, 360, 460, one->heightForWidth(460));
}

// Constructing this object during static initialisation registers the shots before main looks at
// the registry. The designated initialisers have to keep the order of Shot's fields. The two
// dialog shots render in both themes and the other three in one, which makes seven pictures; the
// dialogs are marked alone because they open over the host.
gallery::Register shots{
    {.name = QStringLiteral("tv-dialog"), .size = QSize(1280, 800), .build = dialogHall, .act = openDialog,
     .settleMs = 500, .alone = true},
    {.name = QStringLiteral("tv-dialog-end"), .size = QSize(1280, 800), .build = dialogHall, .act = openDialogAtEnd,
     .settleMs = 700, .alone = true},
    {.name = QStringLiteral("tv-art"), .size = QSize(1270, 800),
     .build = [](QWidget *h) { fill(h, paintArt); }, .onlyTheme = ThemeId::braxDark},
    {.name = QStringLiteral("tv-cards"), .size = QSize(800, 520), .build = cards, .onlyTheme = ThemeId::braxDark},
    {.name = QStringLiteral("tv-deck-board"), .size = QSize(1000, 600), .build = deckAndBoard, .settleMs = 200,
     .onlyTheme = ThemeId::braxDark},
};

} // namespace
