/*
 * Checks the product catalogue and its stock bookkeeping. saveProduct creates a product when no id
 * is given and edits one otherwise, while adjustStock is the way used here to change stock
 * afterwards. Stock changes leave rows in stock_moves, so several tests compare the product's
 * stock with those rows. Archived products leave the list and give up their name, but can still be
 * read by id. The refusal tests go through tables of bad input and expect an exact message for
 * each.
 */
#include "commerce_fixture.h"

#include "core/sql_error.h"

namespace {

using Products = CommerceTest;

std::vector<QString> namesOf(const std::vector<Product> &list)
{
    std::vector<QString> names;
    for (const Product &p : list)
        names.push_back(p.name);
    return names;
}

} // namespace

TEST_F(Products, NewTrackedProductStartsWithOneInitialStockMove)
{
    // The padding around the name and the category is trimmed before storing, as the checks below
    // show.
    const qint64 id = store->saveProduct(u8("  نوشابه "), u8("  نوشیدنی "), 25000, true, 12, 3);
    const Product p = *store->product(id);
    EXPECT_EQ(p.name, u8("نوشابه"));
    EXPECT_EQ(p.category, u8("نوشیدنی"));
    EXPECT_EQ(p.price, 25000);
    EXPECT_TRUE(p.trackStock);
    EXPECT_EQ(p.stock, 12);
    EXPECT_EQ(p.minStock, 3);
    const std::vector<SqlRow> moves = db().query("SELECT product_id, delta, reason, created_at FROM stock_moves");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].integer("product_id"), id);
    EXPECT_EQ(moves[0].integer("delta"), 12);
    EXPECT_EQ(moves[0].text("reason"), u8("موجودی اولیه"));
    EXPECT_EQ(moves[0].integer("created_at"), clock.ms());

    // Stock 0 writes no move; an untracked product stores 0 whatever was passed.
    const qint64 empty = store->saveProduct(u8("چیپس"), u8(" "), 10000, true, 0, 0);
    // A category of blanks is stored as no category, the same as passing none.
    EXPECT_FALSE(store->product(empty)->category);
    const qint64 free = store->saveProduct(u8("چای"), std::nullopt, 5000, false, 40, 0);
    EXPECT_EQ(store->product(free)->stock, 0);
    EXPECT_EQ(count("stock_moves"), 1);
    expectInvariants();
}

TEST_F(Products, NegativeInitialStockIsStoredWithItsMove)
{
    const qint64 id = store->saveProduct(u8("کیک"), std::nullopt, 10000, true, -2, 0);
    EXPECT_EQ(store->product(id)->stock, -2);
    EXPECT_EQ(count("stock_moves", "delta = -2"), 1);
    expectInvariants();
}

TEST_F(Products, NewProductAndItsFirstStockMoveAreOneChange)
{
    // The trigger lets the product row go in and then makes the insert of its stock move fail. An
    // unchanged dump afterwards proves that the product row was rolled back too.
    db().execBatch("CREATE TRIGGER no_moves BEFORE INSERT ON stock_moves BEGIN SELECT RAISE(ABORT, 'broken'); END");
    const QString before = dump();
    EXPECT_THROW(store->saveProduct(u8("کیک"), std::nullopt, 10000, true, 5, 0), SqlError);
    EXPECT_EQ(dump(), before);
}

TEST_F(Products, EditingNeverChangesTheStock)
{
    const qint64 id = store->saveProduct(u8("چای"), std::nullopt, 5000, false, 0, 0);
    // With an id the stock argument is ignored: 99 is passed, yet the stock stays 0 and no move
    // appears, even though this edit switches tracking on.
    EXPECT_EQ(store->saveProduct(u8("چای سبز"), u8("گرم"), 6000, true, 99, 2, id), id);
    Product p = *store->product(id);
    EXPECT_EQ(p.name, u8("چای سبز"));
    EXPECT_TRUE(p.trackStock);
    EXPECT_EQ(p.stock, 0);
    EXPECT_EQ(count("stock_moves"), 0);

    const qint64 tracked = addProduct("آب", 3000, true, 7);
    // Switching tracking off keeps the last stock of 7 and its single initial move, so the two
    // still agree.
    store->saveProduct(u8("آب"), std::nullopt, 3500, false, 0, 0, tracked);
    p = *store->product(tracked);
    EXPECT_FALSE(p.trackStock);
    EXPECT_EQ(p.stock, 7);
    EXPECT_EQ(count("stock_moves"), 1);
}

TEST_F(Products, SaveRefusals)
{
    addProduct("Cola", 20000);
    const qint64 archived = addProduct("پفک", 8000);
    store->archiveProduct(archived);
    const qint64 own = addProduct("Cake", 9000);
    struct Case
    {
        const char *label;
        const char *name;
        qint64 price;
        qint64 minStock;
        std::optional<qint64> id;
        QString message;
    };
    // When price and minimum are both negative, the price is reported. Names are trimmed and
    // compared without regard to case, so " COLA " collides with "Cola", and the message shows the
    // trimmed spelling that was typed. The rename row passes an id of its own, which shows that
    // edits are checked against other products as well.
    const std::vector<Case> cases = {
        {"blank name", "  ", 100, 0, std::nullopt, u8("نام محصول را وارد کن")},
        {"negative price", "x", -1, 0, std::nullopt, u8("قیمت نمیتواند منفی باشد")},
        {"negative minimum", "x", 0, -1, std::nullopt, u8("حداقل موجودی نمیتواند منفی باشد")},
        {"price before minimum", "x", -1, -1, std::nullopt, u8("قیمت نمیتواند منفی باشد")},
        {"same name in other case", " COLA ", 100, 0, std::nullopt, u8("محصولی با نام «COLA» از قبل هست")},
        {"renamed onto another", "cola", 100, 0, own, u8("محصولی با نام «cola» از قبل هست")},
        {"product that is not there", "z", 100, 0, own + 100, u8("محصول پیدا نشد")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused([&] { store->saveProduct(u8(c.name), std::nullopt, c.price, true, 5, c.minStock, c.id); },
                      c.message);
    }
    // An archived product's name is free; a product may keep its own name.
    EXPECT_NO_THROW(addProduct("پفک", 8000));
    // CAKE differs from the stored Cake only in case, so the duplicate check has to leave out the
    // product being edited.
    EXPECT_NO_THROW(store->saveProduct(u8("CAKE"), std::nullopt, 9000, false, 0, 0, own));
}

TEST_F(Products, ListHasProductsWithoutCategoryFirstThenByCategoryAndName)
{
    store->saveProduct(u8("ب"), u8("نوشیدنی"), 1, false, 0, 0);
    store->saveProduct(u8("الف"), u8("نوشیدنی"), 1, false, 0, 0);
    store->saveProduct(u8("ج"), u8("تنقلات"), 1, false, 0, 0);
    store->saveProduct(u8("ی"), std::nullopt, 1, false, 0, 0);
    store->saveProduct(u8("د"), std::nullopt, 1, false, 0, 0);
    const qint64 gone = store->saveProduct(u8("ه"), std::nullopt, 1, false, 0, 0);
    store->archiveProduct(gone);
    // The products were saved in another order, so this order comes from sorting: two without a
    // category, then the two categories by name, each sorted by product name inside.
    EXPECT_EQ(namesOf(store->products()),
              (std::vector<QString>{u8("د"), u8("ی"), u8("ج"), u8("الف"), u8("ب")}));
    EXPECT_TRUE(store->product(gone)) << "archived products are still found by id";
}

TEST_F(Products, AdjustStock)
{
    const qint64 id = addProduct("آب", 3000, true, 3);
    // 3 + 5 - 8 = 0, so taking out the very last piece is allowed. The first of the three moves
    // below is the initial stock of 3.
    store->adjustStock(id, 5, u8("ورود کالا"));
    store->adjustStock(id, -8, u8("ضایعات"));
    EXPECT_EQ(store->product(id)->stock, 0);
    const std::vector<SqlRow> moves = db().query("SELECT delta, reason FROM stock_moves ORDER BY id");
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[1].integer("delta"), 5);
    EXPECT_EQ(moves[1].text("reason"), u8("ورود کالا"));
    EXPECT_EQ(moves[2].integer("delta"), -8);
    expectInvariants();
}

TEST_F(Products, AdjustStockRefusals)
{
    const qint64 tracked = addProduct("آب", 3000, true, 3);
    const qint64 loose = addProduct("چای", 3000, false);
    // The unknown id lies beyond both products, and -4 on a stock of 3 would leave -1, the first
    // value that is refused.
    const struct
    {
        const char *label;
        qint64 id;
        qint64 delta;
        QString message;
    } cases[] = {
        {"zero", tracked, 0, u8("مقدار باید غیر از صفر باشد")},
        {"unknown", loose + 10, 1, u8("محصول پیدا نشد")},
        {"untracked", loose, 1, u8("برای این محصول انبارداری روشن نیست")},
        {"below zero", tracked, -4, u8("موجودی «آب» از این مقدار کمتر است")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused([&] { store->adjustStock(c.id, c.delta, u8("اصلاح")); }, c.message);
    }
    // The refused calls above must have left the stock at 3, or taking 3 would not end at exactly
    // 0.
    store->adjustStock(tracked, -3, u8("اصلاح"));
    EXPECT_EQ(store->product(tracked)->stock, 0);
}
