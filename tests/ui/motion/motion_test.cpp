/*
 * Plays the reveal, shake and pulse motions on small widgets and checks the offset and opacity
 * they give. Each motion works through a MotionEffect set as the widget's graphics effect. Most
 * tests move the animation's clock by hand with setCurrentTime(), so the values do not hang on
 * real time. The later cases cover deletion in mid-run, a glass panel whose shadow must follow it,
 * and effects nested inside one another.
 */
#include "ui/motion/motion_effect.h"
#include "ui/motion/pulse.h"
#include "ui/motion/reveal.h"
#include "ui/motion/shake.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class Block : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(255, 0, 0)); }
};

class White : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::white); }
};

// Null when the widget has no effect or one of another type, so a motion must be attached before
// the result is used.
MotionEffect *effectOf(QWidget *w)
{
    return qobject_cast<MotionEffect *>(w->graphicsEffect());
}

// A red block on a white host, so a pixel's colour tells how much of the block covers it. The host
// ends 70 below the block, which leaves room for the drop of 24. It is not shown here, because the
// tests first look at the state before the first show. The host owns the block.
struct Scene
{
    White host;
    Block *block;
    Scene()
    {
        host.resize(200, 220);
        block = new Block(&host);
        block->setGeometry(50, 50, 100, 100);
    }
};

} // namespace

TEST(Reveal, HiddenAndLowUntilShownThenRisesIntoPlace)
{
    Scene s;
    auto *reveal = new Reveal(s.block);
    EXPECT_DOUBLE_EQ(effectOf(s.block)->opacity(), 0.0);
    EXPECT_EQ(effectOf(s.block)->offset(), QPointF(0, 24));
    EXPECT_EQ(reveal->animation()->state(), QAbstractAnimation::Stopped);

    s.host.show();
    EXPECT_EQ(reveal->animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(reveal->animation()->duration(), 650);

    reveal->animation()->setCurrentTime(325);
    // 325 of 650 is half the time, where the curve is already at about 0.875: the block is mostly
    // opaque and only about 3 below its place.
    const double a = Curve::easeOutCubic().transform(0.5);
    EXPECT_NEAR(effectOf(s.block)->opacity(), a, 1e-6);
    EXPECT_NEAR(effectOf(s.block)->offset().y(), 24 * (1 - a), 1e-6);
    EXPECT_DOUBLE_EQ(effectOf(s.block)->offset().x(), 0.0);

    reveal->animation()->setCurrentTime(650);
    EXPECT_DOUBLE_EQ(effectOf(s.block)->opacity(), 1.0);
    EXPECT_TRUE(effectOf(s.block)->offset().isNull());
    // At rest the effect is switched off, so the widget is painted directly again.
    EXPECT_FALSE(effectOf(s.block)->isEnabled());
}

TEST(Reveal, PaintsTheChildMovedAndFaded)
{
    Scene s;
    auto *reveal = new Reveal(s.block);
    s.host.show();
    // Stopped first, so the clock cannot move on between reading the offset and opacity and
    // grabbing the picture.
    reveal->animation()->stop();
    reveal->animation()->setCurrentTime(100);
    const double dy = effectOf(s.block)->offset().y();
    const double a = effectOf(s.block)->opacity();
    // Both probes rely on this: a shift over 8 leaves the block's old top rows white and puts the
    // lower probe below its old bottom edge. At 100 of 650 the shift is about 14 and the opacity
    // about 0.4.
    ASSERT_GT(dy, 8);
    ASSERT_LT(a, 0.9);

    const QImage img = s.host.grab().toImage();
    // The top of the block's own area is empty; its moved picture reaches
    // below the block's geometry.
    EXPECT_EQ(img.pixelColor(100, 52), QColor(Qt::white));
    const QColor inside = img.pixelColor(100, int(50 + dy + 4));
    // Red over white keeps red at 255 while green falls with opacity: at 0.4 it is 255 * 0.6 =
    // 153.
    EXPECT_NEAR(inside.green(), 255 * (1 - a), 3);
    EXPECT_EQ(inside.red(), 255);
    const QColor below = img.pixelColor(100, int(150 + dy - 3));
    EXPECT_NEAR(below.green(), 255 * (1 - a), 3);
}

TEST(Reveal, PlaysOncePerElement)
{
    Scene s;
    auto *reveal = new Reveal(s.block);
    s.host.show();
    reveal->animation()->setCurrentTime(650);
    reveal->animation()->stop();
    // Hiding and showing again must not start the motion over, or the element would fade in each
    // time its screen returns.
    s.block->hide();
    s.block->show();
    EXPECT_EQ(reveal->animation()->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(effectOf(s.block)->opacity(), 1.0);
}

TEST(Shake, MovesOnlyWhenTheTriggerChanges)
{
    Scene s;
    // The value given here is the starting point, so setting 3 again is no change and only 4
    // starts the shake.
    auto *shake = new Shake(s.block, 3);
    s.host.show();
    EXPECT_EQ(shake->animation()->state(), QAbstractAnimation::Stopped);
    EXPECT_TRUE(effectOf(s.block)->offset().isNull());

    shake->setTrigger(3);
    EXPECT_EQ(shake->animation()->state(), QAbstractAnimation::Stopped);

    shake->setTrigger(4);
    EXPECT_EQ(shake->animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(shake->animation()->duration(), 420);
    shake->animation()->setCurrentTime(35); // t = 1/12: the first swing's peak
    // The swing reaches 10 and shrinks with the time left: 10 * 11/12 is about 9.17.
    EXPECT_NEAR(effectOf(s.block)->offset().x(), 10 * (11.0 / 12), 1e-6);
    EXPECT_DOUBLE_EQ(effectOf(s.block)->offset().y(), 0.0);

    // A new error during a shake starts it again from the beginning.
    shake->animation()->setCurrentTime(300);
    shake->setTrigger(5);
    EXPECT_EQ(shake->animation()->state(), QAbstractAnimation::Running);
    // Not compared with 0, as the running clock may already have ticked.
    EXPECT_LT(shake->animation()->currentTime(), 30);

    shake->animation()->setCurrentTime(420);
    EXPECT_NEAR(effectOf(s.block)->offset().x(), 0.0, 1e-9);
}

TEST(Shake, ThreeSwingsFallingToNothing)
{
    struct Case
    {
        double t;
        double offset;
    };
    // The points fit 10 * sin(6 * pi * t) * (1 - t). At 3/12 the sine is -1 and 9/12 of the
    // strength is left, so the offset is -7.5; at 1/3 a full swing ends and it is 0.
    for (const Case &c : {Case{0, 0}, Case{1.0 / 12, 10 * 11.0 / 12}, Case{3.0 / 12, -10 * 9.0 / 12},
                          Case{1.0 / 3, 0}, Case{5.0 / 12, 10 * 7.0 / 12}, Case{1, 0}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(Shake::offsetAt(c.t), c.offset, 1e-9);
    }
}

TEST(Pulse, BreathesForeverFromTheFirstShow)
{
    Scene s;
    auto *pulse = new Pulse(s.block);
    EXPECT_EQ(pulse->animation()->state(), QAbstractAnimation::Stopped);
    // The low point is set on attaching, so the first frame does not jump from full opacity.
    EXPECT_NEAR(effectOf(s.block)->opacity(), 0.55, 1e-9);
    s.host.show();
    EXPECT_EQ(pulse->animation()->state(), QAbstractAnimation::Running);
    // In Qt a loop count of -1 repeats until the animation is stopped.
    EXPECT_EQ(pulse->animation()->loopCount(), -1);

    pulse->animation()->setCurrentTime(700); // half way up
    EXPECT_NEAR(effectOf(s.block)->opacity(), 0.55 + 0.45 * Curve::easeInOut().transform(0.5), 1e-6);
    pulse->animation()->setCurrentTime(1400); // top
    EXPECT_NEAR(effectOf(s.block)->opacity(), 1.0, 1e-9);
    // 700 past the top mirrors 700 before it, so the value is the same as on the way up.
    pulse->animation()->setCurrentTime(2100); // half way back down
    EXPECT_NEAR(effectOf(s.block)->opacity(), 0.55 + 0.45 * Curve::easeInOut().transform(0.5), 1e-6);
}

TEST(Motion, RemovingARunningElementStopsIt)
{
    auto *host = new White;
    host->resize(200, 200);
    QPointer<Block> a = new Block(host), b = new Block(host), c = new Block(host);
    new Reveal(a);
    new Pulse(b);
    auto *shake = new Shake(c, 0);
    host->show();
    // The other two start with the show; a shake needs its trigger changed.
    shake->setTrigger(1);
    // 30 ms is far less than the 420 and 650 the shake and reveal last, so all three are still
    // running when their widgets are deleted. There is no value to compare: a crash is the
    // failure.
    QTest::qWait(30);
    delete a.data();
    delete b.data();
    delete c.data();
    QTest::qWait(50); // the animation timers fire with nothing left to move
    delete host;
    SUCCEED();
}

#include "core/theme_controller.h"
#include "ui/buttons/primary_button.h"
#include "ui/glass/glass_panel.h"
#include "ui/glass/outer_shadow.h"
#include "ui/kit/palette_scope.h"

TEST(Reveal, MovesAGlassPanelWithTheShadowBeneathIt)
{
    // Locals are destroyed in reverse order, so the host and its children go before the scope and
    // the controller.
    ThemeController controller(nullptr);
    PaletteScope scope(&controller);
    QWidget host;
    scope.attach(&host);
    host.resize(400, 300);
    auto *card = new GlassPanel(&host);
    card->setGeometry(40, 40, 320, 200);
    OuterShadow *shadow = OuterShadow::of(card);
    ASSERT_TRUE(shadow);

    auto *reveal = new Reveal(card);
    // The shadow moves and fades with the panel.
    EXPECT_DOUBLE_EQ(shadow->opacity(), 0.0);
    host.show();
    reveal->animation()->setCurrentTime(325);
    const double a = Curve::easeOutCubic().transform(0.5);
    EXPECT_NEAR(shadow->shift().y(), 24 * (1 - a), 1e-6);
    EXPECT_NEAR(shadow->opacity(), a, 1e-6);
    auto *motion = qobject_cast<MotionEffect *>(card->graphicsEffect());
    ASSERT_TRUE(motion);
    // Panel and shadow are drawn separately, so any difference here would show as the shadow
    // drifting away from its panel.
    EXPECT_EQ(motion->offset(), shadow->shift());
    EXPECT_DOUBLE_EQ(motion->opacity(), shadow->opacity());

    // A theme switch repaints the panel with its shadow intact.
    controller.setTheme(ThemeId::braxLight);
    // Jumps to the end of the colour blend, so the reveal finishes under the new theme.
    scope.blendAnimation()->setCurrentTime(PaletteScope::blendMs);
    reveal->animation()->setCurrentTime(650);
    EXPECT_EQ(shadow->shift(), QPointF());
    EXPECT_DOUBLE_EQ(shadow->opacity(), 1.0);
    // At rest nothing draws the panel through a picture.
    EXPECT_FALSE(motion->isEnabled());
    // Nothing is compared; it makes the panel and shadow paint once in their final state.
    host.grab();
}

TEST(Motion, ChildrenWithEffectsAreDrawnInsideGlassAndMotion)
{
    ThemeController controller(nullptr);
    PaletteScope scope(&controller);
    QWidget host;
    scope.attach(&host);
    host.resize(420, 320);
    auto *card = new GlassPanel(&host);
    card->setGeometry(20, 20, 380, 280);
    // A button (layer-painted) inside a box that shakes, inside the glass.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addWidget(new PrimaryButton(QStringLiteral("ورود"), [] {}));
    // Adding the box to the layout also gives it the card as its ancestor, so the host deletes it
    // with the rest.
    card->contentLayout()->addWidget(box);
    auto *shake = new Shake(box, 0);
    host.show();
    QCoreApplication::processEvents();
    shake->setTrigger(1);
    // Holds the box near the peak of its first swing, about 9 to the side, so its effect is in use
    // when the host is grabbed.
    shake->animation()->setCurrentTime(35);

    const QImage img = host.grab().toImage();
    const QColor accent = PaletteScope::of(&host)->accent;
    int accentPixels = 0;
    // Every second pixel each way is a quarter of the picture, so 500 hits stand for roughly 2000
    // pixels.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const QColor c = img.pixelColor(x, y);
            // A margin of 40 per channel allows for shading and smoothed edges.
            if (std::abs(c.red() - accent.red()) < 40 && std::abs(c.green() - accent.green()) < 40 &&
                std::abs(c.blue() - accent.blue()) < 40)
                ++accentPixels;
        }
    // The button's accent fill is on screen.
    EXPECT_GT(accentPixels, 500);
}
