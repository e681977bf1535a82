#include "ui/buttons/ghost_button.h"
#include "ui/buttons/icon_button.h"
#include "ui/buttons/primary_button.h"

#include "support/kit_host.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void enter(QWidget *w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// How far the disabled button's pixels stand from the background beside it,
// against the enabled one's.
double fadedContrast(const QImage &shot, const QWidget *on, const QWidget *off)
{
    const auto contrast = [&](const QWidget *button) {
        const QColor ground = shot.pixelColor(button->x() - 20, button->y() + 24);
        double sum = 0;
        for (int y = button->y(); y < button->y() + button->height(); ++y)
            for (int x = button->x(); x < button->x() + button->width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                sum += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                       std::abs(c.blue() - ground.blue());
            }
        return sum;
    };
    return contrast(off) / contrast(on);
}

class ButtonsTest : public ::testing::Test
{
protected:
    void SetUp() override { host.show(); }
    template <class B>
    B *place(B *button)
    {
        button->setParent(&host.window);
        button->setGeometry(100, 100, 220, 48);
        button->show();
        return button;
    }
    KitHost host;
};

} // namespace

TEST_F(ButtonsTest, PrimaryLookFollowsActionBusyHoverAndPress)
{
    struct Case
    {
        const char *name;
        bool action;
        bool busy;
        bool hover;
        bool press;
        qreal scale;
        qreal opacity;
        qreal glow;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {"idle", true, false, false, false, 1.0, 1.0, 0.0, Qt::PointingHandCursor},
        {"hovered", true, false, true, false, 1.025, 1.0, 1.0, Qt::PointingHandCursor},
        {"pressed", true, false, true, true, 0.97, 1.0, 1.0, Qt::PointingHandCursor},
        {"no action", false, false, false, false, 1.0, 0.5, 0.0, Qt::ArrowCursor},
        {"no action hovered", false, false, true, true, 1.0, 0.5, 0.0, Qt::ArrowCursor},
        {"busy", true, true, false, false, 1.0, 1.0, 0.0, Qt::ArrowCursor},
        {"busy hovered", true, true, true, true, 1.0, 1.0, 0.0, Qt::ArrowCursor},
        {"busy without action", false, true, false, false, 1.0, 1.0, 0.0, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int taps = 0;
        PrimaryButton::Action action;
        if (c.action)
            action = [&taps] { ++taps; };
        auto *button = place(new PrimaryButton(QStringLiteral("شروع"), action));
        button->setBusy(c.busy);
        if (c.hover)
            enter(button);
        if (c.press)
            QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 20));
        EXPECT_DOUBLE_EQ(button->lookScale(), c.scale);
        EXPECT_DOUBLE_EQ(button->lookOpacity(), c.opacity);
        EXPECT_DOUBLE_EQ(button->lookGlow(), c.glow);
        EXPECT_EQ(button->cursor().shape(), c.cursor);
        EXPECT_EQ(button->isPressed(), c.press && c.action && !c.busy);
        if (c.press)
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 20));
        else
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 20));
        EXPECT_EQ(taps, c.action && !c.busy ? 1 : 0);
        delete button;
    }
}

TEST_F(ButtonsTest, LeavingWhilePressedClearsThePressAndCancelsTheTap)
{
    int taps = 0;
    auto *button = place(new PrimaryButton(QStringLiteral("ثبت"), [&] { ++taps; }));
    enter(button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 20));
    ASSERT_TRUE(button->isPressed());
    leave(button);
    EXPECT_FALSE(button->isPressed());
    EXPECT_FALSE(button->isHovered());
    EXPECT_DOUBLE_EQ(button->lookScale(), 1.0);
    // Released outside the button: no tap.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(400, 20));
    EXPECT_EQ(taps, 0);
}

TEST_F(ButtonsTest, BusyShowsDotsUntilItEnds)
{
    int taps = 0;
    auto *button = place(new PrimaryButton(QStringLiteral("ذخیره"), [&] { ++taps; }));
    button->setBusy(true);
    EXPECT_FALSE(button->isTappable());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(taps, 0);
    button->setBusy(false);
    EXPECT_TRUE(button->isTappable());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(taps, 1);
}

TEST_F(ButtonsTest, GhostLightsUpWithoutActionButDoesNothing)
{
    auto *idle = place(new GhostButton(QStringLiteral("انصراف")));
    EXPECT_EQ(idle->cursor().shape(), Qt::ArrowCursor);
    enter(idle);
    EXPECT_TRUE(idle->isHovered());
    QTest::mouseClick(idle, Qt::LeftButton, {}, QPoint(30, 20));   // nothing to call
    leave(idle);
    EXPECT_FALSE(idle->isHovered());

    int taps = 0;
    auto *active = place(new GhostButton(QStringLiteral("انصراف"), [&] { ++taps; }));
    EXPECT_EQ(active->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(taps, 1);
    // Press inside, release outside: no tap.
    QTest::mousePress(active, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseRelease(active, Qt::LeftButton, {}, QPoint(500, 20));
    EXPECT_EQ(taps, 1);
}

// A disabled ghost button (one that can't act now, like "update every agent"
// with none online) is drawn faded, unlike one merely without an action.
TEST_F(ButtonsTest, GhostAndIconButtonsFadeWhenDisabled)
{
    struct Case
    {
        const char *name;
        std::function<QWidget *()> make;
    };
    const Case cases[] = {
        {"ghost", [] { return new GhostButton(QStringLiteral("انصراف"), [] {}); }},
        // The account card's refresh while the account loads.
        {"icon", [] { return new IconButton(QStringLiteral("refresh"), &LauncherPalette::text, QString(), [] {}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KitHost local;
        local.show();
        const auto put = [&](int y) {
            QWidget *button = c.make();
            button->setParent(&local.window);
            button->move(100, y);
            if (qobject_cast<GhostButton *>(button))
                button->resize(220, 48);
            button->show();
            return button;
        };
        QWidget *on = put(100);
        QWidget *off = put(200);
        off->setEnabled(false);
        QApplication::processEvents();
        const double ratio = fadedContrast(local.window.grab().toImage(), on, off);
        EXPECT_GT(ratio, 0.3);
        EXPECT_LT(ratio, 0.6);
    }
}

TEST_F(ButtonsTest, PrimaryDrawsTheAccentGradientAtHalfOpacityWithoutAction)
{
    // Rendered over the dark background: the enabled fill is brighter than the
    // disabled one, whose pixels are half way to the background.
    place(new PrimaryButton(QStringLiteral("الف"), [] {}));
    auto *disabled = place(new PrimaryButton(QStringLiteral("الف")));
    disabled->move(100, 200);
    QTest::qWait(260);   // let the opacity settle
    const QImage shot = host.window.grab().toImage();
    const QColor on = shot.pixelColor(110, 124);
    const QColor off = shot.pixelColor(110, 224);
    const QColor deep = LauncherPalette::forTheme(ThemeId::braxDark)->accentDeep;
    // The left edge is the gradient's deep end.
    EXPECT_NEAR(on.red(), deep.red(), 12);
    EXPECT_NEAR(on.blue(), deep.blue(), 12);
    EXPECT_LT(off.blue(), on.blue() * 0.7);
    EXPECT_GT(off.blue(), on.blue() * 0.3);
}

// A primary button filling a container that ends just under it (the last
// button of a scrolled dialog, a full-width button): its glow fades out
// inside the container instead of ending in a hard line at the container's
// edge, and hovered it keeps its rounded corners instead of being cut
// straight at the container's sides. A button with room keeps its whole glow.
TEST_F(ButtonsTest, PrimaryGlowAndHoverStayInsideTheirContainer)
{
    struct Case
    {
        const char *name;
        ThemeId theme;
    };
    const Case cases[] = {{"dark", ThemeId::braxDark}, {"light", ThemeId::braxLight}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KitHost tight(c.theme, QSize(600, 400));
        tight.show();
        auto *box = new QWidget(&tight.window);
        box->setGeometry(100, 100, 300, 60);
        auto *button = new PrimaryButton(QStringLiteral("ثبت"), [] {}, 48, box);
        button->setGeometry(0, 0, 300, 48);
        // The same button with room all round.
        auto *free = new PrimaryButton(QStringLiteral("ثبت"), [] {}, 48, &tight.window);
        free->setGeometry(100, 250, 300, 48);
        box->show();
        button->show();
        free->show();
        QTest::qWait(260);
        const auto diff = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        QImage shot = tight.window.grab().toImage();
        const QColor ground = shot.pixelColor(20, 20);
        // Under the middle, at the container's bottom edge and at its side.
        EXPECT_LE(diff(shot.pixelColor(250, 159), shot.pixelColor(250, 160)), 6);
        EXPECT_LE(diff(shot.pixelColor(100, 154), shot.pixelColor(99, 154)), 6);
        // With room the glow shows under the button.
        EXPECT_GE(diff(shot.pixelColor(250, 250 + 48 + 8), ground), 20);

        // The column at the container's side: as much of the box as at rest.
        const auto boxRows = [&](const QImage &image) {
            int rows = 0;
            for (int y = 100; y < 148; ++y)
                rows += diff(image.pixelColor(100, y), ground) > 90 ? 1 : 0;
            return rows;
        };
        const int rest = boxRows(shot);
        enter(button);
        QTest::qWait(260);
        shot = tight.window.grab().toImage();
        EXPECT_LE(boxRows(shot), rest + 2);
        EXPECT_LE(diff(shot.pixelColor(250, 159), shot.pixelColor(250, 160)), 6);
    }
}
