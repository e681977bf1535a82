/*
 * Checks small display pieces by the values they report, without comparing pixels: a pill that
 * words a customer's balance, the size of a pill with and without an icon, a figure card that
 * scales its value to fit, and a two-tab switch. The card is read after events have run, once its
 * layout has had a chance to settle.
 */
#include "features/common/balance_pill.h"
#include "features/common/kpi_card.h"
#include "features/common/pill.h"
#include "features/common/sliding_tabs.h"

#include "support/kit_host.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(Pieces, BalancePillReadsTheBalance)
{
    KitHost host;
    const PalettePtr pal = LauncherPalette::forTheme(ThemeId::braxDark);
    struct Case
    {
        qint64 balance;
        QString label;
        QColor color;
        QString icon;
    };
    // The sign is told by the word, colour and icon, so the amount itself carries no minus: -500
    // reads as a debt of 500. Zero has a wording of its own and shows no figure.
    const Case cases[] = {
        {-500, QStringLiteral("بدهکار ۵۰۰ تومان"), pal->danger, QStringLiteral("warning")},
        {0, QStringLiteral("تسویه"), pal->textMuted, QStringLiteral("account_balance_wallet")},
        {20000, QStringLiteral("اعتبار ۲۰٬۰۰۰ تومان"), pal->success, QStringLiteral("account_balance_wallet")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.balance);
        Customer customer;
        customer.balance = c.balance;
        BalancePill pill(customer, &host.window);
        EXPECT_EQ(pill.label(), c.label);
        EXPECT_EQ(pill.color(), c.color);
        EXPECT_EQ(pill.icon(), c.icon);
        EXPECT_FALSE(pill.isSolid());
    }
}

TEST(Pieces, PillWithoutIconKeepsItsPadding)
{
    KitHost host;
    Pill plain(QStringLiteral("آزاد"), &LauncherPalette::success, QString(), false, &host.window);
    Pill withIcon(QStringLiteral("آزاد"), &LauncherPalette::success, QStringLiteral("check_circle"), false, &host.window);
    // The icon adds 19 pixels of width and nothing else. A larger difference would mean that the
    // plain pill had lost some of its side padding.
    EXPECT_EQ(withIcon.sizeHint().width() - plain.sizeHint().width(), 14 + 5);
    EXPECT_EQ(plain.sizeHint().height(), withIcon.sizeHint().height());
}

TEST(Pieces, FigureCardShrinksALongValueAndNeverGrowsAShortOne)
{
    KitHost host;
    KpiCard card(QStringLiteral("payments"), QStringLiteral("درآمد"), QStringLiteral("۱۲"), QString(), std::nullopt,
                 &host.window);
    card.setGeometry(0, 0, 260, 100);
    card.show();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(card.valueScale(), 1.0);
    // Too long for a card 260 wide, so the scale must fall below 1. The short value above leaves
    // room to spare and still stays at exactly 1.
    card.setValue(QStringLiteral("۹۸۷٬۶۵۴٬۳۲۱٬۰۰۰٬۰۰۰ تومان"));
    QApplication::processEvents();
    EXPECT_LT(card.valueScale(), 1.0);
    EXPECT_GT(card.valueScale(), 0.2);
    EXPECT_TRUE(card.noBlur());
}

TEST(Pieces, SlidingTabsReportEveryTapInReadingOrder)
{
    KitHost host;
    host.show();
    // Keeps the reported indexes in order, so a missing, doubled or swapped report shows up as
    // well as a wrong one.
    std::vector<int> taps;
    auto *tabs = new SlidingTabs({QStringLiteral("رمز عبور"), QStringLiteral("کد پیامکی")},
                                 {QStringLiteral("lock"), QStringLiteral("message")}, 0,
                                 [&](int i) { taps.push_back(i); }, &host.window);
    tabs->setGeometry(20, 20, 400, 48);
    tabs->show();
    // The first tab stands at the start edge: on the right.
    EXPECT_GT(tabs->tabRect(0).left(), tabs->tabRect(1).left());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center().toPoint());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center().toPoint());
    // The track's padding belongs to the outer tabs.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(398, 2));
    // The closing 0 comes from the point (398, 2) in a widget 400 wide, two pixels from the right
    // edge, which must count as the first tab.
    EXPECT_EQ(taps, (std::vector<int>{0, 1, 0}));
    // It keeps no choice of its own until told.
    EXPECT_EQ(tabs->index(), 0);
    // The last tap was reported but did not move the index; only this call does.
    tabs->setIndex(1);
    EXPECT_EQ(tabs->index(), 1);
}
