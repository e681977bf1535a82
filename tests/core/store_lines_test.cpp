/*
 * Checks that a session's lines, its stored items total and product stock change together when
 * items are added or taken back. The tests start from the session made in SetUp, call the store,
 * then read the result through the store and through direct SQL, so the saved columns and stock
 * moves are checked as well. Refusals are listed in tables and passed to expectRefused with their
 * exact message. Some states, such as a paused session or a counter-sale line, are written
 * straight into the database before the store is called.
 */
#include "commerce_fixture.h"

namespace {

class Lines : public CommerceTest
{
protected:
    void SetUp() override
    {
        CommerceTest::SetUp();
        session = addSession(addDevice());
    }

    // Reads the saved column itself, not a sum worked out from the lines, so a total that was not
    // refreshed shows up. The session must exist.
    qint64 itemsTotalColumn(qint64 id)
    {
        return db().queryOne("SELECT items_total FROM sessions WHERE id = ?", {id})->integer(0);
    }

    // Ordered by id, so back() is the latest move.
    std::vector<SqlRow> movesOf(qint64 productId)
    {
        return db().query("SELECT delta, reason, created_at FROM stock_moves WHERE product_id = ? ORDER BY id",
                          {productId});
    }

    qint64 session = 0;
};

} // namespace

TEST_F(Lines, SameProductAndPriceGrowOneLineANewPriceStartsAnother)
{
    const qint64 cola = addProduct("نوشابه", 20000);
    EXPECT_EQ(store->addSessionItem(session, cola), 20000);
    EXPECT_EQ(store->addSessionItem(session, cola), 40000);
    EXPECT_EQ(store->addSessionItem(session, cola), 60000);
    std::vector<LineItem> lines = store->sessionItems(session);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (LineItem{lines[0].id, cola, u8("نوشابه"), 20000, 3}));
    EXPECT_EQ(itemsTotalColumn(session), 60000);
    EXPECT_EQ(db().queryOne("SELECT created_at FROM items")->integer(0), clock.ms());

    // Passing the id of cola edits that product. Its price goes from 20000 to 25000, so the next
    // unit cannot join the old line: 3 × 20000 + 25000 = 85000.
    store->saveProduct(u8("نوشابه بزرگ"), std::nullopt, 25000, false, 0, 0, cola);
    EXPECT_EQ(store->addSessionItem(session, cola), 85000);
    lines = store->sessionItems(session);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].name, u8("نوشابه بزرگ"));
    EXPECT_EQ(lines[1].unitPrice, 25000);
    EXPECT_EQ(lines[1].qty, 1);
    EXPECT_EQ(lines[0].name, u8("نوشابه")) << "lines keep the name they were made with";
    expectInvariants();
}

TEST_F(Lines, TrackedStockIsTakenPerUnitUntrackedStockIsLeftAlone)
{
    const qint64 tracked = addProduct("آب", 5000, true, 2);
    const qint64 loose = addProduct("چای", 3000, false);
    store->addSessionItem(session, tracked);
    for (int i = 0; i < 5; ++i)
        store->addSessionItem(session, loose);
    EXPECT_EQ(store->product(tracked)->stock, 1);
    EXPECT_EQ(store->product(loose)->stock, 0);
    const std::vector<SqlRow> moves = movesOf(tracked);
    // The opening stock of 2 is the first move and the sale of one unit the second, which leaves
    // 1.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].integer("delta"), -1);
    EXPECT_EQ(moves[1].text("reason"), u8("فروش در نشست"));
    EXPECT_TRUE(movesOf(loose).empty());
    expectInvariants();
}

TEST_F(Lines, AddRefusals)
{
    const qint64 empty = addProduct("کیک", 9000, true, 0);
    const qint64 cola = addProduct("نوشابه", 20000);
    const qint64 closed = addSession(addDevice(QStringLiteral("PC 2")));
    closeSessionRow(closed);
    store->addSessionItem(session, cola);
    // Adding 100 to an id points past the rows made here. The out-of-stock message carries the
    // product's name and remaining count.
    const struct
    {
        const char *label;
        qint64 session;
        qint64 product;
        QString message;
    } cases[] = {
        {"closed session", closed, cola, u8("این نشست باز نیست")},
        {"missing session", closed + 100, cola, u8("این نشست باز نیست")},
        {"missing product", session, cola + 100, u8("محصول پیدا نشد")},
        {"out of stock", session, empty, u8("موجودی «کیک» فقط 0 عدد است")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused([&] { store->addSessionItem(c.session, c.product); }, c.message);
    }
}

TEST_F(Lines, PausedSessionAcceptsLinesAndArchivedProductsAreStillSold)
{
    // Status and paused_at are set together, since a paused session needs the time its pause
    // began.
    db().exec("UPDATE sessions SET status = 'paused', paused_at = ? WHERE id = ?", {clock.ms(), session});
    const qint64 p = addProduct("پفک", 8000);
    store->archiveProduct(p);
    EXPECT_EQ(store->addSessionItem(session, p), 8000);
    store->removeSessionItem(store->sessionItems(session)[0].id);
    EXPECT_TRUE(store->sessionItems(session).empty());
}

TEST_F(Lines, TakingBackRestocksOneUnitAndDeletesTheLastOne)
{
    const qint64 water = addProduct("آب", 5000, true, 10);
    store->addSessionItem(session, water);
    store->addSessionItem(session, water);
    const qint64 line = store->sessionItems(session)[0].id;
    // Moves the clock past the sale, so the created_at check below can tell the time of the return
    // from the time of the sale.
    clock.advanceSeconds(30);

    store->removeSessionItem(line);
    std::vector<LineItem> lines = store->sessionItems(session);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].qty, 1);
    EXPECT_EQ(itemsTotalColumn(session), 5000);
    // 10 in stock, two sold, one returned: 9. The line keeps its id while its quantity drops from
    // 2 to 1, so the same id is used again below to remove the last unit.
    EXPECT_EQ(store->product(water)->stock, 9);
    const std::vector<SqlRow> moves = movesOf(water);
    EXPECT_EQ(moves.back().integer("delta"), 1);
    EXPECT_EQ(moves.back().text("reason"), u8("برگشت از نشست"));
    EXPECT_EQ(moves.back().integer("created_at"), clock.ms());

    store->removeSessionItem(line);
    EXPECT_TRUE(store->sessionItems(session).empty());
    EXPECT_EQ(itemsTotalColumn(session), 0);
    EXPECT_EQ(store->product(water)->stock, 10);
    expectInvariants();
}

TEST_F(Lines, TakingBackRestocksArchivedProductsButNotUntrackedOnes)
{
    const qint64 archived = addProduct("کیک", 9000, true, 5);
    const qint64 stopped = addProduct("آب", 5000, true, 5);
    store->addSessionItem(session, archived);
    store->addSessionItem(session, stopped);
    store->archiveProduct(archived);
    store->saveProduct(u8("آب"), std::nullopt, 5000, false, 0, 0, stopped);

    for (const LineItem &line : store->sessionItems(session))
        store->removeSessionItem(line.id);
    EXPECT_EQ(store->product(archived)->stock, 5);
    // The sale took stock from 5 to 4, then tracking was switched off. Neither the 0 passed to
    // saveProduct nor the return changes that 4, and the moves stay at two: opening stock and
    // sale.
    EXPECT_EQ(store->product(stopped)->stock, 4);
    EXPECT_EQ(movesOf(stopped).size(), 2u);
}

TEST_F(Lines, RemoveRefusals)
{
    const qint64 cola = addProduct("نوشابه", 20000);
    const qint64 other = addSession(addDevice(QStringLiteral("PC 2")));
    store->addSessionItem(other, cola);
    const qint64 frozen = store->sessionItems(other)[0].id;
    closeSessionRow(other);
    db().exec("INSERT INTO sales(total, created_at) VALUES(20000, 1)");
    // The argument is evaluated before the insert runs, so lastInsertId() still gives the sale.
    // The call after it gives the new line.
    db().exec("INSERT INTO items(sale_id, product_id, name, unit_price, qty, created_at) VALUES(?, ?, 'x', 1, 1, 1)",
              {db().lastInsertId(), cola});
    const qint64 saleLine = db().lastInsertId();

    const struct
    {
        const char *label;
        qint64 item;
        QString message;
    } cases[] = {
        {"no such line", saleLine + 10, u8("این ردیف پیدا نشد")},
        {"a counter-sale line", saleLine, u8("این ردیف پیدا نشد")},
        {"closed session", frozen, u8("نشست بسته شده و دیگر قابل ویرایش نیست")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused([&] { store->removeSessionItem(c.item); }, c.message);
    }
}

TEST_F(Lines, ItemsTotalOfASessionWithoutLinesIsZero)
{
    EXPECT_EQ(store->itemsTotalOf(session), 0);
    // A wrong value is planted first; with 0 already in the column, a refresh that did nothing
    // would pass too.
    db().exec("UPDATE sessions SET items_total = 777 WHERE id = ?", {session});
    store->refreshItemsTotal(session);
    EXPECT_EQ(itemsTotalColumn(session), 0);
}
