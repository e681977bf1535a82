/*
 * Puts a real AppTitleBar into a shown right-to-left window and checks its geometry, colours,
 * tooltips, window actions and stored theme. Each test gets a fresh window and preferences file
 * from the fixture, then drives the bar with taps, sent enter and leave events or simulated mouse
 * input. Results are read back from the buttons, the window, the controller and the preferences.
 * Fades and palette blends are moved on by setting their animation time, so no test waits for the
 * clock.
 */
#include "ui/title_bar/caption_button.h"
#include "ui/title_bar/title_bar.h"

#include "core/preferences.h"
#include "core/theme_controller.h"
#include "ui/kit/palette_scope.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A main window that intercepts closing, as the program's own does.
class Window : public QWidget
{
public:
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        // Counting and then ignoring the event leaves the window open, so a test can tell a
        // request to close from a window that has really closed.
        ++closeRequests;
        e->ignore();
    }
};

// The members are destroyed in reverse order: the window goes first, with the bar that its layout
// made a child, then the scope, the controller, the preferences and last the directory holding
// their file. Keep the window declared after the objects it is attached to.
class TitleBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        controller = std::make_unique<ThemeController>(prefs.get());
        scope = std::make_unique<PaletteScope>(controller.get());
        window.setLayoutDirection(Qt::RightToLeft);
        scope->attach(&window);
        auto *column = new QVBoxLayout(&window);
        // Without margins the bar starts at x 0 and spans all 800 pixels, which the geometry
        // checks rely on.
        column->setContentsMargins(0, 0, 0, 0);
        bar = new AppTitleBar;
        column->addWidget(bar);
        // The stretch takes the height left under the bar, keeping the bar at the top.
        column->addStretch(1);
        window.resize(800, 300);
        window.show();
        // Lets pending show and layout events arrive before a test reads any geometry.
        QCoreApplication::processEvents();
    }

    void hover(CaptionButton *b)
    {
        // The same point is needed in button, window and screen coordinates, because an enter
        // event carries all three.
        const QPointF at(10, 10);
        QEnterEvent enter(at, b->mapTo(&window, at), b->mapToGlobal(at));
        QCoreApplication::sendEvent(b, &enter);
        settle(b);
    }

    static void settle(CaptionButton *b)
    {
        // Jumps a running fade to hoverMs, so that colours can be read at once; a fade that is not
        // running is left alone.
        if (b->hoverAnimation()->state() == QAbstractAnimation::Running)
            b->hoverAnimation()->setCurrentTime(CaptionButton::hoverMs);
    }

    void unhover(CaptionButton *b)
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(b, &leave);
        settle(b);
    }

    // Renders the widget into an image and reads one pixel from it. The point counts image pixels,
    // which equal widget coordinates at a device pixel ratio of 1.
    QColor pixelOf(QWidget *w, QPoint at) { return w->grab().toImage().pixelColor(at); }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ThemeController> controller;
    std::unique_ptr<PaletteScope> scope;
    Window window;
    AppTitleBar *bar = nullptr;
};

} // namespace

TEST_F(TitleBarTest, RightToLeftStripWithCloseLeftmost)
{
    EXPECT_EQ(bar->height(), 44);
    EXPECT_EQ(bar->width(), 800);
    struct Case
    {
        CaptionButton *button;
        int left;
        const char *icon;
        qreal iconSize;
        QString tooltip;
        bool danger;
    };
    const std::vector<Case> cases = {
        {bar->themeButton(), 800 - 48, "light_mode", 18, QStringLiteral("تم روشن"), false},
        {bar->minimizeButton(), 800 - 96, "remove", 19, QStringLiteral("کوچک کردن"), false},
        {bar->maximizeButton(), 800 - 144, "crop_square", 16, QStringLiteral("بزرگ کردن"), false},
        {bar->closeButton(), 0, "close", 19, QStringLiteral("بستن"), true},
    };
    // The drag area takes the rest, at the right edge.
    EXPECT_EQ(bar->dragArea()->geometry(), QRect(192, 0, 608, 44));
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(c.button->size(), QSize(48, 44));
        // The counter is already raised when x is computed: the first three buttons are expected
        // at 192 - 48 = 144, then 96 and 48, and the close button at 0.
        if (i++ < 3)
            EXPECT_EQ(c.button->x(), 192 - 48 * i);
        else
            EXPECT_EQ(c.button->x(), 0);
        EXPECT_EQ(c.button->iconName(), QLatin1String(c.icon));
        EXPECT_EQ(c.button->iconSize(), c.iconSize);
        EXPECT_EQ(c.button->tooltipText(), c.tooltip);
        EXPECT_EQ(c.button->isDanger(), c.danger);
    }
}

TEST_F(TitleBarTest, HoverColours)
{
    // A new preferences file holds no theme, and the controller then starts with braxDark, so the
    // expected colours come from that palette.
    const PalettePtr pal = LauncherPalette::forTheme(ThemeId::braxDark);
    for (CaptionButton *b : {bar->themeButton(), bar->minimizeButton(), bar->maximizeButton(), bar->closeButton()}) {
        SCOPED_TRACE(b->iconName().toStdString());
        unhover(b); // the pointer may rest on the window where it opened
        // At rest only the alpha matters, since a fully transparent background shows none of its
        // colour.
        EXPECT_EQ(b->backgroundColor().alpha(), 0);
        EXPECT_EQ(b->iconColor(), pal->textMuted);
        hover(b);
        EXPECT_TRUE(b->isHovered());
        if (b->isDanger()) {
            EXPECT_EQ(b->backgroundColor(), QColor(0xE5, 0x48, 0x4D));
            EXPECT_EQ(b->iconColor(), QColor(Qt::white));
            // Drawn: red corner, white in the cross's middle.
            EXPECT_EQ(pixelOf(b, QPoint(2, 2)), QColor(0xE5, 0x48, 0x4D));
            // (24, 22) is the centre of a 48 x 44 button.
            EXPECT_EQ(pixelOf(b, QPoint(24, 22)), QColor(Qt::white));
        } else {
            EXPECT_EQ(b->backgroundColor(), pal->panelStrong);
            EXPECT_EQ(b->iconColor(), pal->textMuted);
        }
        unhover(b);
        EXPECT_EQ(b->backgroundColor().alpha(), 0);
        EXPECT_EQ(b->iconColor(), pal->textMuted);
    }
}

TEST_F(TitleBarTest, HoverFadesOver140Ms)
{
    CaptionButton *b = bar->closeButton();
    const QPointF at(10, 10);
    QEnterEvent enter(at, at, b->mapToGlobal(at));
    // Sent directly instead of through hover(), which would move the fade to its end.
    QCoreApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->hoverAnimation()->duration(), 140);
    // Half of 140 ms: a linear fade to opaque gives an alpha near 127, and the bounds of 101 to
    // 154 leave room around it.
    b->hoverAnimation()->setCurrentTime(70);
    const int alpha = b->backgroundColor().alpha();
    EXPECT_GT(alpha, 100);
    EXPECT_LT(alpha, 155);
}

TEST_F(TitleBarTest, MaximiseAndRestoreBothWays)
{
    ASSERT_FALSE(window.isMaximized());
    bar->maximizeButton()->tap();
    EXPECT_TRUE(window.isMaximized());
    bar->maximizeButton()->tap();
    EXPECT_FALSE(window.isMaximized());

    // A double-click on the drag area does the same.
    QTest::mouseDClick(bar->dragArea(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_TRUE(window.isMaximized());
    QTest::mouseDClick(bar->dragArea(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_FALSE(window.isMaximized());
}

TEST_F(TitleBarTest, MinimiseAndCloseRequest)
{
    bar->closeButton()->tap();
    EXPECT_EQ(window.closeRequests, 1);
    EXPECT_TRUE(window.isVisible()); // the window decided to stay

    bar->minimizeButton()->tap();
    EXPECT_TRUE(window.isMinimized());
}

TEST_F(TitleBarTest, ThemeButtonSwitchesAndStores)
{
    CaptionButton *theme = bar->themeButton();
    // The icon and tooltip name the theme that a tap leads to, so the dark theme shows light_mode.
    EXPECT_EQ(theme->iconName(), QStringLiteral("light_mode"));
    EXPECT_EQ(theme->tooltipText(), QStringLiteral("تم روشن"));
    EXPECT_FALSE(prefs->contains(ThemeController::preferenceKey));

    theme->tap();
    EXPECT_EQ(controller->id(), ThemeId::braxLight);
    // A missing value becomes an empty string, which fails the comparison instead of reading an
    // empty optional.
    EXPECT_EQ(prefs->getString(ThemeController::preferenceKey).value_or(QString()), QStringLiteral("braxLight"));
    // The id and the stored name are checked right after the tap, the icon and tooltip once the
    // blend has been moved to its end.
    scope->blendAnimation()->setCurrentTime(PaletteScope::blendMs);
    EXPECT_EQ(theme->iconName(), QStringLiteral("dark_mode"));
    EXPECT_EQ(theme->tooltipText(), QStringLiteral("تم تیره"));

    theme->tap();
    EXPECT_EQ(controller->id(), ThemeId::braxDark);
    EXPECT_EQ(prefs->getString(ThemeController::preferenceKey).value_or(QString()), QStringLiteral("braxDark"));
}

TEST_F(TitleBarTest, DraggingMovesTheWindow)
{
    const QPoint before = window.pos();
    QWidget *drag = bar->dragArea();
    QTest::mousePress(drag, Qt::LeftButton, {}, QPoint(300, 20));
    // Where the platform moves the window itself nothing is left to do here;
    // the offscreen platform has no system move, so the bar follows the pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(340, 45), drag->mapToGlobal(QPointF(340, 45)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(drag, &move);
    QTest::mouseRelease(drag, Qt::LeftButton, {}, QPoint(340, 45));
    // The pointer went from (300, 20) to (340, 45), so the window must have moved by (40, 25).
    EXPECT_EQ(window.pos(), before + QPoint(40, 25));
}
