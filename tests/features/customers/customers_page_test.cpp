/*
 * Runs the customers page in a host window over a store and a floor, together with the wallet and
 * editor dialogs opened from it. Tests change data either by clicking and typing or by writing to
 * the store; once the page is open, floor->reload() carries a direct write to it. Results are read
 * at both ends, from what the widgets show and from what the store holds, so a refusal has to
 * leave both as they were. A dialog is closed before the next one is opened from the page, since
 * the dialog() helper cannot tell two apart.
 */
#include "features/customers/customers_page.h"

#include "features/common/empty_state.h"
#include "features/common/kpi_card.h"
#include "features/common/text_format.h"
#include "features/customers/customer_list_view.h"
#include "features/customers/customer_wallet_body.h"
#include "hall_screen_fixture.h"
#include "support/pointer.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_view.h"

#include <QTest>

#include <limits>

namespace {

// Collects the texts a user could read below root, in the order of the widget tree. isVisibleTo()
// leaves out views hidden anywhere on the way up to the window, but does not need the window
// itself to be on screen.
QStringList textsOf(QWidget *root)
{
    QStringList out;
    for (TextView *view : root->findChildren<TextView *>()) {
        if (view->isVisibleTo(root->window()))
            out << view->text();
    }
    return out;
}

} // namespace

class CustomersPageTest : public HallScreenTest
{
protected:
    // Customers added before this call are listed at once; those added later need a floor reload.
    // The host window is the page's parent, so tests never delete the page.
    CustomersPage &openPage()
    {
        openFloor();
        page = new CustomersPage(*floor, &host.window);
        page->setGeometry(0, 0, 1280, 800);
        page->show();
        QApplication::processEvents();
        return *page;
    }

    // Takes the phone before the national id, while saveCustomer() takes the national id first;
    // the swap happens here, so keep the two orders in mind when changing either.
    qint64 addCustomer(const char *name, const char *phone = "", const char *nationalId = "")
    {
        return store->saveCustomer(u(name), u(nationalId), u(phone));
    }

    // Lowers the balance by writing a payment of the debt kind: 150000 makes a settled customer's
    // balance -150000. The write goes past the floor, hence the reload that lets an open page see
    // it.
    void giveDebt(qint64 customerId, qint64 debt)
    {
        store->transaction(
            [&] { store->writePayments({{PayMethod::debt, debt}}, clock.now(), customerId, QStringLiteral("sale")); });
        floor->reload();
    }

    // Cards are told apart by their place in the widget tree: 0 is the number of customers and 1
    // the total debt. Reordering the cards on the page changes what these indexes mean.
    QString cardValue(int index) const
    {
        return page->findChildren<KpiCard *>().at(index)->value();
    }

    // Asks for no particular dialog, so it is reliable only while one is open. Tests with two go
    // through the window's dialogs themselves and skip those that are closing.
    AppDialog *dialog() { return find<AppDialog>(&host.window, QString()); }

    // Rows have no widgets to tap, so the click goes to the viewport at the middle of the row's
    // rectangle. The index counts rows as currently filtered.
    void tapRow(int row)
    {
        CustomerListView *list = page->list();
        const QRect r = list->rowRect(row);
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }

    CustomersPage *page = nullptr;
};

TEST_F(CustomersPageTest, AnEmptyGamenetShowsZeroesAndTheInvitation)
{
    openPage();
    EXPECT_EQ(cardValue(0), u("۰"));
    EXPECT_EQ(cardValue(1), formatToman(0));
    EXPECT_EQ(cardValue(2), formatToman(0));
    QWidget *empty = find(page, QStringLiteral("customersEmpty"));
    ASSERT_TRUE(empty);
    const QStringList texts = textsOf(empty);
    EXPECT_TRUE(texts.contains(u("هنوز مشتری ثبت نشده")));
    // The invitation comes with a second line of advice only when no customer is registered; a
    // search without a match shows its single line alone.
    EXPECT_TRUE(texts.contains(u("مشتریهای ثابت را ثبت کن تا بتوانی اعتبار بدهی، نسیه بنویسی و سابقهشان را ببینی.")));
}

TEST_F(CustomersPageTest, SearchAndTheDebtorsChipFilterTheListButNotTheCount)
{
    const qint64 ali = addCustomer("علی", "09121234567", "0012345679");
    addCustomer("مریم", "09351112233");
    openPage();
    ASSERT_EQ(page->list()->customers().size(), 2u);

    struct Case
    {
        const char *typed;
        std::vector<const char *> names;
    };
    // "۰۹۱۲" and "٠٩٣٥" are 0912 and 0935 in Persian and Arabic digits, each the start of one
    // phone. The empty text comes last so that the debtors chip below is tried without a search in
    // force.
    const Case cases[] = {
        {"مر", {"مریم"}},
        {"۰۹۱۲", {"علی"}}, // Persian digits find the ASCII phone
        {"٠٩٣٥", {"مریم"}},
        {"1234", {"علی"}}, // national id
        {"زهرا", {}},
        {"", {"علی", "مریم"}},
    };
    for (const Case &c : cases) {
        page->searchController()->setText(u(c.typed));
        QApplication::processEvents();
        std::vector<QString> names;
        for (const Customer &customer : page->list()->customers())
            names.push_back(customer.name);
        std::vector<QString> expected;
        for (const char *n : c.names)
            expected.push_back(u(n));
        EXPECT_EQ(names, expected) << c.typed;
        // The card counts registered customers, not listed ones, so it stays at two even when the
        // search finds nobody.
        EXPECT_EQ(cardValue(0), u("۲")) << c.typed;
        if (expected.empty()) {
            QWidget *empty = find(page, QStringLiteral("customersEmpty"));
            ASSERT_TRUE(empty);
            // Compares the whole list, so any further line, such as the invitation to register,
            // would fail.
            EXPECT_EQ(textsOf(empty), QStringList{u("مشتریای پیدا نشد")});
        }
    }

    // No debtor: the chip empties the list; tapping it again brings it back.
    page->setDebtorsOnly(true);
    EXPECT_TRUE(page->list()->customers().empty());
    EXPECT_TRUE(find(page, QStringLiteral("customersEmpty")));
    page->setDebtorsOnly(false);
    EXPECT_EQ(page->list()->customers().size(), 2u);

    // Given while the page is open and the chip is off, so the next lines show the chip working on
    // reloaded balances: only the customer owing 5000 is left.
    giveDebt(ali, 5000);
    page->setDebtorsOnly(true);
    ASSERT_EQ(page->list()->customers().size(), 1u);
    EXPECT_EQ(page->list()->customers().front().name, u("علی"));
    EXPECT_EQ(cardValue(1), formatToman(5000));
}

TEST_F(CustomersPageTest, PayingAWholeDebtByCardSettlesTheCustomer)
{
    const qint64 id = addCustomer("علی", "09121234567");
    openPage();
    giveDebt(id, 150000);
    tapRow(0);
    AppDialog *wallet = dialog();
    ASSERT_TRUE(wallet);
    auto *body = wallet->findChild<CustomerWalletBody *>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(textsOf(wallet).contains(u("دریافت بدهی / شارژ اعتبار")));
    // The debt is a negative balance, and the label is made from that signed number.
    EXPECT_EQ(find<TextView>(wallet, QStringLiteral("balanceLabel"))->text(), balanceLabel(-150000));

    tap(wallet, QStringLiteral("wholeDebt"));
    // The chip writes the debt as a positive number in plain digits, without a sign or separators.
    EXPECT_EQ(lineOf(find(wallet, QStringLiteral("amountField")))->text(), u("150000"));
    tap(wallet, QStringLiteral("cardChip"));
    EXPECT_EQ(body->method(), PayMethod::card);
    tap(wallet, QStringLiteral("submitTopUp"));

    EXPECT_EQ(toastText(), u("ثبت شد"));
    // -150000 plus the 150000 paid gives 0. The wallet stays open, and the checks below follow it
    // as it changes to a settled customer.
    EXPECT_EQ(store->customer(id)->balance, 0);
    EXPECT_EQ(find<TextView>(wallet, QStringLiteral("balanceLabel"))->text(), u("تسویه"));
    EXPECT_FALSE(find(wallet, QStringLiteral("wholeDebt")));
    // contains() compares whole texts, so the longer heading that also names the debt cannot
    // satisfy this.
    EXPECT_TRUE(textsOf(wallet).contains(u("شارژ اعتبار")));
    EXPECT_EQ(lineOf(find(wallet, QStringLiteral("amountField")))->text(), QString());
    EXPECT_EQ(body->method(), PayMethod::card); // the chosen method stays
    // The newest move comes first, so the payment just made stands above the debt it settles.
    const QStringList texts = textsOf(find(wallet, QStringLiteral("moves")));
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.at(0), u("شارژ / تسویه (کارت)"));
    EXPECT_EQ(find(wallet, QStringLiteral("moves"))->findChildren<TextView *>(QStringLiteral("moveAmount")).front()->text(),
              u("+") + formatToman(150000));
    // The page followed the controller.
    EXPECT_EQ(cardValue(1), formatToman(0));
}

TEST_F(CustomersPageTest, TopUpRefusalsKeepTheAmountAndStoreNothing)
{
    const qint64 id = addCustomer("علی");
    openPage();
    // Leaves room for only 5 more in 64 bits, so the last case, a top-up of 10, would overflow the
    // balance and has to be refused.
    store->topUp(id, std::numeric_limits<qint64>::max() - 5, PayMethod::cash);
    floor->reload();
    tapRow(0);
    AppDialog *wallet = dialog();
    ASSERT_TRUE(wallet);
    struct Case
    {
        const char *typed;
        const char *message;
    };
    const Case cases[] = {
        {"", "مبلغ باید بیشتر از صفر باشد"},
        {"0", "مبلغ باید بیشتر از صفر باشد"},
        {"99999999999999999999", "مبلغ باید بیشتر از صفر باشد"}, // beyond 64 bits reads as 0
        {"۱۰", "مبلغ بیش از حد بزرگ است"},
    };
    for (const Case &c : cases) {
        clearToast();
        // A snapshot of the store taken before each try; comparing it whole also catches a stray
        // move or payment, not just a changed balance.
        const QString before = contentOf(*store);
        retype(find(wallet, QStringLiteral("amountField")), u(c.typed));
        tap(wallet, QStringLiteral("submitTopUp"));
        EXPECT_EQ(toastText(), u(c.message)) << c.typed;
        EXPECT_EQ(toastKind(), ToastKind::error);
        EXPECT_EQ(contentOf(*store), before) << c.typed;
        // The field shows Latin digits whatever was typed, so "۱۰" stays in it as "10". The 20
        // digits of the third case are kept in full although they read as 0.
        EXPECT_EQ(lineOf(find(wallet, QStringLiteral("amountField")))->text(),
                  toLatinDigits(u(c.typed)).left(c.typed[0] ? 100 : 0))
            << c.typed;
    }
}

TEST_F(CustomersPageTest, EnterInTheAmountTopsUp)
{
    const qint64 id = addCustomer("علی");
    openPage();
    tapRow(0);
    AppDialog *wallet = dialog();
    ASSERT_TRUE(wallet);
    typeInto(find(wallet, QStringLiteral("amountField")), u("۲۰۰۰۰"));
    pressEnter(find(wallet, QStringLiteral("amountField")));
    EXPECT_EQ(toastText(), u("ثبت شد"));
    EXPECT_EQ(store->customer(id)->balance, 20000);
}

TEST_F(CustomersPageTest, MovesShowTheTwentyNewestWithTheirLabels)
{
    const qint64 id = addCustomer("علی");
    openPage();
    // Written straight into the table as the oldest move, so the list has one kind of move that
    // topUp() does not produce.
    store->transaction([&] {
        store->db().exec("INSERT INTO wallet_moves(customer_id, delta, kind, note, created_at) VALUES(?,?,?,?,?)",
                         {id, -300, QStringLiteral("refund_fix"), SqlValue(), clock.ms()});
    });
    EXPECT_EQ(CustomerWalletBody::kindLabel({-300, u("refund_fix"), std::nullopt, {}}), u("اصلاح"));
    EXPECT_EQ(CustomerWalletBody::kindLabel({5, u("topup"), std::nullopt, {}}), u("شارژ / تسویه"));
    EXPECT_EQ(CustomerWalletBody::kindLabel({-5, u("wallet_hold"), u("x"), {}}),
              u("نگهداشت از کیف پول تاورین (موقت)"));
    // Makes 22 moves with the one above, of which 20 fit: 21 down to 2. Different amounts let the
    // first row prove that the newest comes first.
    for (int i = 1; i <= 21; ++i)
        store->topUp(id, i, PayMethod::cash);
    floor->reload();
    tapRow(0);
    AppDialog *wallet = dialog();
    ASSERT_TRUE(wallet);
    const QList<TextView *> amounts = find(wallet, QStringLiteral("moves"))->findChildren<TextView *>(QStringLiteral("moveAmount"));
    ASSERT_EQ(amounts.size(), 20);
    EXPECT_EQ(amounts.front()->text(), u("+") + formatToman(21));
}

TEST_F(CustomersPageTest, NoMovesAndADebtAmountWithTheMinusSign)
{
    const qint64 id = addCustomer("علی");
    openPage();
    tapRow(0);
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(find(dialog(), QStringLiteral("noMoves")));
    // Closed before the second tap, so that dialog() cannot return this wallet, which was opened
    // while there were no moves.
    dialog()->pop();
    QApplication::processEvents();
    giveDebt(id, 2500);
    tapRow(0);
    ASSERT_TRUE(dialog());
    // The sign is U+2212, the true minus, and not the hyphen on the keyboard; comparing with "-"
    // would fail.
    EXPECT_EQ(find<TextView>(dialog(), QStringLiteral("moveAmount"))->text(), QChar(0x2212) + formatToman(2500));
}

TEST_F(CustomersPageTest, TheEditorSavesRefusesAndKeepsWhatWasTyped)
{
    openPage();
    page->edit(std::nullopt);
    AppDialog *editor = dialog();
    ASSERT_TRUE(editor);
    // Editing without a customer means a new one, and there is nothing to delete yet.
    EXPECT_FALSE(find(editor, QStringLiteral("deleteCustomer")));

    typeInto(find(editor, QStringLiteral("nameField")), u("سارا"));
    // Seven digits once the hyphen is dropped, too few for a phone; the name typed with it must
    // survive the refusal.
    typeInto(find(editor, QStringLiteral("phoneField")), u("0912-123"));
    const QString before = contentOf(*store);
    tap(editor, QStringLiteral("saveCustomer"));
    EXPECT_EQ(toastText(), u("شمارهٔ تلفن معتبر نیست"));
    EXPECT_EQ(contentOf(*store), before);
    EXPECT_FALSE(closed(editor));
    EXPECT_EQ(lineOf(find(editor, QStringLiteral("nameField")))->text(), u("سارا"));

    retype(find(editor, QStringLiteral("phoneField")), u("۰۹۱۲۷۶۵۴۳۲۱"));
    // Hyphens and Persian digits are both cleaned up on saving: this is stored as 0012345679.
    typeInto(find(editor, QStringLiteral("nationalIdField")), u("۰۰۱-۲۳۴۵۶۷-۹"));
    pressEnter(find(editor, QStringLiteral("nationalIdField"))); // Enter saves
    EXPECT_TRUE(closed(editor));
    const std::vector<Customer> all = store->customers();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().phone, u("09127654321"));
    EXPECT_EQ(all.front().nationalId, u("0012345679"));
    QApplication::processEvents();
    EXPECT_EQ(page->list()->customers().size(), 1u);
}

TEST_F(CustomersPageTest, DeletingNeedsASettledCustomerWithoutAnOpenSession)
{
    const qint64 id = addCustomer("علی");
    openPage();
    giveDebt(id, 1);
    // Walks the whole way from editor to confirmation and returns the editor, which stays open on
    // a refusal and closes on success. The QPointer copes with an editor that is destroyed on the
    // way.
    const auto tryDelete = [&]() -> QPointer<AppDialog> {
        page->edit(store->customer(id));
        QPointer<AppDialog> editor = dialog();
        EXPECT_TRUE(editor);
        tap(editor, QStringLiteral("deleteCustomer"));
        AppDialog *confirm = nullptr;
        // Two dialogs are open now, so the confirmation is found as the one that is neither the
        // editor nor closing.
        for (AppDialog *d : host.window.findChildren<AppDialog *>()) {
            if (d != editor && !d->isClosing())
                confirm = d;
        }
        EXPECT_TRUE(confirm);
        if (confirm)
            tap(confirm, QStringLiteral("confirm"));
        QApplication::processEvents();
        return editor;
    };

    QPointer<AppDialog> editor = tryDelete();
    EXPECT_EQ(toastText(), u("«علی» اعتبار یا بدهی دارد؛ اول حسابش را صفر کن"));
    EXPECT_FALSE(closed(editor));
    editor->pop();
    QApplication::processEvents();

    // Brings the balance from -1 to 0, which removes the first obstacle and leaves the session as
    // the only reason to refuse.
    store->topUp(id, 1, PayMethod::cash);
    const qint64 pc = store->saveDevice(u("PC 1"), DeviceKind::pc, std::nullopt);
    const qint64 session = store->startSession(id, pc, std::nullopt, tariff(hourly()));
    // A paused session still counts as open and must block deletion just as a running one does.
    store->pauseSession(session);
    floor->reload();
    editor = tryDelete();
    EXPECT_EQ(toastText(), u("این مشتری نشست باز دارد"));
    EXPECT_FALSE(closed(editor));
    editor->pop();
    QApplication::processEvents();

    // Closed without a charge, so the balance stays 0 and the third try meets neither obstacle.
    store->closeSession(session, std::nullopt, 0, QString(), {});
    floor->reload();
    editor = tryDelete();
    EXPECT_TRUE(closed(editor));
    QApplication::processEvents();
    EXPECT_TRUE(page->list()->customers().empty());
    EXPECT_EQ(cardValue(0), u("۰"));
}

TEST_F(CustomersPageTest, EditFromTheWalletReplacesTheWalletDialog)
{
    addCustomer("علی", "09121234567");
    openPage();
    tapRow(0);
    QPointer<AppDialog> wallet = dialog();
    ASSERT_TRUE(wallet);
    tap(wallet, QStringLiteral("editCustomer"));
    EXPECT_TRUE(closed(wallet));
    AppDialog *editor = nullptr;
    // The wallet may still exist while it closes, so the editor is picked out as the dialog that
    // is not closing.
    for (AppDialog *d : host.window.findChildren<AppDialog *>()) {
        if (!d->isClosing())
            editor = d;
    }
    ASSERT_TRUE(editor);
    EXPECT_EQ(lineOf(find(editor, QStringLiteral("phoneField")))->text(), u("09121234567"));
    EXPECT_TRUE(find(editor, QStringLiteral("deleteCustomer")));
}

TEST_F(CustomersPageTest, AHiddenPageCatchesUpOnlyWhenShown)
{
    openPage();
    page->hide();
    // Taken while hidden: two reloads must not add to it, and showing the page must add exactly
    // one, however many changes were missed.
    const int builds = page->buildCount();
    for (int i = 0; i < 5; ++i)
        store->saveCustomer(u("مشتری ") + QString::number(i), QString(), QString());
    floor->reload();
    floor->reload();
    EXPECT_EQ(page->buildCount(), builds);
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(page->buildCount(), builds + 1);
    EXPECT_EQ(page->list()->customers().size(), 5u);
}

TEST_F(CustomersPageTest, ATopUpClickedTwiceIsRecordedOnce)
{
    const qint64 id = addCustomer("علی");
    openPage();
    // A double click on the row opens the wallet and leaves it open.
    pointer::clicksAt(page->list()->viewport(), page->list()->rowRect(0).center(), {0, 120});
    AppDialog *wallet = dialog();
    ASSERT_TRUE(wallet);
    ASSERT_FALSE(wallet->isClosing());
    const struct
    {
        const char *name;
        // Looks its target up when it runs, not when the table is built, so it still finds the
        // right widget after an earlier input has changed the wallet.
        std::function<void()> submitTwice;
    } inputs[] = {
        {"double click", [&] { pointer::doubleClick(find(wallet, QStringLiteral("submitTopUp"))); }},
        {"click, then a double click",
         [&] { pointer::clickThenDoubleClick(find(wallet, QStringLiteral("submitTopUp"))); }},
        {"Enter twice",
         [&] {
             pressEnter(find(wallet, QStringLiteral("amountField")));
             // The first Enter has emptied the field, so this one submits nothing and must not
             // bring up the refusal for a zero amount.
             pressEnter(find(wallet, QStringLiteral("amountField")));
         }},
    };
    qint64 balance = 0;
    for (const auto &in : inputs) {
        SCOPED_TRACE(in.name);
        clearToast();
        typeInto(find(wallet, QStringLiteral("amountField")), u("۲۰۰۰۰"));
        in.submitTwice();
        // One top-up for each pair of clicks or Enters: 20000, 40000, then 60000. Recording the
        // first pair twice would already give 40000.
        balance += 20000;
        EXPECT_EQ(store->customer(id)->balance, balance);
        // The success stays; not the empty field's refusal.
        EXPECT_EQ(toastText(), u("ثبت شد"));
        EXPECT_EQ(toastKind(), ToastKind::success);
        EXPECT_EQ(lineOf(find(wallet, QStringLiteral("amountField")))->text(), QString());
        EXPECT_FALSE(wallet->isClosing());
    }
}
