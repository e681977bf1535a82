// Kept images: pixels of a display list made for one device scale and
// sub-pixel phase, drawn again as one copy.
#include "features/iso/paint/iso_kept_image.h"
#include "features/iso/paint/iso_recorder.h"

#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A soft and a hard shape: a gradient disc and an anti-aliased slanted quad.
IsoDisplayList sample()
{
    // The shapes lie around (0, 0), so the tests place and scale them through the painter's
    // transform alone. The slanted edges and the thin line make a sub-pixel shift visible.
    IsoRecorder rec;
    {
        QPainter q(&rec);
        q.setRenderHint(QPainter::Antialiasing, true);
        q.setPen(Qt::NoPen);
        QLinearGradient g(QPointF(-20, -10), QPointF(20, 10));
        g.setColorAt(0, QColor(255, 80, 40, 230));
        g.setColorAt(1, QColor(40, 80, 255, 120));
        q.setBrush(g);
        q.drawEllipse(QPointF(0, 0), 20, 12);
        const QPointF quad[4] = {QPointF(-6, -18), QPointF(16, -9), QPointF(9, 15), QPointF(-13, 6)};
        q.setBrush(QColor(250, 250, 250, 200));
        q.drawPolygon(quad, 4);
        q.setPen(QPen(QColor(20, 200, 120), 1.4));
        q.drawLine(QPointF(-18, 14), QPointF(18, -14));
    }
    return rec.take();
}

QImage canvas()
{
    QImage img(120, 90, QImage::Format_ARGB32_Premultiplied);
    // An opaque ground lets translucent pixels show as colour differences, which is why maxDiff
    // can leave alpha out.
    img.fill(QColor(12, 14, 20));
    return img;
}

// Largest difference of one channel over the image.
int maxDiff(const QImage &a, const QImage &b)
{
    // Takes the single worst channel rather than a sum or a count, so one badly wrong pixel is
    // enough to fail. Both images must have the same size.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                              std::abs(qBlue(pa) - qBlue(pb))});
        }
    }
    return worst;
}

} // namespace

TEST(IsoKeptImage, PixelsMatchTheVectorsAtEveryScaleAndPhase)
{
    const IsoDisplayList list = sample();
    struct Case
    {
        double scale;
        QPointF at;
    };
    // 60.5 and 45.25 fall exactly on eighths of a pixel. 61.3 lies between 61.25 and 61.375, so
    // there the kept pixels can only come close to the vectors.
    const Case cases[] = {{1.0, {60, 45}}, {1.0, {60.5, 45.25}}, {0.37, {61.3, 44.8}}, {2.2, {59.75, 44.125}}};
    for (const Case &c : cases) {
        QImage vectors = canvas(), kept = canvas();
        {
            QPainter p(&vectors);
            p.translate(c.at);
            p.scale(c.scale, c.scale);
            list.replay(p);
        }
        // A new image for each case, so the render count of 1 below belongs to this scale and
        // phase alone.
        IsoKeptImage image;
        {
            QPainter p(&kept);
            p.translate(c.at);
            p.scale(c.scale, c.scale);
            image.drawList(p, list);
        }
        EXPECT_EQ(image.renders(), 1);
        // Phases are kept to an eighth of a pixel: edges may differ a little.
        EXPECT_LE(maxDiff(vectors, kept), 40) << "scale " << c.scale << " at " << c.at.x() << "," << c.at.y();
    }
}

TEST(IsoKeptImage, PixelsAreMadeAgainOnlyForAnotherScaleOrPhase)
{
    const IsoDisplayList list = sample();
    struct Case
    {
        const char *what;
        QTransform moved;
        // Makes the image ignore the sub-pixel part of the position, so a move by half a pixel can
        // reuse its pixels.
        bool snap;
        bool fits;
    };
    const Case cases[] = {
        {"same place", QTransform(), false, true},
        {"whole pixels away", QTransform::fromTranslate(7, -3), false, true},
        {"half a pixel away", QTransform::fromTranslate(0.5, 0), false, false},
        {"half a pixel away, snapped", QTransform::fromTranslate(0.5, 0.5), true, true},
        {"zoomed", QTransform::fromScale(1.25, 1.25), false, false},
        {"turned", QTransform().rotate(30), false, false},
    };
    for (const Case &c : cases) {
        QImage img = canvas();
        QPainter p(&img);
        // The first drawing has phase (0.25, 0). A move by (7, -3) keeps that phase, while one by
        // (0.5, 0) turns it into (0.75, 0).
        p.translate(40.25, 30);
        IsoKeptImage image(c.snap);
        image.drawList(p, list);
        p.setTransform(c.moved, true);
        // Asked before the second drawing, because that drawing may make new pixels and so change
        // the answer.
        EXPECT_EQ(image.fits(p), c.fits) << c.what;
        image.drawList(p, list);
        // The turned case does not fit, yet the count stays at 1: under a rotation the list is
        // drawn without making kept pixels. The other cases that do not fit render a second time.
        EXPECT_EQ(image.renders(), c.fits || c.what == std::string("turned") ? 1 : 2) << c.what;
    }
}

TEST(IsoKeptImage, ManyAreRasterisedTogetherAsEachAlone)
{
    const IsoDisplayList list = sample();
    QImage img = canvas();
    QPainter p(&img);
    // Both vectors get their full size here. The jobs hold plain pointers into one of them, so it
    // must not grow afterwards.
    std::vector<IsoKeptImage> together(12), alone(12);
    std::vector<std::pair<IsoKeptImage *, const IsoDisplayList *>> jobs;
    for (std::size_t i = 0; i < together.size(); ++i) {
        p.resetTransform();
        // Each image gets its own phase and scale: number 3 sits at 10.375 with scale 0.8. A
        // mix-up between jobs would therefore show in the picture.
        p.translate(10 + i * 0.125, 10);
        p.scale(0.5 + i * 0.1, 0.5 + i * 0.1);
        // prepare() only settles what has to be made for this painter and answers true while
        // pixels are still missing. Making them is left to rasteriseAll() or rasterise().
        ASSERT_TRUE(together[i].prepare(list, p));
        ASSERT_TRUE(alone[i].prepare(list, p));
        jobs.emplace_back(&together[i], &list);
    }
    IsoKeptImage::rasteriseAll(jobs);
    for (std::size_t i = 0; i < together.size(); ++i) {
        alone[i].rasterise(list);
        ASSERT_TRUE(together[i].ready());
        EXPECT_EQ(together[i].renders(), 1);
        QImage a = canvas(), b = canvas();
        {
            QPainter pa(&a), pb(&b);
            pa.translate(10 + i * 0.125, 10);
            pa.scale(0.5 + i * 0.1, 0.5 + i * 0.1);
            // Copies the whole transform so that both images are drawn at the identical place,
            // which the exact comparison below depends on.
            pb.setTransform(pa.worldTransform());
            together[i].draw(pa);
            alone[i].draw(pb);
        }
        // No tolerance here: making the pixels together must not change a single one.
        EXPECT_EQ(a, b) << i;
    }
}
