/*
 * Paints each TV painter into an offscreen image and judges the pixels: two renders must be equal,
 * differ, or stay within a colour tolerance. Painters are small values holding their inputs and a
 * time, so a test builds one per frame and calls paint with a size. Some keep pictures between
 * frames, and static counters show whether a call made a new one. Those counters run for the whole
 * process, so the tests compare against a reading taken earlier and not against fixed totals. The
 * location map is also drawn with its kept picture switched off, which gives the reference for the
 * kept one.
 */
#include "features/tv/location_map_painter.h"
#include "features/tv/tv_art_painter.h"
#include "features/tv/tv_aurora_painter.h"
#include "features/tv/tv_location_card.h"
#include "features/tv/tv_random.h"
#include "features/tv/tv_ring_painter.h"
#include "features/tv/weather_glyph_painter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Runs the callback on a fresh image and returns the result. The painter is handed over with no
// render hints, transform or clip set, so smoothing in the result comes from the painter under
// test.
QImage render(const QSize &size, const std::function<void(QPainter &, const QSizeF &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory. Without this fill, two equal renders could differ
    // wherever the painter leaves a pixel untouched.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, QSizeF(size));
    return image;
}

// Pixels within tolerance of the colour (alpha ignored, opaque pixels only).
int pixelsNear(const QImage &image, QRgb color, int tolerance = 12)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // Stored channels are premultiplied, so they match the real colour only where the
            // pixel is almost opaque. A half-covered edge pixel has about half the channel value
            // and would be misjudged. The limit also leaves out translucent parts, such as a ring
            // track with alpha 20.
            if (qAlpha(c) > 250 && std::abs(qRed(c) - qRed(color)) <= tolerance &&
                std::abs(qGreen(c) - qGreen(color)) <= tolerance && std::abs(qBlue(c) - qBlue(color)) <= tolerance)
                ++n;
        }
    }
    return n;
}

// The time defaults to 0, so glyphs of different kinds are compared at the same moment unless a
// test passes its own time.
QImage glyph(WxKind kind, bool day, double t = 0)
{
    return render(QSize(120, 120), [&](QPainter &p, const QSizeF &s) { WeatherGlyphPainter{kind, day, t}.paint(p, s); });
}

} // namespace

TEST(TvRandom, SameSeedSameSequenceOnEveryPlatform)
{
    // SplitMix64's published first outputs for seed 0.
    TvRandom r(0);
    EXPECT_EQ(r.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(r.next(), 0x6E789E6AA1B965F4ull);
    TvRandom a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        // The draw is kept in x because each call advances the generator; a second a.real() for
        // the range checks would put a one step ahead of b.
        const double x = a.real();
        EXPECT_EQ(x, b.real());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
    TvRandom c(7);
    for (int i = 0; i < 200; ++i) {
        // The bound is exclusive: below(7) gives 0 to 6.
        const int k = c.below(7);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 7);
    }
    // FNV-1a of "abc", the same in every run.
    EXPECT_EQ(TvRandom::stableHash(QStringLiteral("abc")), 0x1A47E90B);
}

TEST(TvLocationCard, SeedFollowsThePlaceOrTheGamenet)
{
    GamenetPlace place;
    place.lat = 35.6892;
    place.lon = 51.3890;
    GamenetPlace near = place;
    near.lat = 35.68924; // the same thousandth of a degree
    near.lon = 51.38904;
    GamenetPlace other = place;
    other.lat = 35.6902;
    // Coordinates count in thousandths of a degree: 35.6892 gives 35689 and 51.3890 gives 51389,
    // so the seed is 35689 * 7919 + 51389 = 282672580. The point at 35.68924 still gives 35689,
    // while 35.6902 gives 35690 and so another city.
    EXPECT_EQ(TvLocationCard::seedOf(place, QString()), 35689LL * 7919 + 51389);
    // The second argument differs here as well, which shows that it has no influence once a place
    // is known.
    EXPECT_EQ(TvLocationCard::seedOf(place, QString()), TvLocationCard::seedOf(near, QStringLiteral("x")));
    EXPECT_NE(TvLocationCard::seedOf(place, QString()), TvLocationCard::seedOf(other, QString()));
    // Without a place the gamenet's id decides, so one gamenet keeps its city and two ids get
    // different ones.
    EXPECT_EQ(TvLocationCard::seedOf(std::nullopt, QStringLiteral("gn-7")),
              TvLocationCard::seedOf(std::nullopt, QStringLiteral("gn-7")));
    EXPECT_NE(TvLocationCard::seedOf(std::nullopt, QStringLiteral("gn-7")),
              TvLocationCard::seedOf(std::nullopt, QStringLiteral("gn-8")));

    place.city = QStringLiteral("تهران");
    place.address = QStringLiteral("خیابان ولیعصر");
    // City and address are joined by a middle dot. When the city is empty the dot goes too, and
    // with no place the line is empty.
    EXPECT_EQ(TvLocationCard::sublineOf(place), QStringLiteral("تهران · خیابان ولیعصر"));
    place.city.clear();
    EXPECT_EQ(TvLocationCard::sublineOf(place), QStringLiteral("خیابان ولیعصر"));
    EXPECT_EQ(TvLocationCard::sublineOf(std::nullopt), QString());
}

TEST(LocationMapPainter, SameSeedSameCityOnlyTheRouteAndPinMove)
{
    const QSize size(300, 200);
    const auto map = [&](std::int64_t seed, double t) {
        return render(size, [&](QPainter &p, const QSizeF &s) { LocationMapPainter{seed, t, QColor(0xA78BFA)}.paint(p, s); });
    };
    // Each call renders from scratch, so this equality also shows that nothing left from an
    // earlier paint changes the picture.
    EXPECT_EQ(map(5, 0), map(5, 0));
    EXPECT_NE(map(5, 0), map(6, 0));
    const QImage a = map(5, 0);
    const QImage b = map(5, 0.37);
    EXPECT_NE(a, b);
    // The top-left corner lies away from the route, the rings and the pin.
    const QRect still(0, 0, 60, 40);
    EXPECT_EQ(a.copy(still), b.copy(still));
}

// The still city comes from kept pixels: at whole and part-pixel offsets it
// lands where painting it straight puts it (the part-covered pixels along the
// edge within a few levels), and a picture is made once per pixel phase.
TEST(LocationMapPainter, KeptCityMatchesTheCityPaintedStraight)
{
    const QSize size(320, 220);
    // The size is fractional on purpose: even at a whole offset the right and bottom edges cover
    // only part of a pixel, which is where kept and straight painting may differ slightly.
    const QSizeF box(281.5, 174.25);
    const auto frame = [&](QPointF at, double t, bool keep) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // An opaque ground keeps every blended pixel opaque, so the channels can be compared
        // directly without undoing premultiplication.
        image.fill(QColor(0xFF101018));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(at, box), 22, 22);
        // The clip is set before the translation because its path already contains the offset.
        // After translate(at) the same path would be shifted twice.
        p.setClipPath(clip);
        p.translate(at);
        LocationMapPainter map{7, t, QColor(0xA78BFA)};
        map.keepCity = keep;
        map.paint(p, box);
        return image;
    };
    // The largest channel difference inside and on the edge of the box.
    const auto diff = [&](const QImage &a, const QImage &b, QPointF at) {
        // Shrinking the box by a pixel on each side separates fully covered pixels from the rim.
        // Whatever is not inside counts as edge, including the ground outside the box, where both
        // frames are equal and add 0.
        const QRect inner = QRectF(at, box).adjusted(1, 1, -1, -1).toRect();
        std::pair<int, int> most{0, 0};
        for (int y = 0; y < a.height(); ++y) {
            const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                const int d = std::max({std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                                        std::abs(qBlue(la[x]) - qBlue(lb[x]))});
                int &slot = inner.contains(x, y) ? most.first : most.second;
                slot = std::max(slot, d);
            }
        }
        return most;
    };
    const struct
    {
        QPointF at;
        bool newPicture;
    } cases[] = {{QPointF(0, 0), true}, {QPointF(12, 9), false}, {QPointF(16.2, 14.6), true}, {QPointF(3.75, 0.5), true}};
    // The order of the cases matters. (0, 0) and (12, 9) share the pixel phase 0, so the second
    // finds the picture the first one made. (16.2, 14.6) has phase 0.2 and 0.6, and (3.75, 0.5)
    // has 0.75 and 0.5, so each needs its own.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        const int made = LocationMapPainter::cityPictures();
        // Two times per offset show that the kept picture does not depend on t: the count after
        // both may rise by one at most. The frames painted straight must not add to it either.
        for (double t : {0.4, 1.9}) {
            const auto [inner, edge] = diff(frame(c.at, t, true), frame(c.at, t, false), c.at);
            EXPECT_LE(inner, 4);
            EXPECT_LE(edge, 16);
        }
        EXPECT_EQ(LocationMapPainter::cityPictures(), made + (c.newPicture ? 1 : 0));
    }
}

namespace {

// A widget that paints the location map at a part-pixel inset.
class MapChild : public QWidget
{
public:
    // Read at each paint, so the test can switch methods between two grabs of the same widget.
    bool keep = true;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        // With the child at (37, 21) the map's origin lands at (40.4, 23.6) in the window. A kept
        // picture placed by the painter's own transform alone would miss the child's 37 and 21.
        p.translate(3.4, 2.6);
        // Clipped to its box, as the card does.
        const QSizeF box(width() - 7, height() - 5);
        p.setClipRect(QRectF(QPointF(), box));
        LocationMapPainter map{11, 0.8, QColor(0xA78BFA)};
        map.keepCity = keep;
        map.paint(p, box);
    }
};

} // namespace

// A child widget painted into its window's pixels (an offset below the
// painter's own transform) gets the kept city where the straight one lies.
TEST(LocationMapPainter, KeptCityInAChildWidgetLandsInPlace)
{
    QWidget parent;
    parent.resize(360, 260);
    parent.setAutoFillBackground(true);
    // The parent owns the child and deletes it when it leaves scope.
    auto *child = new MapChild(&parent);
    child->setGeometry(37, 21, 280, 190);
    const QImage kept = parent.grab().toImage();
    // No update() is needed, since grab() renders the widget and its children anew.
    child->keep = false;
    const QImage straight = parent.grab().toImage();
    int most = 0;
    for (int y = 0; y < kept.height(); ++y) {
        for (int x = 0; x < kept.width(); ++x) {
            const QRgb a = kept.pixel(x, y);
            const QRgb b = straight.pixel(x, y);
            most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b))});
        }
    }
    // Edge and inner pixels are not separated here, so the looser edge limit holds for the whole
    // window.
    EXPECT_LE(most, 16);
}

TEST(TvArtPainter, ArtIsClampedToTheSixDesigns)
{
    const auto art = [](int n) {
        return render(QSize(320, 200), [&](QPainter &p, const QSizeF &s) { TvArtPainter{n, 1.25}.paint(p, s); });
    };
    EXPECT_EQ(art(9), art(5));
    EXPECT_EQ(art(-1), art(0));
    // Only neighbouring designs are compared, which is enough to notice a number that falls back
    // to the design before it.
    for (int n = 0; n < 5; ++n)
        EXPECT_NE(art(n), art(n + 1)) << n;
    // The gradient runs from the top right to the bottom left.
    const QImage zero = art(0);
    // In a 320 x 200 image (319, 0) is the top right pixel and (0, 199) the bottom left. One
    // channel is checked at each end, with some room because a pixel need not hit the gradient's
    // end colour exactly.
    EXPECT_LT(std::abs(qGreen(zero.pixel(319, 0)) - 0x76), 12);
    EXPECT_LT(std::abs(qBlue(zero.pixel(0, 199)) - 0x81), 12);
}

TEST(TvRingPainter, TrackOnlyUpToASmallSweepFullCircleAboveOne)
{
    const QColor green(0x22C55E);
    const QColor track(255, 255, 255, 20);
    const auto ring = [&](double value) {
        return render(QSize(80, 80), [&](QPainter &p, const QSizeF &s) { TvRingPainter{value, green, track, 0}.paint(p, s); });
    };
    const QImage empty = ring(0);
    // A value of 0.003 would be an arc of about 1 degree (0.003 * 360 = 1.08). It is left out, so
    // the image equals the empty ring exactly.
    EXPECT_EQ(ring(0.003), empty);
    EXPECT_EQ(pixelsNear(empty, green.rgb()), 0);
    EXPECT_GT(pixelsNear(ring(0.5), green.rgb()), 50);
    EXPECT_EQ(ring(1.4), ring(1.0));
    // Quarter: the arc runs clockwise from the top, so the right half is lit
    // and the left is not.
    const QImage quarter = ring(0.25);
    // The first cut covers x 48 to 79 in the upper half, the second x 0 to 31 over the full
    // height. The strip from 32 to 47 around the arc's start at the top belongs to neither.
    EXPECT_GT(pixelsNear(quarter.copy(48, 0, 32, 40), green.rgb()), 10);
    EXPECT_EQ(pixelsNear(quarter.copy(0, 0, 32, 80), green.rgb()), 0);
}

TEST(TvRingPainter, KeepsItsPictureAcrossFrames)
{
    const int before = TvRingPainter::picturesMade();
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // Time runs from 0 to 29/15, about 1.93, while value, colours and size stay fixed. The first
    // frame makes the one picture and the other 29 must reuse it, so time must not be part of what
    // identifies it.
    for (int frame = 0; frame < 30; ++frame) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        TvRingPainter{0.61, QColor(0xF43F5E), QColor(255, 255, 255, 20), frame / 15.0}.paint(p, QSizeF(64, 64));
    }
    EXPECT_EQ(TvRingPainter::picturesMade(), before + 1);
}

TEST(TvAuroraPainter, GlowsAreMadeAgainOnlyPerStep)
{
    const QSize size(640, 360);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const auto paintAt = [&](double t) {
        QPainter p(&image);
        TvAuroraPainter{t, QColor(0x8B5CF6), QColor(0x07040F)}.paint(p, QSizeF(size));
    };
    paintAt(100.0);
    // Read after the first paint, because whether that one makes a picture depends on what ran
    // before.
    const int made = TvAuroraPainter::glowPictures();
    paintAt(100.2);
    paintAt(100.45);
    EXPECT_EQ(TvAuroraPainter::glowPictures(), made);
    // Glows step every half second: 100.0, 100.2 and 100.45 all fall in step 200 (t / 0.5 rounded
    // down), and 100.5 opens step 201.
    paintAt(100.5);
    EXPECT_EQ(TvAuroraPainter::glowPictures(), made + 1);
    // The vignette darkens the corners against the centre.
    const QColor centre = image.pixelColor(320, 180);
    const QColor corner = image.pixelColor(2, 2);
    EXPECT_LT(corner.lightness(), centre.lightness());
    // This image is never filled before painting, so an opaque pixel here means the painter covers
    // the ground itself.
    EXPECT_EQ(image.pixelColor(100, 100).alpha(), 255);
}

TEST(TvAuroraPainter, BetweenStepsOnlyTheStarsChange)
{
    const QSizeF size(640, 360);
    const QColor accent(0x8B5CF6), ground(0x07040F);
    const TvAuroraPainter a{200.1, accent, ground};
    const TvAuroraPainter b{200.3, accent, ground};
    // The later painter is asked what changed since the earlier one. Both times lie between 200.0
    // and 200.5, so the glows are the same.
    const QRegion stars = b.changedRegion(a, size);
    int area = 0;
    // The rectangles of a QRegion do not overlap, so their areas can simply be added. The limit
    // below is 2254 pixels, under 1 % of the 230400 in the picture.
    for (const QRect &r : stars)
        area += r.width() * r.height();
    EXPECT_GT(area, 0);
    EXPECT_LE(area, 46 * 49); // no star box is bigger than 7 x 7
    // Painting b over a picture of a within that region gives b exactly.
    QImage full(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    QImage step(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    {
        // The braces end each painter before the next one opens, since an image can have only one
        // active painter at a time.
        QPainter p(&full);
        b.paint(p, size);
    }
    {
        QPainter p(&step);
        a.paint(p, size);
    }
    {
        QPainter p(&step);
        // The clip must be exactly the reported region: a changed pixel outside it would keep a's
        // value and break the exact comparison below.
        p.setClipRegion(stars);
        b.paint(p, size);
    }
    EXPECT_EQ(step, full);
    // A glow step, a new accent or background: everything.
    const QRegion all(QRect(QPoint(0, 0), size.toSize()));
    EXPECT_EQ(TvAuroraPainter({200.6, accent, ground}).changedRegion(a, size), all);
    // 200.3 is in the same glow step as a, so the new accent alone forces the full repaint.
    EXPECT_EQ(TvAuroraPainter({200.3, QColor(0x22D3EE), ground}).changedRegion(a, size), all);
}

TEST(WeatherGlyphPainter, SunByDayMoonByNight)
{
    const QRgb sun = 0xFFFACC15;
    const QRgb moon = 0xFFE0E7FF;
    const QRgb cloudLight = 0xFFE2E8F0;
    struct Case
    {
        const char *name;
        WxKind kind;
        bool day;
        bool hasSun;
        bool hasMoon;
        // Stands for the light cloud colour only: rain is listed as false because that colour is
        // not expected there.
        bool hasCloud;
    };
    const Case cases[] = {
        {"clear day", WxKind::clear, true, true, false, false},
        {"clear night", WxKind::clear, false, false, true, false},
        {"partly night", WxKind::partly, false, false, true, true},
        {"partly day", WxKind::partly, true, true, false, true},
        {"rain", WxKind::rain, true, false, false, false},
        {"snow", WxKind::snow, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = glyph(c.kind, c.day);
        // Minimum counts keep a few stray blended pixels from passing as a shape. The narrow
        // tolerances matter because moon and light cloud differ by only 2 in red and 1 in green.
        // Blue decides: 0xFF within 6 and 0xF0 within 4 do not overlap, while the default of 12
        // would let them.
        EXPECT_EQ(pixelsNear(image, sun, 6) > 20, c.hasSun);
        EXPECT_EQ(pixelsNear(image, moon, 6) > 20, c.hasMoon);
        EXPECT_EQ(pixelsNear(image, cloudLight, 4) > 200, c.hasCloud);
    }
    // The night's moon sits behind the cloud: less of it shows than alone.
    EXPECT_LT(pixelsNear(glyph(WxKind::partly, false), moon, 6), pixelsNear(glyph(WxKind::clear, false), moon, 6));
    // Thunder's bolt blinks with time.
    EXPECT_NE(glyph(WxKind::thunder, true, 0.1), glyph(WxKind::thunder, true, 0.8));
}
