/*
 * Exercises the register page through its widgets while the store underneath holds the real
 * payments, sessions and closings. A test writes to the store, reloads the floor so that the page
 * sees the change, and reads figures back by card label or by object name. Counts are typed and
 * buttons tapped as a user would, and closings are then checked both on screen and in the store.
 * The store can be filled before the page exists, but the page helpers work only after openPage
 * has run. Time comes from the fixture's clock, so the length of a session is set by the test.
 */
#include "features/commerce/register_page.h"

#include "features/common/kpi_card.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "hall_screen_fixture.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_view.h"

class RegisterPageTest : public HallScreenTest
{
protected:
    // The floor has to be opened first because the page is built on a reference to it. Events are
    // processed at the end so that layout is settled before a test measures or taps. Each call
    // makes a new page and overwrites the pointer, so loops delete the old page before calling
    // again.
    RegisterPage &openPage(int width = 1280)
    {
        openFloor();
        page = new RegisterPage(*floor, &host.window);
        page->setGeometry(0, 0, width, 800);
        page->show();
        QApplication::processEvents();
        return *page;
    }

    // Searches by the visible label. A missing card is recorded as a failure without stopping the
    // test, and the empty string returned lets the caller's own comparison run on.
    QString figure(const char *label)
    {
        for (KpiCard *card : page->findChildren<KpiCard *>()) {
            if (card->label() == u(label))
                return card->value();
        }
        ADD_FAILURE() << "no card " << label;
        return QString();
    }

    // Collects the text of descendants at any depth, but not of w itself.
    static QStringList textOf(QWidget *w)
    {
        QStringList out;
        for (TextView *v : w->findChildren<TextView *>())
            out << v->text();
        return out;
    }

    // For text that has to be present, since the result of the search is used directly; where a
    // widget may be absent, tests call find and check for null.
    QString text(const char *name) { return find<TextView>(page, QString::fromLatin1(name))->text(); }

    // Searched anew on each call, because the form can give way to the notice about open sessions;
    // the result is then null.
    PrimaryButton *closeButton() { return find<PrimaryButton>(page, QStringLiteral("closeRegister")); }

    // A dialog that was answered may remain a child of the window for a while, so those already
    // closing are passed over.
    AppDialog *openDialog()
    {
        for (AppDialog *d : host.window.findChildren<AppDialog *>()) {
            if (!d->isClosing())
                return d;
        }
        return nullptr;
    }

    // Types the count and presses the button; answers the confirmation.
    QString closeWith(const QString &counted, bool confirm, const QString &note = QString())
    {
        retype(find(page, QStringLiteral("countedField")), counted);
        // An empty note leaves the field untouched instead of clearing it, so a note typed for a
        // cancelled closing is still there on the next try.
        if (!note.isEmpty())
            retype(find(page, QStringLiteral("noteField")), note);
        tap(closeButton());
        AppDialog *dialog = openDialog();
        EXPECT_TRUE(dialog);
        if (!dialog)
            return QString();
        // Read before the tap, which closes the dialog and takes its text along.
        const QString message = textOf(dialog).join(u'|');
        tap(dialog, confirm ? QStringLiteral("confirm") : QStringLiteral("cancel"));
        QApplication::processEvents();
        return message;
    }

    // A positive balance is paid in as a cash top-up, so it also raises the expected cash by the
    // same amount; with 0 the customer has no payment at all.
    qint64 customerWith(qint64 balance)
    {
        const qint64 id = store->saveCustomer(u("علی"), QString(), QString());
        if (balance > 0)
            store->topUp(id, balance, PayMethod::cash);
        return id;
    }

    // Null until openPage sets it.
    RegisterPage *page = nullptr;
};

TEST_F(RegisterPageTest, FiguresFollowTheirPaymentsAndTheRevenueSplits)
{
    const qint64 ali = customerWith(0);
    openPage();
    EXPECT_EQ(text("period"), u("از اولین ثبت تا الان"));

    store->topUp(ali, 50000, PayMethod::cash);
    floor->reload();
    // A cash top-up counts as cash in the drawer and as credit sold, but not as revenue: that
    // comes only when the credit is spent.
    EXPECT_EQ(figure("نقد صندوق (مورد انتظار)"), formatToman(50000));
    EXPECT_EQ(figure("شارژ اعتبار و تسویه"), formatToman(50000));
    EXPECT_EQ(figure("درآمد (نشست + بوفه)"), formatToman(0));

    // A session of 60,000 toman: half from credit, half written as debt.
    const qint64 pc = store->saveDevice(u("PC 1"), DeviceKind::pc, std::nullopt);
    const qint64 session = store->startSession(ali, pc, std::nullopt, tariff(hourly(60000, {}, 1)));
    // One hour at 60,000 an hour costs 60,000, which the two payments of 30,000 add up to.
    clock.advanceSeconds(3600);
    store->closeSession(session, ali, 0, QString(), {{PayMethod::credit, 30000}, {PayMethod::debt, 30000}});
    // A buffet sale of 12,000 toman by card.
    const qint64 tea = store->saveProduct(u("چای"), std::nullopt, 6000, false, 0, 0);
    // Two teas at 6,000 make the 12,000 paid by card. No customer or session is attached to the
    // sale.
    store->sellBuffet(std::nullopt, 0, {{tea, 2}}, {{PayMethod::card, 12000}});
    floor->reload();

    // Neither the session nor the sale was paid in cash, so the drawer still expects only the
    // top-up.
    EXPECT_EQ(figure("نقد صندوق (مورد انتظار)"), formatToman(50000));
    EXPECT_EQ(figure("کارت"), formatToman(12000));
    // 60,000 of session and 12,000 of buffet. The session counts in full, although half of it is
    // still owed.
    EXPECT_EQ(figure("درآمد (نشست + بوفه)"), formatToman(72000));
    EXPECT_EQ(figure("مصرف اعتبار مشتری"), formatToman(30000));
    EXPECT_EQ(figure("نسیهٔ تازه"), formatToman(30000));
    for (KpiCard *card : page->findChildren<KpiCard *>()) {
        if (card->label() == u("درآمد (نشست + بوفه)"))
            EXPECT_EQ(card->sub(), u("نشست ") + formatToman(60000) + u("، بوفه ") + formatToman(12000));
    }
}

TEST_F(RegisterPageTest, FourColumnsOnlyAboveAThousandPixels)
{
    // The limit is exclusive: exactly 1000 still gives two columns.
    EXPECT_EQ(RegisterPage::columnsFor(1000), 2);
    EXPECT_EQ(RegisterPage::columnsFor(1001), 4);
    openPage(1001);
    EXPECT_EQ(page->figureColumns(), 4);
    // The page that is already open has to regroup its cards on a resize, not only choose the
    // columns when it is built.
    page->resize(1000, 800);
    QApplication::processEvents();
    EXPECT_EQ(page->figureColumns(), 2);
}

TEST_F(RegisterPageTest, AnOpenSessionReplacesTheFormWithTheNotice)
{
    const qint64 pc = store->saveDevice(u("PC 1"), DeviceKind::pc, std::nullopt);
    const qint64 session = store->startSession(std::nullopt, pc, std::nullopt, tariff(hourly()));
    // A paused session is still an open one and has to block the closing just as a running one
    // does.
    store->pauseSession(session);
    openPage();
    QWidget *notice = find(page, QStringLiteral("openSessionsNotice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(textOf(notice).contains(u("۱ نشست هنوز باز است؛ برای بستن صندوق اول همه را ببند.")));
    // The form is gone altogether, not merely disabled.
    EXPECT_FALSE(closeButton());
}

TEST_F(RegisterPageTest, TheCountDecidesTheDifferenceAndTheButton)
{
    customerWith(30000); // 30,000 toman of cash expected
    openPage();
    EXPECT_FALSE(find(page, QStringLiteral("difference")));
    ASSERT_TRUE(closeButton());
    // With nothing typed the button is there but cannot be tapped, and there is no difference
    // line.
    EXPECT_FALSE(closeButton()->isTappable());

    struct Case
    {
        const char *typed;
        const char *line;
        QColor LauncherPalette::*role;
    };
    // Each count is set against the expected 30,000: 20,000 is short by 10,000, 35,000 is over by
    // 5,000. The counts come in Latin, Persian and Arabic digits. A typed 0 is a valid count, an
    // empty drawer, and is short by the whole 30,000.
    const Case cases[] = {
        {"30000", "کاملاً درست است", &LauncherPalette::success},
        {"۲۰۰۰۰", "کسری: ۱۰٬۰۰۰ تومان", &LauncherPalette::danger},
        {"٣٥٠٠٠", "اضافه: ۵٬۰۰۰ تومان", &LauncherPalette::warning},
        {"0", "کسری: ۳۰٬۰۰۰ تومان", &LauncherPalette::danger},
    };
    for (const Case &c : cases) {
        retype(find(page, QStringLiteral("countedField")), u(c.typed));
        EXPECT_EQ(text("difference"), u(c.line)) << c.typed;
        EXPECT_TRUE(closeButton()->isTappable()) << c.typed;
    }
    // Clearing the field is not the same as typing 0: the line disappears and the button is
    // blocked again.
    retype(find(page, QStringLiteral("countedField")), QString());
    EXPECT_FALSE(find(page, QStringLiteral("difference")));
    EXPECT_FALSE(closeButton()->isTappable());
}

TEST_F(RegisterPageTest, ClosingWithAShortfallStoresItAndStartsANewPeriod)
{
    customerWith(30000);
    openPage();

    // Cancelled: nothing stored, both fields kept.
    const QString before = contentOf(*store);
    closeWith(u("20000"), false, u("شیفت صبح"));
    // Compares the content of the store as a whole, so a stray write elsewhere would show too.
    EXPECT_EQ(contentOf(*store), before);
    EXPECT_EQ(page->countedController()->text(), u("20000"));
    EXPECT_EQ(page->noteController()->text(), u("شیفت صبح"));

    // No note is passed here, so the one kept from the cancelled try is stored with this closing.
    const QString message = closeWith(u("20000"), true);
    EXPECT_TRUE(message.contains(u("نقد مورد انتظار ۳۰٬۰۰۰ تومان، نقد شمردهشده ۲۰٬۰۰۰ تومان — کسری ۱۰٬۰۰۰ تومان. "
                                   "بعد از بستن، حساب از صفر شروع میشود و این گزارش ثبت میماند.")))
        << message.toStdString();
    EXPECT_EQ(toastText(), u("صندوق بسته شد"));
    // Only a closing that succeeded empties the two fields; the cancelled one above left them
    // alone.
    EXPECT_EQ(page->countedController()->text(), QString());
    EXPECT_EQ(page->noteController()->text(), QString());

    const SqlRow row = *store->db().queryOne("SELECT * FROM register_closings");
    // The first closing has no earlier one to start from, so its period begins at 0.
    EXPECT_EQ(row.integer("from_at"), 0);
    // The difference is counted minus expected, 20,000 - 30,000, so a shortfall is negative.
    EXPECT_EQ(row.integer("diff"), -10000);
    EXPECT_EQ(row.optText("note"), u("شیفت صبح"));
    // The new period expects nothing: the 20,000 counted is not carried over.
    EXPECT_EQ(figure("نقد صندوق (مورد انتظار)"), formatToman(0));
    EXPECT_TRUE(text("period").startsWith(u("از آخرین بستن (")));
    QApplication::processEvents();
    QList<Pill *> pills;
    // Pills that exist but are hidden are left out, as only what the user can see counts.
    for (Pill *pill : find(page, QStringLiteral("history"))->findChildren<Pill *>(QStringLiteral("diffPill"))) {
        if (pill->isVisibleTo(page))
            pills << pill;
    }
    ASSERT_EQ(pills.size(), 1);
    EXPECT_EQ(pills.front()->label(), u("کسری ۱۰٬۰۰۰ تومان"));
}

TEST_F(RegisterPageTest, ASessionOpenedAfterTheBuildIsRefusedByTheStore)
{
    openPage();
    // With no open session yet, the page offers the form, and 0 matches the expected cash.
    retype(find(page, QStringLiteral("countedField")), u("0"));
    // Opened by another connection: the page has not seen it.
    const qint64 pc = store->saveDevice(u("PC 1"), DeviceKind::pc, std::nullopt);
    // There is no reload after this, so the page keeps its form and only the store can notice the
    // session at the moment of closing.
    store->startSession(std::nullopt, pc, std::nullopt, tariff(hourly()));
    tap(closeButton());
    AppDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    tap(dialog, QStringLiteral("confirm"));
    EXPECT_EQ(toastText(), u("1 نشست هنوز باز است؛ اول نشستها را ببند تا حساب کامل باشد"));
    EXPECT_EQ(store->registerClosings().size(), 0u);
}

TEST_F(RegisterPageTest, HistoryListsTheFifteenNewestWithTheirPills)
{
    openPage();
    EXPECT_TRUE(find(page, QStringLiteral("noClosings")));
    for (int i = 0; i < 16; ++i) {
        // Gives each closing a time of its own, so that which ones are the newest does not hang on
        // a tie.
        clock.advanceSeconds(60);
        // No cash is expected in any period, so a count of 500 (i = 1, 4, 7, 10, 13) is a surplus
        // and 0 is exact. The last closing, i = 15, gets a note of blanks only.
        store->closeRegister(i % 3 == 0 ? 0 : (i % 3 == 1 ? 500 : 0), i == 15 ? u("  ") : u("آخر"));
    }
    floor->reload();
    QApplication::processEvents();
    const QList<QWidget *> rows = find(page, QStringLiteral("history"))->findChildren<QWidget *>(QStringLiteral("closingRow"));
    int shown = 0;
    // Counts only visible rows, since rows may exist without being shown.
    for (QWidget *r : rows)
        shown += r->isVisibleTo(page) ? 1 : 0;
    EXPECT_EQ(shown, 15);
    // The limit of fifteen belongs to the list on the page; the table keeps all sixteen.
    EXPECT_EQ(store->db().queryOne("SELECT COUNT(*) n FROM register_closings")->integer("n"), 16);
    EXPECT_FALSE(store->registerClosings().front().note.has_value()); // a blank note is none
}

// The difference line has its room from the start: the button a click is
// aimed at does not move while the count is typed or cleared.
TEST_F(RegisterPageTest, TheCloseButtonStaysPutWhileTheCountIsTyped)
{
    customerWith(30000);
    for (const int width : {1040, 1280}) {
        SCOPED_TRACE(width);
        openPage(width);
        QWidget *field = find(page, QStringLiteral("countedField"));
        // Looks the button up again each time and gives its place as text, so a failed comparison
        // prints both rectangles.
        const auto place = [&] {
            QApplication::processEvents();
            const QRect r(closeButton()->mapTo(page, QPoint(0, 0)), closeButton()->size());
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        const std::string before = place();
        // Goes through a large shortfall, a smaller one, a surplus and the cleared field, so the
        // line appears, changes its wording and disappears.
        for (const char *typed : {"2", "20000", "٣٥٠٠٠", ""}) {
            retype(field, u(typed));
            EXPECT_EQ(place(), before) << typed;
        }
        // Otherwise the next width would open a second page in the same window beside this one.
        delete page;
    }
}

// The revenue card's sub line names both sums whole at the page widths of
// the default and the smallest window, and at the edge of four columns.
TEST_F(RegisterPageTest, TheRevenueLineIsShownWhole)
{
    const qint64 ali = customerWith(0);
    const qint64 pc = store->saveDevice(u("PC 1"), DeviceKind::pc, std::nullopt);
    // One hour at 1,250,000, together with the cake at 345,000, puts two long sums into the sub
    // line.
    const qint64 session = store->startSession(ali, pc, std::nullopt, tariff(hourly(1250000, {}, 1)));
    clock.advanceSeconds(3600);
    store->closeSession(session, ali, 0, QString(), {{PayMethod::cash, 1250000}});
    const qint64 cake = store->saveProduct(u("کیک"), std::nullopt, 345000, false, 0, 0);
    store->sellBuffet(std::nullopt, 0, {{cake, 1}}, {{PayMethod::card, 345000}});
    // The first two widths give four columns, the last two give two.
    for (const int width : {1014, 1001, 1000, 774}) {
        SCOPED_TRACE(width);
        openPage(width);
        KpiCard *revenue = nullptr;
        for (KpiCard *card : page->findChildren<KpiCard *>()) {
            if (card->label() == u("درآمد (نشست + بوفه)"))
                revenue = card;
        }
        ASSERT_TRUE(revenue);
        EXPECT_TRUE(revenue->sub().contains(formatToman(345000)));
        EXPECT_TRUE(revenue->subIsWhole());
        // The other figures keep their share of the row.
        const int columns = page->figureColumns();
        for (KpiCard *card : page->findChildren<KpiCard *>()) {
            if (card != revenue) {
                // The gaps of 14 px are taken off before dividing: at 1001 px, (1001 - 42) / 4 is
                // 239 in whole numbers, and the tolerance of 1 covers the lost fraction.
                EXPECT_NEAR(card->width(), (width - 14 * (columns - 1)) / columns, 1);
            }
        }
        delete page;
    }
}
