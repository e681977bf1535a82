/*
 * Checks how the payment for a bill is split and then booked. validatePayments compares the parts
 * with the total and the customer's balance, then returns the parts that count. writePayments
 * stores such parts as payment rows and moves the customer's wallet for credit and debt. The tests
 * call writePayments inside a transaction they open themselves, so a refusal later in that
 * transaction must take the booked parts back. The validation tests run tables of cases, with each
 * label put into the failure trace.
 */
#include "commerce_fixture.h"

namespace {

using Payments = CommerceTest;

const PaymentPart cash(qint64 a)
{
    return {PayMethod::cash, a};
}
const PaymentPart card(qint64 a)
{
    return {PayMethod::card, a};
}
const PaymentPart credit(qint64 a)
{
    return {PayMethod::credit, a};
}
const PaymentPart debt(qint64 a)
{
    return {PayMethod::debt, a};
}

} // namespace

TEST_F(Payments, ValidateAcceptsExactSplitsAndDropsZeroParts)
{
    const qint64 rich = addCustomer("پولدار");
    giveBalance(rich, 1000);
    const qint64 owing = addCustomer("بدهکار");
    // A balance below zero means the customer owes money: -5000 is 5000 of open debt.
    giveBalance(owing, -5000);

    struct Case
    {
        const char *label;
        qint64 total;
        std::vector<PaymentPart> parts;
        std::optional<qint64> customer;
        std::vector<PaymentPart> accepted;
    };
    // Credit may use up the balance exactly, and its parts count together: 400 + 600 against 1000.
    // Debt is not measured against the balance: 90000 passes with a balance of 1000, and a
    // customer already at -5000 may owe 700 more.
    const std::vector<Case> cases = {
        {"nothing to pay", 0, {cash(0), card(0)}, std::nullopt, {}},
        {"cash and card", 500, {cash(300), card(200)}, std::nullopt, {cash(300), card(200)}},
        {"zero parts dropped in order", 500, {card(0), cash(500), debt(0)}, std::nullopt, {cash(500)}},
        {"credit equal to the balance", 1000, {credit(1000)}, rich, {credit(1000)}},
        {"credit in two parts", 1000, {credit(400), cash(0), credit(600)}, rich, {credit(400), credit(600)}},
        {"debt of any size", 90000, {debt(90000)}, rich, {debt(90000)}},
        {"debt on a debtor", 1000, {debt(700), cash(300)}, owing, {debt(700), cash(300)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(store->validatePayments(c.total, c.parts, c.customer), c.accepted);
    }
}

TEST_F(Payments, ValidateRefusals)
{
    const qint64 id = addCustomer("علی");
    giveBalance(id, 1000);
    struct Case
    {
        const char *label;
        qint64 total;
        std::vector<PaymentPart> parts;
        std::optional<qint64> customer;
        QString message;
    };
    // Several rows are built so that one check alone can catch them. 600 - 100 equals the total of
    // 500, so the sign of each part must be tested. The overflowing row would wrap in 64 bits to
    // -2, and adding 6 gives exactly the total of 4, so a plain wrapped sum would pass. The two
    // credits of 600 each fit a balance of 1000 but not together.
    const std::vector<Case> cases = {
        {"negative part", 500, {cash(600), card(-100)}, std::nullopt, u8("مبلغ پرداخت نمیتواند منفی باشد")},
        {"sum below the total", 490, {cash(300), card(200)}, std::nullopt, u8("جمع پرداختها با مبلغ نهایی نمیخواند")},
        {"no parts for a total", 100, {}, std::nullopt, u8("جمع پرداختها با مبلغ نهایی نمیخواند")},
        {"sum that overflows", 4,
         {cash(std::numeric_limits<qint64>::max()), cash(std::numeric_limits<qint64>::max()), cash(6)},
         std::nullopt, u8("جمع پرداختها با مبلغ نهایی نمیخواند")},
        {"credit without customer", 100, {credit(100)}, std::nullopt,
         u8("برای پرداخت با اعتبار یا نسیه اول مشتری را انتخاب کن")},
        {"debt without customer", 100, {debt(100)}, std::nullopt,
         u8("برای پرداخت با اعتبار یا نسیه اول مشتری را انتخاب کن")},
        {"unknown customer", 100, {debt(100)}, id + 7, u8("مشتری پیدا نشد")},
        {"credit one above the balance", 1001, {credit(1001)}, id, u8("اعتبار «علی» برای این مبلغ کافی نیست")},
        {"credit parts together above the balance", 1200, {credit(600), credit(600)}, id,
         u8("اعتبار «علی» برای این مبلغ کافی نیست")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused([&] { store->validatePayments(c.total, c.parts, c.customer); }, c.message);
    }
}

TEST_F(Payments, WriteRecordsEachPartAndMovesTheBalanceForCreditAndDebt)
{
    const qint64 id = addCustomer("علی");
    giveBalance(id, 1000);
    const qint64 session = addSession(addDevice());
    // Two minutes ahead of the clock, so the created_at checks prove that the passed instant is
    // stored and not the current time.
    const QDateTime at = clock.now().addSecs(120);
    store->transaction([&] {
        // The zero card part is dropped here, which leaves three rows to write. The balance goes
        // 1000 - 1000 - 3000 = -3000; cash does not touch it.
        const auto parts = store->validatePayments(6000, {cash(2000), credit(1000), debt(3000), card(0)}, id);
        store->writePayments(parts, at, id, QStringLiteral("session"), session);
    });

    EXPECT_EQ(store->customer(id)->balance, -3000);
    const std::vector<WalletMove> moves = store->walletMoves(id);
    // Newest move first: the debt was written after the credit, so it comes at index 0. The 2000
    // in cash has no wallet move.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].kind, QStringLiteral("debt_add"));
    EXPECT_EQ(moves[0].delta, -3000);
    EXPECT_FALSE(moves[0].note);
    EXPECT_EQ(moves[0].createdAt, at);
    EXPECT_EQ(moves[1].kind, QStringLiteral("credit_use"));
    EXPECT_EQ(moves[1].delta, -1000);

    const std::vector<SqlRow> rows = db().query(
        "SELECT purpose, session_id, sale_id, customer_id, method, amount, created_at FROM payments"
        " WHERE purpose = 'session' ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    const char *methods[] = {"cash", "credit", "debt"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].text("method"), QString::fromLatin1(methods[i]));
        EXPECT_EQ(rows[i].integer("session_id"), session);
        EXPECT_TRUE(rows[i].isNull("sale_id"));
        EXPECT_EQ(rows[i].integer("customer_id"), id);
        EXPECT_EQ(rows[i].integer("created_at"), at.toMSecsSinceEpoch());
    }
    EXPECT_EQ(store->sessionPayments(session),
              (std::vector<SessionPayment>{{2000, QStringLiteral("cash")},
                                           {1000, QStringLiteral("credit")},
                                           {3000, QStringLiteral("debt")}}));
    EXPECT_TRUE(store->sessionPayments(session + 1).empty());
    expectInvariants();
}

TEST_F(Payments, CreditEqualToTheBalanceLeavesZero)
{
    const qint64 id = addCustomer("علی");
    giveBalance(id, 2500);
    // No session id is passed here, as the purpose is a sale.
    store->transaction([&] {
        store->writePayments(store->validatePayments(2500, {credit(2500)}, id), clock.now(), id, QStringLiteral("sale"));
    });
    EXPECT_EQ(store->customer(id)->balance, 0);
    EXPECT_EQ(count("wallet_moves", "kind = 'credit_use' AND delta = -2500"), 1);
    expectInvariants();
}

TEST_F(Payments, ARefusalLaterInTheCallersTransactionTakesThePaymentsBack)
{
    const qint64 id = addCustomer("علی");
    giveBalance(id, 1000);
    expectRefused(
        [&] {
            store->transaction([&] {
                store->writePayments({credit(1000), cash(50)}, clock.now(), id, QStringLiteral("sale"));
                // 5 against a total of 10 is refused after the credit has already been written.
                // The exception leaves the transaction, so the balance must be 1000 again and not
                // 0.
                store->validatePayments(10, {cash(5)}, std::nullopt);
            });
        },
        u8("جمع پرداختها با مبلغ نهایی نمیخواند"));
    EXPECT_EQ(store->customer(id)->balance, 1000);
}
