/*
 * Follows toasts on a shown host window from their rise to their removal. A toast is a child of
 * that window and sits in a single slot read through Toast::current(); showing another puts a new
 * view in the slot. The slot outlives a single test, so the fixture empties it after each one.
 * Views are mostly watched through QPointer, as they are deleted while the tests wait.
 */
#include "ui/kit/toast.h"

#include "support/kit_host.h"
#include "support/wait_until.h"
#include "ui/buttons/primary_button.h"
#include "ui/kit/toast_view.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ToastTest : public ::testing::Test
{
protected:
    void SetUp() override { host.show(); }
    void TearDown() override
    {
        // The toast is a child of the window, so it goes while the host member still lives. One
        // left behind would break a test that expects the slot to start empty. Deleting null does
        // nothing.
        delete Toast::current();
        QApplication::processEvents();
    }
    KitHost host;
};

} // namespace

TEST_F(ToastTest, RisesInRestsAndLeavesOnItsTimer)
{
    Toast::show(&host.window, QStringLiteral("جلسه بسته شد"), ToastKind::success);
    QPointer<ToastView> view = Toast::current();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->parentWidget(), &host.window);
    EXPECT_EQ(view->message(), QStringLiteral("جلسه بسته شد"));
    EXPECT_EQ(view->lifeTimer().interval(), 3200);
    EXPECT_TRUE(view->lifeTimer().isActive());
    EXPECT_TRUE(view->lifeTimer().isSingleShot());
    // The pointer is tested first because events run during the wait and could delete the view.
    EXPECT_TRUE(waitUntil([&] { return view && view->progress() == 1.0; }, 1000));
    EXPECT_FALSE(view->isLeaving());

    // What the timer does when it fires: sink out, then leave the slot.
    view->leave();
    // Leaving also stops the timer, so it cannot fire again during the exit. The view is deleted
    // afterwards, and the slot must then read null.
    EXPECT_TRUE(view->isLeaving());
    EXPECT_FALSE(view->lifeTimer().isActive());
    EXPECT_TRUE(waitUntil([&] { return view.isNull(); }, 1500));
    EXPECT_EQ(Toast::current(), nullptr);
}

TEST_F(ToastTest, ANewToastReplacesTheOneOnScreenAtOnce)
{
    Toast::show(&host.window, QStringLiteral("اول"), ToastKind::info);
    QPointer<ToastView> first = Toast::current();
    ASSERT_TRUE(first);
    EXPECT_LT(first->progress(), 1.0);   // still rising

    Toast::show(&host.window, QStringLiteral("دوم"), ToastKind::error);
    QPointer<ToastView> second = Toast::current();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->message(), QStringLiteral("دوم"));
    // The first is gone without its exit; its timer goes with it.
    EXPECT_FALSE(first && first->isVisible());
    // The old view may be deleted a little after it is replaced, so its end is waited for.
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }, 500));
    // The end of the first view must not clear the slot, which by now belongs to the second.
    EXPECT_EQ(Toast::current(), second.data());
    EXPECT_TRUE(second->lifeTimer().isActive());
    EXPECT_EQ(host.window.findChildren<ToastView *>().size(), 1);
}

TEST_F(ToastTest, KindsTakeTheirOwnIconUnlessOneIsGiven)
{
    struct Case
    {
        ToastKind kind;
        // Empty lets the kind choose; a name given here wins, as celebration does over info.
        QString icon;
        QString expected;
    };
    const Case cases[] = {
        {ToastKind::success, QString(), QStringLiteral("check_circle")},
        {ToastKind::error, QString(), QStringLiteral("error")},
        {ToastKind::info, QString(), QStringLiteral("info")},
        {ToastKind::info, QStringLiteral("celebration"), QStringLiteral("celebration")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Each pass replaces the toast of the pass before, so the view is fetched anew and no
        // pointer is kept.
        Toast::show(&host.window, QStringLiteral("پیام"), c.kind, c.icon);
        ASSERT_TRUE(Toast::current());
        EXPECT_EQ(Toast::current()->kind(), c.kind);
        EXPECT_EQ(Toast::current()->icon(), c.expected);
    }
}

TEST_F(ToastTest, ToastHelperShowsAnErrorOnlyForAMessage)
{
    toast(&host.window, std::nullopt);
    EXPECT_EQ(Toast::current(), nullptr);
    toast(&host.window, QStringLiteral("موجودی کافی نیست"));
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->kind(), ToastKind::error);
    EXPECT_EQ(Toast::current()->message(), QStringLiteral("موجودی کافی نیست"));
}

TEST_F(ToastTest, SitsAtTheBottomCentreAndLetsClicksThrough)
{
    int taps = 0;
    // Made before the toast, so that the toast is stacked above it and the click really has
    // something to pass through.
    auto *button = new PrimaryButton(QStringLiteral("زیر پیام"), [&] { ++taps; }, 48, &host.window);
    button->setGeometry(300, 520, 200, 48);
    button->show();
    Toast::show(&host.window, QStringLiteral("پیام کوتاه"), ToastKind::info);
    ToastView *view = Toast::current();
    ASSERT_TRUE(view);
    const QRect card = view->cardGeometry();
    // QRect::bottom() is top + height - 1, so 1 is added to get the true edge.
    EXPECT_EQ(card.bottom() + 1, host.window.height() - 28);
    EXPECT_NEAR(card.center().x(), host.window.width() / 2.0, 1.0);
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The button under the card still takes the click.
    const QPoint at(400, card.center().y());
    ASSERT_TRUE(button->geometry().contains(at));
    // childAt() passes over widgets that are transparent to the mouse. The click below goes
    // straight to the widget found, so this lookup is what proves the card is not in the way.
    EXPECT_EQ(host.window.childAt(at), button);
    QTest::mouseClick(host.window.childAt(at), Qt::LeftButton, {}, button->mapFrom(&host.window, at));
    EXPECT_EQ(taps, 1);
}

TEST_F(ToastTest, ALongMessageWrapsInsideTheWidestCard)
{
    Toast::show(&host.window, QStringLiteral("کوتاه"), ToastKind::info);
    // Read before the next show, which replaces this view. A height of 50 here would require the
    // long card to be taller than 2 * 50 - 26 = 74.
    const int oneLine = Toast::current()->cardGeometry().height();
    QString longText;
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("این یک پیام بسیار طولانی است ");
    Toast::show(&host.window, longText, ToastKind::info);
    const QRect card = Toast::current()->cardGeometry();
    EXPECT_LE(card.width(), 520);
    // The lower bound shows that the text uses the width it may have instead of wrapping early.
    EXPECT_GE(card.width(), 500);
    EXPECT_GT(card.height(), 2 * oneLine - 26);
}
