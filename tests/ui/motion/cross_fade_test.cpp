#include "ui/motion/cross_fade.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Solid : public QWidget
{
public:
    explicit Solid(QColor color) : m_color(color) {}
    int clicks = 0;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }
    void mouseReleaseEvent(QMouseEvent *) override { ++clicks; }

private:
    QColor m_color;
};

QColor centreOf(QWidget &w)
{
    return w.grab().toImage().pixelColor(w.width() / 2, w.height() / 2);
}

} // namespace

// The old screen is gone at once (the code that asked may still run: it is
// deleted later), its picture fades out over the new one, which takes input
// from the first frame.
TEST(CrossFade, FadesThePictureOfTheOldChildOverTheLiveNewOne)
{
    CrossFade fade;
    fade.resize(200, 100);
    fade.show();
    QPointer<Solid> red = new Solid(Qt::red);
    fade.setCurrent(red, 300, Curve::easeOutCubic());
    EXPECT_FALSE(fade.isFading());
    EXPECT_EQ(red->geometry(), fade.rect());

    auto *blue = new Solid(Qt::blue);
    fade.setCurrent(blue, 300, Curve::easeOutCubic());
    ASSERT_TRUE(red);
    EXPECT_TRUE(red->isHidden());
    EXPECT_TRUE(fade.isFading());
    EXPECT_EQ(fade.current(), blue);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(red);

    // Mid-fade the picture is a mix of both.
    fade.animation()->setCurrentTime(150);
    const QColor mid = centreOf(fade);
    EXPECT_GT(mid.red(), 20);
    EXPECT_GT(mid.blue(), 20);
    EXPECT_LT(fade.oldOpacity(), 1.0);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fade));
    QTest::mouseClick(fade.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    EXPECT_EQ(blue->clicks, 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !fade.isFading(); }, 2000));
    EXPECT_EQ(centreOf(fade), QColor(Qt::blue));
    fade.resize(300, 120);
    EXPECT_EQ(blue->geometry(), fade.rect());
}
