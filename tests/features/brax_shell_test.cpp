#include "features/brax_shell.h"

#include "core/site_booking.h"
#include "features/nav_item.h"
#include "features/page_stack.h"
#include "features/pill.h"
#include "features/shell_sidebar.h"
#include "features/top_bar.h"
#include "tests/features/shell_fixture.h"
#include "ui/text_view.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>

namespace {

class BraxShellTest : public ShellTest
{
protected:
    void makeShell()
    {
        bootOpen();
        shell = new BraxShell(*app, &host->window);
        shell->setGeometry(host->window.rect());
        host->show();
    }

    void click(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

    BraxShell *shell = nullptr;
};

} // namespace

TEST_F(BraxShellTest, StartsOnTheDashboardAndNavigatesByTheSidebar)
{
    makeShell();
    EXPECT_EQ(shell->page(), Page::dashboard);
    EXPECT_EQ(shell->currentPage()->objectName(), QStringLiteral("dashboard-page"));
    EXPECT_EQ(shell->topBar()->label()->text(), QStringLiteral("داشبورد"));

    click(shell->sidebar()->item(Page::devices));
    EXPECT_EQ(shell->page(), Page::devices);
    EXPECT_EQ(shell->topBar()->label()->text(), QStringLiteral("دستگاه\u200cها"));
    EXPECT_TRUE(shell->sidebar()->item(Page::devices)->isSelected());
    EXPECT_FALSE(shell->sidebar()->item(Page::dashboard)->isSelected());
}
