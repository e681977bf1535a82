#include "features/brax_shell.h"

#include "core/live_sync.h"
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
    // The title holds a zero-width non-joiner, written as an escape so that it stays visible here.
    EXPECT_EQ(shell->topBar()->label()->text(), QStringLiteral("دستگاه\u200cها"));
    EXPECT_TRUE(shell->sidebar()->item(Page::devices)->isSelected());
    EXPECT_FALSE(shell->sidebar()->item(Page::dashboard)->isSelected());
}

TEST_F(BraxShellTest, ANewSiteBookingShowsAsAToast)
{
    makeShell();
    LiveSync *live = app->liveSync();
    ASSERT_NE(live, nullptr);
    // The callback writes to a local, so the lambda waits for it before returning. A failed
    // assertion leaves the lambda, not the test.
    const auto poll = [&] {
        bool done = false;
        live->refreshBookings([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    };
    const nlohmann::json first{{"id", "b1"}, {"group", "VIP"}, {"seats", 1}, {"user", "نیما"}};
    standin.setBookings(QStringLiteral("g1"), nlohmann::json::array({first}));
    poll();
    // The first answer sets the baseline, so a booking already there raises no toast.
    EXPECT_EQ(toastText(), QString());

    const nlohmann::json second{{"id", "b2"}, {"group", "PS5"}, {"seats", 2}, {"user", "سارا"}};
    // The first booking is sent again beside the second, and the toast names the second one.
    standin.setBookings(QStringLiteral("g1"), nlohmann::json::array({first, second}));
    poll();
    EXPECT_EQ(toastText(), QStringLiteral("رزرو تازه از سایت: سارا · ۲ دستگاه PS5"));
}
