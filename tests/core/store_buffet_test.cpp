/*
 * Covers the money taken at the counter: product sales, and the register that is counted and
 * closed. A sale checks its cart, discount and payments, then writes the sale, its items, the
 * stock moves and the payments, and adjusts the customer's balance where credit or debt is used.
 * The register adds up payments, closed sessions and sales over a window that starts just after
 * the last closing, or at the epoch when there is none, and closing it opens the next window. Both
 * groups of tests run on the same fixture under two names.
 */
#include "commerce_fixture.h"

#include <sqlite3.h>

namespace {

using Buffet = CommerceTest;
using Register = CommerceTest;

// Sorted by id, so the items come in the order they were written, which the test below uses to
// match them with the cart.
std::vector<SqlRow> saleItems(SqlDatabase &db, qint64 saleId)
{
    return db.query("SELECT session_id, product_id, name, unit_price, qty, created_at FROM items WHERE sale_id = ?"
                    " ORDER BY id",
                    {saleId});
}

} // namespace

// ---- counter sale ----

TEST_F(Buffet, SaleWritesItsRowItemsStockMovesAndPayments)
{
    const qint64 cola = addProduct("نوشابه", 20000, true, 10);
    // Added without a stock count. Selling it must leave its stock at 0 instead of taking it to
    // -1, as checked further down.
    const qint64 chips = addProduct("چیپس", 15000);
    const qint64 id = addCustomer("علی");
    giveBalance(id, 30000);

    // The total is 2 x 20000 + 15000 - 5000 = 50000, and the parts 30000 + 20000 + 0 add up to
    // exactly that. The card part of zero is allowed here but must not leave a payment row.
    const qint64 total = store->sellBuffet(id, 5000, {{cola, 2}, {chips, 1}},
                                           {{PayMethod::credit, 30000}, {PayMethod::cash, 20000}, {PayMethod::card, 0}});
    EXPECT_EQ(total, 50000);

    const SqlRow sale = *db().queryOne("SELECT * FROM sales");
    EXPECT_EQ(sale.integer("customer_id"), id);
    EXPECT_EQ(sale.integer("total"), 50000);
    EXPECT_EQ(sale.integer("discount"), 5000);
    EXPECT_TRUE(sale.isNull("note"));
    EXPECT_EQ(sale.integer("created_at"), clock.ms());
    const qint64 saleId = sale.integer("id");

    const std::vector<SqlRow> items = saleItems(db(), saleId);
    ASSERT_EQ(items.size(), 2u);
    // Items of a counter sale hang on the sale and not on a session. Name and unit price are
    // copied into the item row.
    EXPECT_TRUE(items[0].isNull("session_id"));
    EXPECT_EQ(items[0].integer("product_id"), cola);
    EXPECT_EQ(items[0].text("name"), u8("نوشابه"));
    EXPECT_EQ(items[0].integer("unit_price"), 20000);
    EXPECT_EQ(items[0].integer("qty"), 2);
    EXPECT_EQ(items[1].integer("product_id"), chips);

    EXPECT_EQ(store->product(cola)->stock, 8);
    EXPECT_EQ(count("stock_moves", "delta = -2"), 1);
    EXPECT_EQ(db().queryOne("SELECT reason FROM stock_moves ORDER BY id DESC")->text(0), u8("فروش مستقیم"));
    EXPECT_EQ(store->product(chips)->stock, 0);

    const std::vector<SqlRow> pays =
        db().query("SELECT method, amount, sale_id, customer_id FROM payments WHERE purpose = 'sale' ORDER BY id");
    // Two rows for three parts: the zero card part is skipped.
    ASSERT_EQ(pays.size(), 2u);
    EXPECT_EQ(pays[0].text("method"), QStringLiteral("credit"));
    EXPECT_EQ(pays[0].integer("sale_id"), saleId);
    EXPECT_EQ(pays[1].text("method"), QStringLiteral("cash"));
    EXPECT_EQ(store->customer(id)->balance, 0);
    expectInvariants();
}

TEST_F(Buffet, DiscountAboveTheSumGivesTotalZeroAndNeedsNoPayment)
{
    const qint64 tea = addProduct("چای", 3000);
    // 2 x 3000 = 6000 less 10000 would be -4000, so the total stops at 0. The discount is stored
    // as it was given, not cut down to 6000.
    EXPECT_EQ(store->sellBuffet(std::nullopt, 10000, {{tea, 2}}, {}), 0);
    const SqlRow sale = *db().queryOne("SELECT total, discount, customer_id FROM sales");
    EXPECT_EQ(sale.integer("total"), 0);
    EXPECT_EQ(sale.integer("discount"), 10000);
    EXPECT_TRUE(sale.isNull("customer_id"));
    EXPECT_EQ(count("payments"), 0);
}

TEST_F(Buffet, SaleRefusals)
{
    const qint64 cola = addProduct("نوشابه", 20000, true, 3);
    // Tea has no stock count, so its huge quantities in the last two cases get as far as the money
    // check.
    const qint64 tea = addProduct("چای", 3000);
    const qint64 id = addCustomer("علی");
    giveBalance(id, 1000);
    const std::vector<PaymentPart> cash60 = {{PayMethod::cash, 60000}};
    struct Case
    {
        const char *label;
        std::optional<qint64> customer;
        qint64 discount;
        std::vector<CartLine> cart;
        std::vector<PaymentPart> parts;
        QString message;
    };
    // In the two stock cases the cash is exactly right, 4 x 20000 + 3000 = 83000, so stock is the
    // sole reason to refuse; the split one shows that quantities are added up per product. 3000 x
    // 3074457345618259 is 9223372036854777000, above the 64-bit limit of 9223372036854775807. One
    // unit less gives 9223372036854774000, which fits until the cola adds 20000.
    const std::vector<Case> cases = {
        {"empty cart", std::nullopt, 0, {}, {}, u8("سبد خالی است")},
        {"negative discount", std::nullopt, -1, {{tea, 1}}, {}, u8("تخفیف نمیتواند منفی باشد")},
        {"zero quantity", std::nullopt, 0, {{tea, 1}, {cola, 0}}, {}, u8("تعداد باید بیشتر از صفر باشد")},
        {"unknown product", std::nullopt, 0, {{tea, 1}, {cola + 10, 1}}, {}, u8("محصول پیدا نشد")},
        {"short of stock", std::nullopt, 0, {{tea, 1}, {cola, 4}}, {{PayMethod::cash, 83000}},
         u8("موجودی «نوشابه» فقط 3 عدد است")},
        {"one product on two lines above its stock", std::nullopt, 0, {{cola, 2}, {tea, 1}, {cola, 2}},
         {{PayMethod::cash, 83000}}, u8("موجودی «نوشابه» فقط 3 عدد است")},
        {"payments short", std::nullopt, 0, {{cola, 3}}, {{PayMethod::cash, 50000}},
         u8("جمع پرداختها با مبلغ نهایی نمیخواند")},
        {"credit without customer", std::nullopt, 0, {{cola, 3}}, {{PayMethod::credit, 60000}},
         u8("برای پرداخت با اعتبار یا نسیه اول مشتری را انتخاب کن")},
        {"credit above the balance", id, 0, {{cola, 3}}, {{PayMethod::credit, 60000}},
         u8("اعتبار «علی» برای این مبلغ کافی نیست")},
        {"a line beyond 64 bits", std::nullopt, 0, {{tea, 3074457345618259LL}}, {}, u8("مبلغ بیش از حد بزرگ است")},
        {"a sum beyond 64 bits", std::nullopt, 0, {{tea, 3074457345618258LL}, {cola, 1}}, {},
         u8("مبلغ بیش از حد بزرگ است")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused([&] { store->sellBuffet(c.customer, c.discount, c.cart, c.parts); }, c.message);
    }
    // The whole stock in one cart is fine, also split over two lines.
    EXPECT_EQ(store->sellBuffet(std::nullopt, 0, {{cola, 1}, {cola, 2}}, cash60), 60000);
    // Three were in stock and three were sold. The sale could not have gone through if one of the
    // refused carts had taken anything.
    EXPECT_EQ(store->product(cola)->stock, 0);
    expectInvariants();
}

TEST_F(Buffet, DebtSaleOnACustomerLowersTheBalance)
{
    const qint64 tea = addProduct("چای", 3000);
    const qint64 id = addCustomer("علی");
    store->sellBuffet(id, 0, {{tea, 3}}, {{PayMethod::debt, 9000}});
    // Debt needs no credit beforehand: the balance goes from 0 to -9000 and is recorded as a
    // wallet move of its own kind.
    EXPECT_EQ(store->customer(id)->balance, -9000);
    EXPECT_EQ(store->walletMoves(id)[0].kind, QStringLiteral("debt_add"));
    expectInvariants();
}

// ---- register ----

TEST_F(Register, SummaryWithoutClosingsCoversEverythingSinceTheEpoch)
{
    // Without a closing there is nothing to start from, so the window opens at the epoch and old
    // entries are still counted.
    const RegisterSummary s = store->registerSummary();
    EXPECT_EQ(s.from, QDateTime::fromMSecsSinceEpoch(0));
    EXPECT_EQ(s.cash + s.card + s.credit + s.debt + s.sessions + s.sales + s.topups, 0);
    EXPECT_FALSE(store->lastClosing());
    EXPECT_TRUE(store->registerClosings().empty());
}

TEST_F(Register, SummaryAddsEachFigureOfTheWindow)
{
    const qint64 tea = addProduct("چای", 10000);
    const qint64 id = addCustomer("علی");
    store->topUp(id, 50000, PayMethod::cash);
    store->topUp(id, 20000, PayMethod::card);
    // The four parts add up to 3 x 10000, so each payment method gets its own share of one sale.
    store->sellBuffet(id, 0, {{tea, 3}}, {{PayMethod::credit, 10000}, {PayMethod::debt, 5000},
                                          {PayMethod::cash, 7000}, {PayMethod::card, 8000}});
    const qint64 session = addSession(addDevice());
    clock.advanceSeconds(600);
    // The session is closed directly in the table, which keeps pricing out of this test. Its
    // amount feeds the sessions figure and the payment written next feeds the cash figure.
    db().exec("UPDATE sessions SET status = 'closed', ended_at = ?, amount = 40000 WHERE id = ?",
              {clock.ms(), session});
    store->transaction([&] {
        store->writePayments({{PayMethod::cash, 40000}}, clock.now(), std::nullopt, QStringLiteral("session"), session);
    });
    // A payment in the future of the window does not count yet.
    db().exec("INSERT INTO payments(purpose, method, amount, created_at) VALUES('sale', 'cash', 999, ?)",
              {clock.ms() + 1});

    const RegisterSummary s = store->registerSummary(clock.now());
    // Cash from the top-up, the sale and the session together, 97000. Figures by method and
    // figures by source are two views of the same money, so they must not be added to each other.
    EXPECT_EQ(s.cash, 50000 + 7000 + 40000);
    EXPECT_EQ(s.card, 20000 + 8000);
    EXPECT_EQ(s.credit, 10000);
    EXPECT_EQ(s.debt, 5000);
    EXPECT_EQ(s.sessions, 40000);
    // The sale counts with its full total, however it was paid.
    EXPECT_EQ(s.sales, 30000);
    EXPECT_EQ(s.topups, 70000);
}

TEST_F(Register, ClosingStoresTheFiguresAndStartsTheNextWindow)
{
    const qint64 id = addCustomer("علی");
    store->topUp(id, 50000, PayMethod::cash);
    store->topUp(id, 20000, PayMethod::card);
    clock.advanceSeconds(60);

    const RegisterClosing first = store->closeRegister(45000, u8("  کسری  "));
    EXPECT_EQ(first.closedAt, clock.now());
    EXPECT_EQ(first.cardTotal, 20000);
    EXPECT_EQ(first.cashCounted, 45000);
    // The difference is counted minus expected, 45000 - 50000, so a shortage is negative.
    EXPECT_EQ(first.diff, -5000);
    // Top-ups bring cash in but are no revenue: nothing has been sold yet.
    EXPECT_EQ(first.revenue, 0);
    EXPECT_EQ(first.note, u8("کسری"));
    const SqlRow row = *db().queryOne("SELECT from_at, cash_expected FROM register_closings");
    EXPECT_EQ(row.integer("from_at"), 0);
    EXPECT_EQ(row.integer("cash_expected"), 50000);

    // A payment in the closing's own millisecond belonged to it.
    db().exec("INSERT INTO payments(purpose, method, amount, created_at) VALUES('sale', 'cash', 5, ?)", {clock.ms()});
    EXPECT_EQ(store->registerSummary().from, clock.now());
    EXPECT_EQ(store->registerSummary().cash, 0);

    // Nothing was taken since the first closing, so a count of 0 leaves no difference. The blank
    // note is stored as none.
    const RegisterClosing second = store->closeRegister(0, u8(" "));
    EXPECT_EQ(second.cardTotal + second.cashCounted + second.diff + second.revenue, 0);
    EXPECT_FALSE(second.note);
    // The clock has not moved since the first closing, so the second window begins at that
    // closing's own time.
    EXPECT_EQ(db().queryOne("SELECT from_at FROM register_closings ORDER BY id DESC")->integer(0), clock.ms());
    EXPECT_EQ(store->registerClosings().size(), 2u);
}

TEST_F(Register, ClosingRefusals)
{
    // Tested before any session is open, so the negative amount is the reason for the refusal.
    expectRefused([&] { store->closeRegister(-1, QString()); }, u8("مبلغ شمردهشده نمیتواند منفی باشد"));
    addSession(addDevice(QStringLiteral("PC 1")), "active");
    addSession(addDevice(QStringLiteral("PC 2")), "paused");
    // A closed session does not count as open, which is why the message below says 2 and not 3.
    // Active and paused ones both block the closing.
    closeSessionRow(addSession(addDevice(QStringLiteral("PC 3")), "active"));
    expectRefused([&] { store->closeRegister(0, QString()); },
                  u8("2 نشست هنوز باز است؛ اول نشستها را ببند تا حساب کامل باشد"));
}

TEST_F(Register, HistoryHoldsTheFifteenNewestWithTiesByIdDescending)
{
    for (int i = 0; i < 18; ++i) {
        // The counted amount serves as a label: i tells which closing this is.
        store->closeRegister(i, QString());
        // The clock moves after each third closing, so groups of three share a time and their
        // order depends on the id.
        if (i % 3 == 2)
            clock.advanceSeconds(60);
    }
    // Closings of one millisecond come highest id first.
    const std::vector<RegisterClosing> history = store->registerClosings();
    ASSERT_EQ(history.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(history[i].cashCounted, 17 - i);
    EXPECT_EQ(store->lastClosing()->cashCounted, 17);
}

// The register's figures and the day's takings read a window of closed
// sessions and sales through indexes, not by walking the whole history.
TEST_F(Register, SummaryAndDayFiguresReadTheirWindowThroughIndexes)
{
    std::vector<std::string> statements;
    // SQLite calls back with each statement as it starts to run. The lambda has to be free of
    // captures to pass as a C callback, so the list travels through the context argument instead.
    sqlite3_trace_v2(
        db().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *list, void *stmt, void *) {
            // sqlite3_sql gives the text with its placeholders still in it, so it can be prepared
            // again below with any values.
            static_cast<std::vector<std::string> *>(list)->push_back(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt)));
            return 0;
        },
        &statements);
    store->registerSummary();
    store->dayStats(clock.now().addDays(-1), clock.now());
    // Tracing has to stop before the plans are read. The EXPLAIN statements run on the same
    // connection and would otherwise be added to the list while the loop walks it.
    sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);

    // Makes sure the trace caught something; with an empty list the loop would pass without
    // checking anything.
    ASSERT_GE(statements.size(), 4u);
    for (const std::string &sql : statements) {
        SCOPED_TRACE(sql);
        SqlStatement plan(db().handle(), "EXPLAIN QUERY PLAN " + sql);
        // EXPLAIN QUERY PLAN describes the statement without running it, so the values do not
        // matter, but their number has to match the placeholders.
        SqlParams params(static_cast<std::size_t>(plan.parameterCount()), SqlValue(qint64(1)));
        for (const SqlRow &row : plan.query(params)) {
            const QString detail = row.text("detail");
            SCOPED_TRACE(detail.toStdString());
            // In SQLite's plan SCAN means going through a table from end to end, while a lookup of
            // a range in an index is shown as SEARCH.
            for (const char *history : {"SCAN sessions", "SCAN sales", "SCAN payments"})
                EXPECT_FALSE(detail.startsWith(QLatin1String(history)));
        }
    }
}
