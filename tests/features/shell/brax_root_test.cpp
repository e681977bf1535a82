#include "features/shell/brax_root.h"

#include "core/theme_controller.h"
#include "features/gate/app_flow.h"
#include "tests/features/flow_fixture.h"
#include "ui/kit/brax_style.h"
#include "ui/kit/palette_scope.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QToolTip>
#include <QWindow>

namespace {

class BraxRootTest : public FlowTest
{
protected:
    void makeRoot()
    {
        makeApp();
        root = new BraxRoot(Preferences::openFile(home.filePath(QStringLiteral("root-prefs.ini"))), std::move(app),
                            20);
        ASSERT_TRUE(spinUntil([&] { return root->tray() != nullptr; }));
    }

    void TearDown() override
    {
        delete root.data();
        FlowTest::TearDown();
    }

    QAction *item(const QString &key) const
    {
        for (QAction *a : root->trayMenu()->actions())
            if (a->data().toString() == key)
                return a;
        return nullptr;
    }

    QPointer<BraxRoot> root;
};

} // namespace

TEST_F(BraxRootTest, TheWindowIsFramelessSizedAndTitled)
{
    makeRoot();
    EXPECT_EQ(root->QWidget::windowTitle(), QStringLiteral("Tavrin Brax"));
    EXPECT_TRUE(root->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(root->size(), QSize(1280, 800));
    EXPECT_EQ(root->minimumSize(), QSize(1040, 680));
    EXPECT_FALSE(root->windowIcon().isNull());
    EXPECT_EQ(root->flow()->geometry(), root->rect());
}

// Closing hides the window while close-to-tray is on; off, it ends the run.
TEST_F(BraxRootTest, ClosingGoesToTheTrayOrOut)
{
    makeRoot();
    root->showMainWindow();
    ASSERT_TRUE(root->isVisible());
    ASSERT_TRUE(root->app().closeToTray());
    root->close();
    EXPECT_FALSE(root->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->isQuitting());

    root->showMainWindow();
    root->app().setCloseToTray(false);
    root->close();
    EXPECT_TRUE(root->isQuitting());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(root);
}

// The tray's events and menu on a real icon and menu (no tray area here).
TEST_F(BraxRootTest, TrayClicksAndMenuKeys)
{
    makeRoot();
    EXPECT_EQ(root->tray()->toolTip(), QStringLiteral("Tavrin Brax"));
    EXPECT_FALSE(root->tray()->icon().isNull());
    const QList<QAction *> actions = root->trayMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("باز کردن Tavrin Brax"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("خروج کامل"));

    // Hidden in the tray: a left click brings the window back.
    ASSERT_FALSE(root->isVisible());
    root->onTrayEvent(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(root->isVisible());

    // A right click pops up the menu and leaves the window as it is.
    root->hide();
    root->onTrayEvent(QSystemTrayIcon::Context);
    EXPECT_TRUE(root->trayMenu()->isVisible());
    EXPECT_FALSE(root->isVisible());
    root->trayMenu()->hide();
    root->onTrayEvent(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(root->isVisible());

    // Menu keys: "open", an action from elsewhere, "quit".
    item(BraxRoot::openKey)->trigger();
    EXPECT_TRUE(root->isVisible());
    QAction stranger(QStringLiteral("x"));
    stranger.setData(BraxRoot::quitKey);
    root->onTrayMenuItem(&stranger);
    EXPECT_FALSE(root->isQuitting());
    item(BraxRoot::quitKey)->trigger();
    EXPECT_TRUE(root->isQuitting());
    EXPECT_FALSE(root->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(root);
}

// Qt's own tooltips and menus take the palette on screen, also after a theme
// switch.
TEST_F(BraxRootTest, TooltipsAndTheTrayMenuFollowTheTheme)
{
    makeRoot();
    for (ThemeId theme : {ThemeId::braxDark, ThemeId::braxLight}) {
        root->theme().setTheme(theme);
        root->scope().blendAnimation()->setCurrentTime(PaletteScope::blendMs);
        const PalettePtr palette = LauncherPalette::forTheme(theme);
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), BraxStyle::tooltipBox(*palette));
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), BraxStyle::tooltipText(*palette));
        const QImage menu = root->trayMenu()->grab().toImage();
        // Inside the border, above the first item.
        const QPoint inside(menu.width() / 2, 4);
        EXPECT_EQ(menu.pixelColor(inside).rgb(), palette->opaquePanel().rgb());
    }
}

// Where a native top-level window has no title, the platform names it after
// the program ("Tavrin Brax" on Windows), and a second start brings the
// window of that title to the front: only the main window may carry it.
// Other windows, shown (the tray menu) or never shown (a hidden window of
// the smallest size with a native handle), get titles of their own.
TEST_F(BraxRootTest, OnlyTheMainWindowCarriesTheTitle)
{
    makeRoot();
    root->showMainWindow();
    QWidget hidden;
    hidden.resize(1040, 680);
    hidden.winId();
    root->onTrayEvent(QSystemTrayIcon::Context);
    QCoreApplication::processEvents();
    int others = 0;
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w == root->windowHandle()) {
            EXPECT_EQ(w->title(), QStringLiteral("Tavrin Brax"));
            continue;
        }
        ++others;
        EXPECT_FALSE(w->title().isEmpty()) << w->objectName().toStdString() << " " << w->metaObject()->className();
        EXPECT_NE(w->title(), QStringLiteral("Tavrin Brax")) << w->objectName().toStdString();
    }
    EXPECT_GE(others, 2);
    root->trayMenu()->hide();
}
