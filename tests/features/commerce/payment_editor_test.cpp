/*
 * Tests the payment editor on its own, without a store or a page. The editor gets an amount and
 * perhaps a customer, and hands its owner a list of parts with an optional error through a
 * callback. The fixture records those reports in order, so a test types or taps, lets events run,
 * and compares the last report with the fields and the status line. Deleting the old editor before
 * opening the next keeps lookups by object name from finding its fields.
 */
#include "features/commerce/payment_editor.h"

#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "screen_driver.h"
#include "support/kit_host.h"
#include "ui/fields/text_controller.h"

#include <gtest/gtest.h>

namespace {

// Fills the id, the name and the balance. The sign of the balance is what the tests vary: above 0
// is credit, below 0 is debt.
Customer customerWith(qint64 id, qint64 balance)
{
    Customer c;
    c.id = id;
    c.name = QStringLiteral("مینا");
    c.balance = balance;
    return c;
}

class PaymentEditorTest : public ::testing::Test
{
protected:
    // Builds and shows the editor, then runs the events so that its first report is already in the
    // list on return. The host window owns the editor, but a test may delete it earlier, as Qt
    // then takes it off its parent.
    PaymentEditor *open(qint64 amount, std::optional<Customer> customer = std::nullopt)
    {
        editor = new PaymentEditor(amount, std::move(customer), [this](const std::vector<PaymentPart> &parts,
                                                                       const std::optional<QString> &error) {
            reports.push_back({parts, error});
        }, &host.window);
        editor->setGeometry(0, 0, 520, 400);
        editor->show();
        host.show();
        QApplication::processEvents();
        return editor;
    }
    QString text(PayMethod m) const { return editor->field(m)->text(); }
    // Looks the field up by object name and gives null when the editor has none for that method,
    // which the tests use to prove that a method is not offered.
    QWidget *input(PayMethod m) { return find(&host.window, QStringLiteral("pay-") + name(m)); }
    void settle() { QApplication::processEvents(); }

    // One call of the owner's callback, kept whole so that the parts and the error are compared
    // from the same moment.
    struct Report
    {
        std::vector<PaymentPart> parts;
        std::optional<QString> error;
    };
    KitHost host{ThemeId::braxDark, QSize(560, 460)};
    PaymentEditor *editor = nullptr;
    std::vector<Report> reports;
};

} // namespace

TEST_F(PaymentEditorTest, StartsWithTheAmountInCashAndReportsAfterTheFirstFrame)
{
    struct Case
    {
        const char *name;
        qint64 amount;
        std::optional<Customer> customer;
        std::vector<PayMethod> offered;
        std::vector<PaymentPart> parts;
        QString status;
    };
    // Debt is offered to each customer here, credit only from a balance of 1 up: -2000 and 0 do
    // not get it. Without a customer there is just cash and card.
    const Case cases[] = {
        {"nothing to pay", 0, std::nullopt, {PayMethod::cash, PayMethod::card}, {},
         QStringLiteral("جمع پرداختها درست است")},
        {"walk-in", 150000, std::nullopt, {PayMethod::cash, PayMethod::card}, {{PayMethod::cash, 150000}},
         QStringLiteral("جمع پرداختها درست است")},
        {"customer in debt", 5000, customerWith(1, -2000), {PayMethod::cash, PayMethod::card, PayMethod::debt},
         {{PayMethod::cash, 5000}}, QStringLiteral("جمع پرداختها درست است")},
        {"customer settled", 5000, customerWith(1, 0), {PayMethod::cash, PayMethod::card, PayMethod::debt},
         {{PayMethod::cash, 5000}}, QStringLiteral("جمع پرداختها درست است")},
        {"customer with credit", 5000, customerWith(1, 1),
         {PayMethod::cash, PayMethod::card, PayMethod::credit, PayMethod::debt}, {{PayMethod::cash, 5000}},
         QStringLiteral("جمع پرداختها درست است")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the list for each case lets the size check below prove that opening reports
        // exactly once.
        reports.clear();
        delete editor;
        open(c.amount, c.customer);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].parts, c.parts);
        EXPECT_EQ(reports[0].error, std::nullopt);
        EXPECT_EQ(editor->offered(), c.offered);
        EXPECT_EQ(editor->statusText(), c.status);
        // One chip and one field per offered method, none for the others.
        for (PayMethod m : {PayMethod::cash, PayMethod::card, PayMethod::credit, PayMethod::debt}) {
            const bool shown = std::find(c.offered.begin(), c.offered.end(), m) != c.offered.end();
            auto *chip = find<OptionChip>(&host.window, QStringLiteral("payAll-") + name(m));
            // A chip that is missing and one that is hidden both count as not shown.
            EXPECT_EQ(chip && chip->isVisible(), shown) << name(m).toStdString();
            if (chip && shown) {
                EXPECT_EQ(chip->label(), PaymentEditor::allByLabel(m));
            }
            QWidget *field = input(m);
            EXPECT_EQ(field && field->isVisible(), shown) << name(m).toStdString();
        }
        // An amount of 0 leaves the cash field empty instead of showing a zero, and gives no part.
        EXPECT_EQ(text(PayMethod::cash), c.amount >= 1 ? QString::number(c.amount) : QString());
    }
}

TEST_F(PaymentEditorTest, TypedSplitsAndTheirErrors)
{
    struct Case
    {
        const char *name;
        qint64 amount;
        std::optional<Customer> customer;
        QString cash, card, credit, debt;   // typed; empty leaves the field empty
        std::vector<PaymentPart> parts;
        std::optional<QString> error;
        QString status;
    };
    const QString ok = QStringLiteral("جمع پرداختها درست است");
    // The error and the status are separate. Credit of 40000 against a balance of 25000 is an
    // error, while the status still says the sum is right because 10000 and 40000 make the 50000
    // due. An excess or a remainder shows in both: 100000 and 30000 against 120000 is 10000 too
    // much. For the two largest 64-bit figures a wrapped sum would be -2. The excess is capped at
    // the largest value instead, without the amount of 100 taken off it.
    const Case cases[] = {
        {"cash and card in Persian and Arabic-Indic digits", 120000, std::nullopt, QStringLiteral("۱۰۰۰۰۰"),
         QStringLiteral("٢٠٠٠٠"), {}, {}, {{PayMethod::cash, 100000}, {PayMethod::card, 20000}}, std::nullopt, ok},
        {"excess", 120000, std::nullopt, QStringLiteral("100000"), QStringLiteral("30000"), {}, {},
         {{PayMethod::cash, 100000}, {PayMethod::card, 30000}},
         formatToman(10000) + QStringLiteral(" بیشتر از مبلغ است"), formatToman(10000) + QStringLiteral(" اضافه است")},
        {"remainder", 120000, std::nullopt, QStringLiteral("100000"), {}, {}, {}, {{PayMethod::cash, 100000}},
         formatToman(20000) + QStringLiteral(" هنوز تقسیم نشده"), formatToman(20000) + QStringLiteral(" مانده")},
        {"a zero field gives no part", 100, std::nullopt, QStringLiteral("100"), QStringLiteral("0"), {}, {},
         {{PayMethod::cash, 100}}, std::nullopt, ok},
        {"credit above the balance", 50000, customerWith(3, 25000), QStringLiteral("10000"), {},
         QStringLiteral("40000"), {}, {{PayMethod::cash, 10000}, {PayMethod::credit, 40000}},
         QStringLiteral("اعتبار مشتری فقط ") + formatToman(25000) + QStringLiteral(" است"), ok},
        {"credit equal to the balance and debt", 50000, customerWith(3, 25000), {}, {}, QStringLiteral("25000"),
         QStringLiteral("25000"), {{PayMethod::credit, 25000}, {PayMethod::debt, 25000}}, std::nullopt, ok},
        {"sum beyond 64 bits is an excess, never a wrap", 100, std::nullopt, QStringLiteral("9223372036854775807"),
         QStringLiteral("9223372036854775807"), {}, {},
         {{PayMethod::cash, 9223372036854775807LL}, {PayMethod::card, 9223372036854775807LL}},
         formatToman(9223372036854775807LL) + QStringLiteral(" بیشتر از مبلغ است"),
         formatToman(9223372036854775807LL) + QStringLiteral(" اضافه است")},
        {"a figure beyond 64 bits reads 0", 100, std::nullopt, QStringLiteral("100"),
         QStringLiteral("99999999999999999999"), {}, {}, {{PayMethod::cash, 100}}, std::nullopt, ok},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delete editor;
        open(c.amount, c.customer);
        // Cash starts filled with the amount, so it is retyped in every case, even to empty it.
        // The other fields start empty, and a method that is not offered has no field to type
        // into.
        retype(input(PayMethod::cash), c.cash);
        if (!c.card.isEmpty())
            typeInto(input(PayMethod::card), c.card);
        if (!c.credit.isEmpty())
            typeInto(input(PayMethod::credit), c.credit);
        if (!c.debt.isEmpty())
            typeInto(input(PayMethod::debt), c.debt);
        EXPECT_TRUE(editor->isTouched());
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().parts, c.parts);
        EXPECT_EQ(reports.back().error, c.error);
        EXPECT_EQ(editor->statusText(), c.status);
    }
}

// A figure below 0 gives no part: the sum is that of the parts the owner
// hands to the store, never one the store would not count.
TEST_F(PaymentEditorTest, AFieldBelowZeroCountsForNothing)
{
    // Added plainly, 200 and -100 would make exactly the 100 due and look settled. With the
    // negative figure left out, the sum is 200 and 100 is reported as excess.
    open(100);
    editor->field(PayMethod::card)->setText(QStringLiteral("200"));
    editor->field(PayMethod::cash)->setText(QStringLiteral("-100"));
    editor->recompute();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().parts, (std::vector<PaymentPart>{{PayMethod::card, 200}}));
    EXPECT_EQ(reports.back().error, formatToman(100) + QStringLiteral(" بیشتر از مبلغ است"));
    EXPECT_EQ(editor->statusText(), formatToman(100) + QStringLiteral(" اضافه است"));
}

TEST_F(PaymentEditorTest, AllByChipsMoveTheWholeAmount)
{
    // The credit of 100000 covers the 80000, so moving everything to credit raises no error. The
    // next chip empties the credit field again, which keeps the amount from being counted twice.
    open(80000, customerWith(4, 100000));
    tap(&host.window, QStringLiteral("payAll-credit"));
    EXPECT_EQ(text(PayMethod::cash), QString());
    EXPECT_EQ(text(PayMethod::credit), QStringLiteral("80000"));
    EXPECT_EQ(reports.back().parts, (std::vector<PaymentPart>{{PayMethod::credit, 80000}}));
    EXPECT_EQ(reports.back().error, std::nullopt);
    tap(&host.window, QStringLiteral("payAll-card"));
    EXPECT_EQ(text(PayMethod::credit), QString());
    EXPECT_EQ(reports.back().parts, (std::vector<PaymentPart>{{PayMethod::card, 80000}}));

    // With nothing to pay, a chip empties every field.
    delete editor;
    open(0);
    tap(&host.window, QStringLiteral("payAll-cash"));
    EXPECT_EQ(text(PayMethod::cash), QString());
    EXPECT_TRUE(reports.back().parts.empty());
    EXPECT_EQ(reports.back().error, std::nullopt);
}

TEST_F(PaymentEditorTest, NewInputsFromTheOwner)
{
    // Before any typing the cash field follows the amount.
    open(100000);
    editor->setInputs(120000, std::nullopt);
    // The field changes at once, while the report comes later with the events. That is why the
    // count is taken after setInputs and grows by one in settle.
    EXPECT_EQ(text(PayMethod::cash), QStringLiteral("120000"));
    const std::size_t before = reports.size();
    settle();
    ASSERT_EQ(reports.size(), before + 1);
    EXPECT_EQ(reports.back().parts, (std::vector<PaymentPart>{{PayMethod::cash, 120000}}));
    // A change made by the owner does not count as typing, so the cash field would go on following
    // the amount.
    EXPECT_FALSE(editor->isTouched());

    // After typing, a new amount leaves the fields as typed.
    retype(input(PayMethod::cash), QStringLiteral("70000"));
    typeInto(input(PayMethod::card), QStringLiteral("50000"));
    editor->setInputs(150000, std::nullopt);
    settle();
    EXPECT_EQ(text(PayMethod::cash), QStringLiteral("70000"));
    EXPECT_EQ(text(PayMethod::card), QStringLiteral("50000"));
    // The typed 70000 and 50000 make 120000, which leaves 30000 of the new amount open.
    EXPECT_EQ(reports.back().error, formatToman(30000) + QStringLiteral(" هنوز تقسیم نشده"));

    // Losing the customer moves credit and debt to cash.
    delete editor;
    open(100000, customerWith(5, 90000));
    retype(input(PayMethod::cash), QStringLiteral("50000"));
    typeInto(input(PayMethod::credit), QStringLiteral("30000"));
    typeInto(input(PayMethod::debt), QStringLiteral("20000"));
    // The 30000 of credit and 20000 of debt join the 50000 already in cash, so the sum stays at
    // 100000 and no error appears.
    editor->setInputs(100000, std::nullopt);
    settle();
    EXPECT_EQ(text(PayMethod::cash), QStringLiteral("100000"));
    EXPECT_EQ(text(PayMethod::credit), QString());
    EXPECT_EQ(text(PayMethod::debt), QString());
    EXPECT_EQ(reports.back().parts, (std::vector<PaymentPart>{{PayMethod::cash, 100000}}));
    EXPECT_EQ(reports.back().error, std::nullopt);
    EXPECT_EQ(input(PayMethod::credit), nullptr);

    // Another customer without credit: the typed credit stays in the sum and
    // the parts though its field is gone.
    delete editor;
    open(40000, customerWith(5, 90000));
    retype(input(PayMethod::cash), QStringLiteral("10000"));
    typeInto(input(PayMethod::credit), QStringLiteral("30000"));
    // There is still a customer, so nothing is moved to cash. The balance of 0 takes the credit
    // field away, and the error is what tells the owner about the 30000 that is still counted.
    editor->setInputs(40000, customerWith(6, 0));
    settle();
    EXPECT_EQ(input(PayMethod::credit), nullptr);
    EXPECT_EQ(reports.back().parts,
              (std::vector<PaymentPart>{{PayMethod::cash, 10000}, {PayMethod::credit, 30000}}));
    EXPECT_EQ(reports.back().error, QStringLiteral("اعتبار مشتری فقط ") + formatToman(0) + QStringLiteral(" است"));
}
