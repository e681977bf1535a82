// The account card reading the settlement account from the cloud stand-in
// as the program does: figures and settlements, the spinner and disabled
// refresh while it loads, and every failure as the offline text.
#include "agents_fixture.h"

#include "features/agents/account_card.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "ui/kit/text_view.h"
#include "ui/motion/spinner.h"

namespace {

const char *kOffline = "اتصال به سایت برقرار نیست؛ با برگشت اینترنت دوباره تازهسازی کن. (کسرهای مشتریها در این مدت ذخیره "
                       "میشود و بعداً فرستاده میشود.)";

} // namespace

// The card is looked up through the page on each call, so a test has to call open before it uses
// any of these helpers.
class AccountCardTest : public AgentsPageTest
{
protected:
    AccountCard *card() { return page->account(); }

    bool settled()
    {
        // Success and failure both end the wait, so callers check the state afterwards. It works
        // right after a tap because the card enters fetching within the tap itself, before the
        // event loop turns.
        return waitUntil([&] { return card()->state() != AccountCard::State::fetching; }, 5000);
    }

    // The texts of the shown widgets of that name under the card.
    QStringList texts(const QString &name)
    {
        // Visibility is taken relative to the card, so hidden widgets are skipped whether or not
        // the window itself is on screen.
        QStringList out;
        for (TextView *t : card()->findChildren<TextView *>(name))
            if (t->isVisibleTo(card()))
                out << t->text();
        return out;
    }

    // The amounts of the shown tiles, in order.
    QStringList tiles()
    {
        QStringList out;
        for (QWidget *tile : card()->findChildren<QWidget *>(QStringLiteral("accountTile")))
            if (tile->isVisibleTo(card()))
                out << tile->findChild<TextView *>(QStringLiteral("amount"))->text();
        return out;
    }
};

TEST_F(AccountCardTest, FiguresAndTheFirstFiveSettlements)
{
    // Eight settlements are supplied and five rows are expected. The figures fit together:
    // 18,450,000 less the 10 percent commission of 1,845,000 and less 12,000,000 leaves 4,605,000,
    // the first tile.
    standin.setAccounting(gamenetId, standin.demoAccounting(8));
    open();
    EXPECT_EQ(card()->state(), AccountCard::State::fetching);
    ASSERT_TRUE(settled());
    ASSERT_EQ(card()->state(), AccountCard::State::shown);
    EXPECT_EQ(card()->commissionText(), u("کارمزد ۱۰٪"));
    EXPECT_EQ(tiles(), (QStringList{formatToman(4605000), formatToman(18450000), formatToman(1845000),
                                    formatToman(12000000), formatToman(3200000)}));
    EXPECT_EQ(texts(QStringLiteral("settlementDate")).size(), 5);
    const auto &s = card()->summary()->settlements;
    EXPECT_EQ(texts(QStringLiteral("settlementDate")).value(0), jalaliDayTime(s[0].at));
    // The third has no reference: its row has none.
    EXPECT_EQ(texts(QStringLiteral("settlementReference")),
              (QStringList{QStringLiteral("TRX-884120"), QStringLiteral("TRX-884137"), QStringLiteral("TRX-884171"),
                           QStringLiteral("TRX-884188")}));
    EXPECT_TRUE(find(card(), QStringLiteral("settlementsHeading")));
    EXPECT_EQ(standin.http().lastRequest("GET", QStringLiteral("/brax/accounting"))->query.queryItemValue(
                  QStringLiteral("gamenetId")),
              gamenetId);
}

TEST_F(AccountCardTest, WithoutSettlementsTheTilesStandAlone)
{
    nlohmann::json summary = standin.demoAccounting(0);
    // The key is removed altogether, so a reply without it must count as valid and merely hide the
    // heading. The percentage of 7.5 shows that a fraction is not rounded away.
    summary.erase("settlements");
    summary["commissionPercent"] = 7.5;
    standin.setAccounting(gamenetId, summary);
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(card()->commissionText(), u("کارمزد ۷.۵٪"));
    EXPECT_EQ(tiles().size(), 5);
    EXPECT_FALSE(find(card(), QStringLiteral("settlementsHeading")));
}

TEST(AccountCardLabels, CommissionAndBalanceColours)
{
    // A whole percentage is written without a decimal point although the argument may carry a
    // fraction.
    EXPECT_EQ(AccountCard::commissionLabel(12), u("کارمزد ۱۲٪"));
    EXPECT_EQ(AccountCard::commissionLabel(12.5), u("کارمزد ۱۲.۵٪"));
    EXPECT_EQ(AccountCard::commissionLabel(0), u("کارمزد ۰٪"));
}

TEST_F(AccountCardTest, TheBalanceTileSaysWhetherAnythingIsOwed)
{
    struct Case
    {
        qint64 outstanding;
        ColorRef::Role role;
    };
    // The colour turns at zero: 1 toman owed is already a warning, while 0 and a negative balance
    // such as -5 both show success. The role is a pointer to a palette member, resolved below
    // against the palette in force for the amount.
    const Case cases[] = {{0, &LauncherPalette::success}, {1, &LauncherPalette::warning}, {-5, &LauncherPalette::success}};
    open();
    for (const Case &c : cases) {
        nlohmann::json summary = standin.demoAccounting(0);
        summary["outstandingToman"] = c.outstanding;
        standin.setAccounting(gamenetId, summary);
        card()->reload();
        ASSERT_TRUE(settled());
        QApplication::processEvents();
        QWidget *tile = nullptr;
        // Takes the first visible tile, which holds the outstanding amount. Later matches leave
        // the pointer as it is.
        for (QWidget *t : card()->findChildren<QWidget *>(QStringLiteral("accountTile")))
            if (t->isVisibleTo(card()))
                tile = tile ? tile : t;
        ASSERT_TRUE(tile);
        auto *amount = tile->findChild<TextView *>(QStringLiteral("amount"));
        EXPECT_EQ(amount->text(), formatToman(c.outstanding));
        // The amount is painted in the role's colour.
        const QColor want = (*PaletteScope::of(amount)).*c.role;
        const QImage shot = amount->grab().toImage();
        // One matching pixel is enough. Smoothed glyph edges blend with what is behind them, so
        // the pixel must be nearly opaque and each channel may differ by at most 11: a wanted red
        // of 40 accepts 29 to 51.
        bool found = false;
        for (int y = 0; y < shot.height() && !found; ++y)
            for (int x = 0; x < shot.width() && !found; ++x) {
                const QColor px = shot.pixelColor(x, y);
                found = px.alpha() > 200 && std::abs(px.red() - want.red()) < 12 &&
                        std::abs(px.green() - want.green()) < 12 && std::abs(px.blue() - want.blue()) < 12;
            }
        EXPECT_TRUE(found) << c.outstanding;
    }
}

TEST_F(AccountCardTest, EveryFailureIsTheOfflineTextWithRefreshEnabled)
{
    struct Case
    {
        const char *name;
        HttpResponse answer;
    };
    // Status 200 does not make an answer usable: a page, a list and a figure sent as text must all
    // end like a server error or a lost connection.
    const Case cases[] = {
        {"500 with a page", HttpResponse::html(500, "<html><body><h1>Bad gateway</h1></body></html>")},
        {"HTML on 200", HttpResponse::html(200, "<html><body>maintenance</body></html>")},
        {"a list", HttpResponse::json(200, nlohmann::json::array({1, 2}))},
        {"a figure as text", HttpResponse::json(200, {{"outstandingToman", "many"}})},
        {"connection dropped", HttpResponse::dropConnection()},
    };
    // The card first loads real figures, so the first failure also shows that the commission text
    // is cleared and not left over from the earlier success.
    open();
    ASSERT_TRUE(settled());
    for (const Case &c : cases) {
        // Every try (Qt sends a GET again once on a dropped connection).
        standin.http().script("GET", QStringLiteral("/brax/accounting"), c.answer, -1);
        tap(card()->refreshButton());
        ASSERT_TRUE(settled()) << c.name;
        EXPECT_EQ(card()->state(), AccountCard::State::offline) << c.name;
        EXPECT_TRUE(find(card(), QStringLiteral("accountOffline"))) << c.name;
        EXPECT_EQ(find<TextView>(card(), QStringLiteral("accountOffline"))->text(), u(kOffline));
        EXPECT_TRUE(card()->refreshButton()->isEnabled()) << c.name;
        EXPECT_TRUE(card()->commissionText().isEmpty()) << c.name;
        standin.http().clearScripts();
    }
    // Signed out: none, without asking.
    signOut();
    // The count is taken after signing out and must not move: the card goes offline without
    // sending a request.
    const int asked = requests("GET", "/brax/accounting");
    tap(card()->refreshButton());
    ASSERT_TRUE(settled());
    EXPECT_EQ(card()->state(), AccountCard::State::offline);
    EXPECT_EQ(requests("GET", "/brax/accounting"), asked);
}

TEST_F(AccountCardTest, WhileItLoadsTheSpinnerTurnsAndRefreshWaits)
{
    // The delay holds the card in fetching long enough to check the spinner and to tap the
    // disabled button, which must not send a second request.
    standin.http().setDelay("GET", QStringLiteral("/brax/accounting"), 600);
    open();
    EXPECT_EQ(card()->state(), AccountCard::State::fetching);
    auto *spinner = find<Spinner>(card(), QStringLiteral("accountSpinner"));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_FALSE(card()->refreshButton()->isEnabled());
    tap(card()->refreshButton());
    EXPECT_EQ(requests("GET", "/brax/accounting"), 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(card()->state(), AccountCard::State::shown);
    // The spinner is hidden, not destroyed, between loads: the same pointer is used again after
    // the next tap.
    EXPECT_FALSE(spinner->isVisibleTo(card()));
    EXPECT_TRUE(card()->refreshButton()->isEnabled());
    // A refresh shows the spinner again until the new answer.
    tap(card()->refreshButton());
    EXPECT_EQ(card()->state(), AccountCard::State::fetching);
    EXPECT_TRUE(spinner->isVisibleTo(card()));
    ASSERT_TRUE(settled());
    EXPECT_EQ(requests("GET", "/brax/accounting"), 2);
}

TEST_F(AccountCardTest, AnAnswerAfterThePageClosedIsDropped)
{
    standin.http().setDelay("GET", QStringLiteral("/brax/accounting"), 300);
    open();
    // The page goes while its request is still pending, and the request reaches the site all the
    // same. The answer is held for 300 ms and the wait below lasts 500 ms, so it arrives with the
    // card gone. The test passes by getting through that without a crash.
    delete page.data();
    ASSERT_TRUE(spinUntil([&] { return requests("GET", "/brax/accounting") == 1; }));
    // The answer comes to nobody.
    QTest::qWait(500);
    SUCCEED();
}
