/*
 * Drives the buffet page as a seller would and checks both the screen and the database. Products
 * and customers go straight into the store, openPage shows them through the floor controller, and
 * a change made in the store afterwards reaches the page through floor->reload(). Taps on tiles
 * fill the cart, the cart feeds the payable amount and the payment editor, and checkout writes the
 * sale. The later tests cover the product and stock dialogs, the layout at two widths, and how
 * little a notification rebuilds or repaints.
 */
#include "features/commerce/buffet_page.h"

#include "features/commerce/buffet_cart_panel.h"
#include "features/commerce/buffet_products_tab.h"
#include "features/commerce/payment_editor.h"
#include "features/commerce/product_grid.h"
#include "features/commerce/product_list_view.h"
#include "features/common/number_field.h"
#include "features/common/option_chip.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "hall_screen_fixture.h"
#include "ui/buttons/kit_switch.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_view.h"

#include <limits>

// Holds the page under test and the helpers that reach its tiles, chips and figures. The page is a
// child of the host window, so the fixture keeps a plain pointer and never deletes it.
class BuffetPageTest : public HallScreenTest
{
protected:
    // Opens the floor before building the page, because the page takes the floor by reference.
    // Products a test saves before this call are on the page from the start.
    BuffetPage &openPage()
    {
        openFloor();
        page = new BuffetPage(*floor, &host.window);
        page->setGeometry(0, 0, 1280, 800);
        page->show();
        QApplication::processEvents();
        return *page;
    }

    // Saves directly to the store and returns the new id. An empty category string becomes no
    // category at all, which the page files under "سایر". Stock and minimum stock default to 0 and
    // tracking to off, so a bare name and price give an unlimited product.
    qint64 product(const char *name, qint64 price, const char *category = "", bool track = false, qint64 stock = 0,
                   qint64 minStock = 0)
    {
        const std::optional<QString> cat = *category ? std::optional<QString>(u(category)) : std::nullopt;
        return store->saveProduct(u(name), cat, price, track, stock, minStock);
    }

    // Throws when the id is unknown, since a reference has no empty value to return. It reads the
    // controller's products, so one saved after the last reload is not found.
    const Product &inSnapshot(qint64 id)
    {
        for (const Product &p : floor->products())
            if (p.id == id)
                return p;
        throw std::runtime_error("no product");
    }

    // Searches the products the grid shows at the moment, so a product hidden by the category
    // filter counts as a missing tile. The click goes to the viewport because tileRect is in its
    // coordinates. A missing tile marks the test failed but lets it run on.
    void tapTile(qint64 productId)
    {
        ProductGrid *grid = page->grid();
        for (int i = 0; i < int(grid->products().size()); ++i) {
            if (grid->products()[std::size_t(i)].id == productId) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(i).center());
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no tile";
    }

    // Returns the labels in child order, which the tests compare as the display order. Chips that
    // are hidden but still exist are skipped, and a missing chip row gives an empty list just as a
    // row without visible chips does.
    QStringList chipLabels()
    {
        QApplication::processEvents();
        QStringList out;
        QWidget *host = find(page, QStringLiteral("categoryChips"));
        if (!host)
            return out;
        for (OptionChip *chip : host->findChildren<OptionChip *>()) {
            if (chip->isVisibleTo(page))
                out << chip->label();
        }
        return out;
    }

    QString payableText() { return find<TextView>(page, QStringLiteral("payable"))->text(); }
    PrimaryButton *checkoutButton() { return find<PrimaryButton>(page, QStringLiteral("checkout")); }

    // Lets the payment editor report after its frame.
    static void settle()
    {
        // One round may post events that the next has to handle, and the short wait after the loop
        // gives timers a chance to fire.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QTest::qWait(20);
    }

    BuffetPage *page = nullptr;
};

// The empty sale tab offers a button that leads to tab 1, where the count is written in Persian
// digits even for zero.
TEST_F(BuffetPageTest, WithoutProductsTheSaleInvitesToTheProductsTab)
{
    openPage();
    QWidget *empty = find(page, QStringLiteral("noProducts"));
    ASSERT_TRUE(empty);
    tap(empty, QStringLiteral("addFirstProduct"));
    EXPECT_EQ(page->tab(), 1);
    EXPECT_TRUE(find(page, QStringLiteral("noProductsOnMenu")));
    EXPECT_EQ(find<TextView>(page, QStringLiteral("productCount"))->text(), u("۰ محصول در منوی بوفه"));
}

TEST_F(BuffetPageTest, CategoryChipsAppearFromTwoShownCategoriesInTextOrder)
{
    const qint64 tea = product("چای", 5000);
    product("کیک", 15000);
    openPage();
    EXPECT_TRUE(chipLabels().isEmpty()); // all "سایر"
    // Two named categories join the two products without one, which makes three groups. "همه"
    // comes first and the fallback "سایر" is sorted among the others by its text, not put last.
    product("نوشابه", 20000, "نوشیدنی");
    product("پفک", 10000, "تنقلات");
    floor->reload();
    EXPECT_EQ(chipLabels(), (QStringList{u("همه"), u("تنقلات"), u("سایر"), u("نوشیدنی")}));
    // The fallback label works as a filter too, and finds the products stored without a category.
    page->setCategoryFilter(u("سایر"));
    ASSERT_EQ(page->grid()->products().size(), 2u);
    EXPECT_EQ(page->grid()->products().front().id, tea);
    page->setCategoryFilter(std::nullopt);
    EXPECT_EQ(page->grid()->products().size(), 4u);
}

TEST_F(BuffetPageTest, TrackedStockLimitsTheCartAndSoldOutTilesIgnoreTaps)
{
    const qint64 cola = product("نوشابه", 20000, "", true, 3);
    const qint64 gone = product("کیک", 15000, "", true, 0);
    const qint64 tea = product("چای", 5000);
    openPage();
    // The cake counts as low, as its stock 0 is not above its minimum 0. The cola has 3 over a
    // minimum of 0, and the tea is not tracked, so its stock of 0 does not count.
    EXPECT_EQ(find<Pill>(page, QStringLiteral("lowStockPill"))->label(), u("۱ محصول کمموجود"));

    // Three taps use up the stock of 3. The fourth is refused with a toast and leaves the quantity
    // at 3.
    for (int i = 0; i < 3; ++i)
        tapTile(cola);
    EXPECT_EQ(page->cart(), (std::vector<std::pair<qint64, qint64>>{{cola, 3}}));
    tapTile(cola);
    EXPECT_EQ(toastText(), u("موجودی «نوشابه» فقط ۳ عدد است"));
    EXPECT_EQ(page->cart().front().second, 3);
    clearToast();
    tap(page, QStringLiteral("moreOne")); // the cart row's add button checks too
    EXPECT_EQ(toastText(), u("موجودی «نوشابه» فقط ۳ عدد است"));
    EXPECT_EQ(page->cart().front().second, 3);

    // A sold-out tile adds no entry, so the cola remains the one line in the cart.
    tapTile(gone);
    EXPECT_EQ(page->cart().size(), 1u);
    // The tea is untracked, so 50 pieces go in although its stored stock is 0.
    for (int i = 0; i < 50; ++i)
        page->addToCart(inSnapshot(tea));
    EXPECT_EQ(page->cart().back(), (std::pair<qint64, qint64>{tea, 50}));

    QApplication::processEvents();
    tap(page, QStringLiteral("lessOne")); // the last row's: tea
    EXPECT_EQ(page->cart().back(), (std::pair<qint64, qint64>{tea, 49}));
    // Each call takes one piece off: 3, 2, 1, then the entry goes and the tea is left.
    page->removeFromCart(cola);
    page->removeFromCart(cola);
    page->removeFromCart(cola);
    EXPECT_EQ(page->cart().size(), 1u); // one less from 1 takes the entry out
    tap(page, QStringLiteral("clearCart"));
    EXPECT_TRUE(page->cart().empty());
    EXPECT_TRUE(find(page, QStringLiteral("cartEmpty")));
}

// Follows one sale from tiles to database. Two colas at 20000 make 40000, the discount of 5000
// leaves 35000, and that is paid as 15000 in cash plus 20000 as debt.
TEST_F(BuffetPageTest, ASaleByCashAndDebtIsRecordedAndTheNextStartsClean)
{
    const qint64 cola = product("نوشابه", 20000, "", true, 5);
    const qint64 ali = store->saveCustomer(u("علی"), QString(), QString());
    openPage();
    tapTile(cola);
    tapTile(cola);
    settle();
    EXPECT_EQ(payableText(), formatToman(40000));
    typeInto(find(page, QStringLiteral("discountField")), u("۵۰۰۰"));
    settle();
    EXPECT_EQ(payableText(), formatToman(35000));
    PaymentEditor *editor = page->cartPanel()->paymentEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->field(PayMethod::cash)->text(), u("35000")); // untouched: cash follows the amount

    // The customer has to be set before the debt field is used, because a walk-in sale offers no
    // debt.
    page->setCustomer(store->customer(ali));
    settle();
    editor->field(PayMethod::cash)->setText(u("15000"));
    editor->field(PayMethod::debt)->setText(u("20000"));
    // The texts were set from code, so the editor is told to work out its parts again before the
    // button is checked.
    editor->recompute();
    settle();
    ASSERT_TRUE(checkoutButton()->isTappable());
    tap(checkoutButton());

    EXPECT_EQ(toastText(), u("فروش ثبت شد: ") + formatToman(35000));
    EXPECT_TRUE(page->cart().empty());
    EXPECT_FALSE(page->customer().has_value());
    EXPECT_EQ(page->discountController()->text(), QString());
    // Stock falls from 5 to 3. The balance falls from 0 to -20000, so a debt is a negative balance
    // and the cash part does not touch it.
    EXPECT_EQ(store->product(cola)->stock, 3);
    EXPECT_EQ(store->customer(ali)->balance, -20000);
    EXPECT_TRUE(find(page, QStringLiteral("cartEmpty")));

    // The next sale shows no discount and charges none.
    tapTile(cola);
    settle();
    EXPECT_EQ(find<NumberField>(page, QStringLiteral("discountField"))->input()->text(), QString());
    EXPECT_EQ(payableText(), formatToman(20000));
}

// A discount of 5000 on 3000 gives a payable amount of 0, not -2000. The sale is still valid with
// no payment part, and no row is written to payments.
TEST_F(BuffetPageTest, ADiscountAboveTheSubtotalRecordsASaleOfZero)
{
    const qint64 tea = product("چای", 3000);
    openPage();
    tapTile(tea);
    typeInto(find(page, QStringLiteral("discountField")), u("5000"));
    settle();
    EXPECT_EQ(payableText(), formatToman(0));
    EXPECT_FALSE(page->payError().has_value());
    tap(checkoutButton());
    EXPECT_EQ(toastText(), u("فروش ثبت شد: ") + formatToman(0));
    EXPECT_EQ(store->db().queryOne("SELECT COUNT(*) n FROM payments")->integer("n"), 0);
}

// The customer holds 1000 in credit and the tea costs 3000. Moving the whole amount to credit is
// allowed in the editor, but it reports an error and the checkout button stays untappable.
TEST_F(BuffetPageTest, CreditAboveTheBalanceKeepsTheButtonDisabled)
{
    const qint64 tea = product("چای", 3000);
    const qint64 ali = store->saveCustomer(u("علی"), QString(), QString());
    store->topUp(ali, 1000, PayMethod::cash);
    openPage();
    page->setCustomer(store->customer(ali));
    tapTile(tea);
    settle();
    page->cartPanel()->paymentEditor()->payAllBy(PayMethod::credit);
    settle();
    ASSERT_TRUE(page->payError().has_value());
    EXPECT_FALSE(checkoutButton()->isTappable());
}

// Archiving takes the cake out of the snapshot, not out of the cart. The cart keeps two entries,
// while its lines and its sum cover the tea alone.
TEST_F(BuffetPageTest, AnArchivedProductStaysInTheCartAndTheStoreRefusesTheSale)
{
    const qint64 tea = product("چای", 3000);
    const qint64 cake = product("کیک", 10000);
    openPage();
    tapTile(tea);
    tapTile(cake);
    settle();
    store->archiveProduct(cake);
    floor->reload();
    settle();
    EXPECT_EQ(page->cart().size(), 2u);
    EXPECT_EQ(payableText(), formatToman(3000));
    // Rows may outlive their product as hidden widgets, so only those visible to the page are
    // counted.
    QList<QWidget *> rows;
    for (QWidget *row : find(page, QStringLiteral("cartLines"))->findChildren<QWidget *>(QStringLiteral("cartLine")))
        if (row->isVisibleTo(page))
            rows << row;
    EXPECT_EQ(rows.size(), 1);
    // The store's content is compared as a whole, so a refused sale that had written any part of
    // itself would show up here.
    const QString before = contentOf(*store);
    tap(checkoutButton());
    // The payments add up to the 3000 on screen and the store answers that they do not match the
    // final amount. The cart is kept after the refusal.
    EXPECT_EQ(toastText(), u("جمع پرداختها با مبلغ نهایی نمیخواند"));
    EXPECT_EQ(contentOf(*store), before);
    EXPECT_EQ(page->cart().size(), 2u);
}

TEST_F(BuffetPageTest, ACartWhoseSumCannotBeHeldIsRefused)
{
    // The price is 2^62, half the largest 64-bit value rounded up. One piece fits, but two make
    // 2^63, one more than the type can hold, so the second tap is refused and the quantity stays
    // 1.
    const qint64 gold = product("طلا", std::numeric_limits<qint64>::max() / 2 + 1);
    openPage();
    tapTile(gold);
    tapTile(gold);
    EXPECT_EQ(toastText(), u("مبلغ بیش از حد بزرگ است"));
    EXPECT_EQ(page->cart().front().second, 1);
}

// Saves three times through the editor: a new name, the same name in other letter case, and a
// tracked product with an opening stock.
TEST_F(BuffetPageTest, ProductEditorSavesTracksAndRefusesDuplicates)
{
    product("چای", 5000);
    openPage();
    page->setTab(1);
    tap(page, QStringLiteral("newProduct"));
    AppDialog *editor = find<AppDialog>(&host.window, QString());
    ASSERT_TRUE(editor);
    // The stock fields are not there until tracking is switched on, which is why the later steps
    // tap trackStock before typing into them.
    EXPECT_FALSE(find(editor, QStringLiteral("minStock")));
    typeInto(find(editor, QStringLiteral("productName")), u("CHAI"));
    // No price was typed, and the product is saved all the same.
    tap(editor, QStringLiteral("saveProduct"));
    EXPECT_TRUE(closed(editor)); // "CHAI" differs from "چای"

    tap(page, QStringLiteral("newProduct"));
    editor = nullptr;
    // A closed dialog can still be a child of the window, so the new one is picked by not being
    // closing.
    for (AppDialog *d : host.window.findChildren<AppDialog *>())
        if (!d->isClosing())
            editor = d;
    ASSERT_TRUE(editor);
    typeInto(find(editor, QStringLiteral("productName")), u("chai"));
    const QString before = contentOf(*store);
    tap(editor, QStringLiteral("saveProduct"));
    // Names are compared without regard to Latin letter case, so "chai" collides with the "CHAI"
    // saved above. The refusal writes nothing and keeps the dialog open, and the test goes on in
    // the same dialog.
    EXPECT_EQ(toastText(), u("محصولی با نام «chai» از قبل هست"));
    EXPECT_EQ(contentOf(*store), before);
    EXPECT_FALSE(closed(editor));

    retype(find(editor, QStringLiteral("productName")), u("نوشابه"));
    typeInto(find(editor, QStringLiteral("productPrice")), u("۲۰۰۰۰"));
    tap(editor, QStringLiteral("trackStock"));
    ASSERT_TRUE(find(editor, QStringLiteral("initialStock")));
    typeInto(find(editor, QStringLiteral("initialStock")), u("24"));
    typeInto(find(editor, QStringLiteral("minStock")), u("5"));
    tap(editor, QStringLiteral("saveProduct"));
    EXPECT_TRUE(closed(editor));
    const std::optional<SqlRow> row = store->db().queryOne("SELECT * FROM products WHERE name = ?", {u("نوشابه")});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->integer("stock"), 24);
    EXPECT_EQ(row->integer("price"), 20000);
    // The opening stock is also booked as a move of +24 with its own reason, so the history
    // accounts for the product's stock from the start.
    EXPECT_EQ(store->db()
                  .queryOne("SELECT COUNT(*) n FROM stock_moves WHERE product_id = ? AND delta = 24 AND reason = ?",
                            {row->integer("id"), u("موجودی اولیه")})
                  ->integer("n"),
              1);
}

// Books goods out and then in through the dialog, checking the limits on the way. Stock goes from
// 3 to 1, and then takes in 4.
TEST_F(BuffetPageTest, StockDialogBooksGoodsInWasteAndCorrections)
{
    const qint64 cola = product("نوشابه", 20000, "", true, 3);
    openPage();
    page->setTab(1);
    // The list paints its buttons itself, so the click is aimed at the first row's rectangle in
    // the viewport. Dialogs that are still closing are passed over, as the second call comes right
    // after the first dialog closes.
    const auto openStock = [&]() -> AppDialog * {
        ProductListView *list = page->findChild<ProductListView *>();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->stockButtonRect(0).center());
        QApplication::processEvents();
        for (AppDialog *d : host.window.findChildren<AppDialog *>())
            if (!d->isClosing())
                return d;
        return nullptr;
    };

    AppDialog *dialog = openStock();
    ASSERT_TRUE(dialog);
    tap(dialog, QStringLiteral("submitStock"));
    EXPECT_EQ(toastText(), u("تعداد را وارد کن"));
    // Switching to goods out fills in a reason for waste, so the user need not type one.
    tap(dialog, QStringLiteral("stockOut"));
    EXPECT_EQ(lineOf(find(dialog, QStringLiteral("stockReason")))->text(), u("ضایعات"));
    typeInto(find(dialog, QStringLiteral("stockQuantity")), u("5"));
    // Taking 5 from a stock of 3 is refused and the dialog stays open. Retyping 2 goes through and
    // leaves 1.
    tap(dialog, QStringLiteral("submitStock"));
    EXPECT_EQ(toastText(), u("موجودی «نوشابه» از این مقدار کمتر است"));
    EXPECT_FALSE(closed(dialog));
    retype(find(dialog, QStringLiteral("stockQuantity")), u("2"));
    tap(dialog, QStringLiteral("submitStock"));
    EXPECT_TRUE(closed(dialog));
    EXPECT_EQ(store->product(cola)->stock, 1);
    QApplication::processEvents();

    dialog = openStock();
    ASSERT_TRUE(dialog);
    // With the reason emptied the move is booked under "اصلاح". The direction was not touched this
    // time, and the delta of +4 shows that the dialog opens on goods in.
    retype(find(dialog, QStringLiteral("stockReason")), QString());
    typeInto(find(dialog, QStringLiteral("stockQuantity")), u("4"));
    tap(dialog, QStringLiteral("submitStock"));
    EXPECT_TRUE(closed(dialog));
    const SqlRow move = *store->db().queryOne("SELECT * FROM stock_moves ORDER BY id DESC LIMIT 1");
    EXPECT_EQ(move.integer("delta"), 4);
    EXPECT_EQ(move.text("reason"), u("اصلاح"));
}

// While hidden, the page lets two reloads pass without building. Showing it again costs a single
// build, which already includes the product saved in between.
TEST_F(BuffetPageTest, AHiddenPageDoesNotRebuild)
{
    product("چای", 5000);
    openPage();
    page->hide();
    const int builds = page->buildCount();
    floor->reload();
    store->saveProduct(u("قهوه"), std::nullopt, 9000, false, 0, 0);
    floor->reload();
    EXPECT_EQ(page->buildCount(), builds);
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(page->buildCount(), builds + 1);
    EXPECT_EQ(page->grid()->products().size(), 2u);
}

// The page widths the shell gives at the default and the smallest window.
static constexpr int kPageWidths[] = {1014, 774};

// An empty cart keeps its title at the top of its panel, the hint under it,
// also after a cart is emptied.
TEST_F(BuffetPageTest, TheEmptyCartsTitleStaysAtTheTop)
{
    const qint64 tea = product("چای", 5000);
    openPage();
    BuffetCartPanel *panel = page->cartPanel();
    TextView *title = nullptr;
    // The title is found by its text, so changing that wording breaks this lookup and not the
    // layout.
    for (TextView *v : panel->findChildren<TextView *>())
        if (v->text() == u("سبد فروش"))
            title = v;
    ASSERT_TRUE(title);
    for (const int width : kPageWidths) {
        SCOPED_TRACE(width);
        page->resize(width, width > 800 ? 740 : 620);
        // The order matters: the empty cart is measured first, then a piece is added and cleared.
        // From the second width on, both rounds see a cart that has been emptied before.
        for (const bool emptied : {false, true}) {
            if (emptied) {
                tapTile(tea);
                tap(page, QStringLiteral("clearCart"));
            }
            QApplication::processEvents();
            // Positions are mapped to the panel, so nesting the title or the hint deeper does not
            // change what is measured. The limits are 24 pixels above the title and 20 between it
            // and the hint.
            const int top = title->mapTo(panel, QPoint(0, 0)).y();
            EXPECT_LE(top, 24) << emptied;
            QWidget *hint = find(page, QStringLiteral("cartEmpty"));
            ASSERT_TRUE(hint);
            EXPECT_LE(hint->mapTo(panel, QPoint(0, 0)).y() - (top + title->height()), 20) << emptied;
        }
    }
}

// A tile's price, stock and cart count: the stock is shown whole, beside the
// price where the row has room, else on the line above it, clear of the
// name's two lines.
TEST_F(BuffetPageTest, ATilesStockIsShownWhole)
{
    // The three products give a long name with a large price, a short name, and a tile that is
    // sold out. Tapping the first one adds a cart badge the stock text has to stay clear of.
    const qint64 cake = product("کیک شکلاتی بزرگ خانواده با روکش", 125000, "", true, 12);
    product("آب معدنی", 9000, "", true, 5);
    product("چیپس", 18000, "", true, 0);
    openPage();
    tapTile(cake);
    for (const int width : kPageWidths) {
        SCOPED_TRACE(width);
        page->resize(width, 700);
        QApplication::processEvents();
        ProductGrid *grid = page->grid();
        for (int i = 0; i < int(grid->products().size()); ++i) {
            const ProductGrid::TileTexts t = grid->tileTexts(i);
            SCOPED_TRACE(t.stock.toStdString());
            EXPECT_TRUE(t.stockWhole);
            EXPECT_FALSE(t.stockBox.intersects(t.priceBox));
            EXPECT_FALSE(t.stockBox.intersects(t.badgeBox));
            // Half a pixel of overlap is allowed between the name's box and the stock below it.
            EXPECT_GE(t.stockBox.top(), t.nameBox.bottom() - 0.5);
            EXPECT_TRUE(t.tile.contains(t.stockBox));
        }
    }
}

// What a notification repaints: nothing when the snapshot shows the same, and
// only the tile of a product that changed (and the cart when its figures
// did). Each notification of the controller (after any change anywhere)
// rebuilds the page while shown.
TEST_F(BuffetPageTest, ANotificationRepaintsOnlyWhatChanged)
{
    // What every widget of the page repaints, in the page's coordinates.
    struct Paints : QObject
    {
        QWidget *page = nullptr;
        QRegion region;
        // Adds up the painted areas, moved from each widget's own coordinates to the page's.
        // Returning false passes the event on, so watching does not stop the painting. The cast
        // holds because the filter is installed on widgets alone.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                auto *w = static_cast<QWidget *>(watched);
                region += static_cast<QPaintEvent *>(event)->region().translated(w->mapTo(page, QPoint(0, 0)));
            }
            return false;
        }
    };
    const qint64 tea = product("چای", 5000, "نوشیدنی");
    const qint64 cola = product("نوشابه", 20000, "نوشیدنی", true, 30, 5);
    product("کیک", 15000, "", true, 12, 5);
    product("پفک", 10000, "تنقلات", true, 2, 5); // low on stock: the pill shows
    const qint64 ali = store->saveCustomer(u("علی"), QString(), QString());
    openPage();
    tapTile(tea);
    tapTile(cola);
    page->setCustomer(store->customer(ali));
    settle();
    // A frame of a running animation would otherwise be recorded as a repaint caused by the
    // notification.
    QTest::qWait(400); // the buttons' motions end

    Paints paints;
    paints.page = page;
    page->installEventFilter(&paints);
    // The filter reaches the widgets that exist now. One created later would paint without being
    // seen, except where its parent paints too.
    for (QWidget *w : page->findChildren<QWidget *>())
        w->installEventFilter(&paints);
    const auto tileOf = [&](qint64 id) {
        // The place is looked up anew at each call, since a reload may change the grid's list. It
        // gives -1 for a product that is not shown.
        for (int i = 0; i < int(page->grid()->products().size()); ++i)
            if (page->grid()->products()[std::size_t(i)].id == id)
                return i;
        return -1;
    };
    const auto rects = [](const QRegion &region) {
        std::string out;
        for (const QRect &r : region)
            out += QStringLiteral("[%1,%2 %3x%4]").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        return out;
    };
    const auto tileInPage = [&](qint64 id) {
        return QRegion(page->grid()->tileRect(tileOf(id)).translated(page->grid()->viewport()->mapTo(page, QPoint(0, 0))));
    };

    // The same snapshot told again.
    const int builds = page->buildCount();
    floor->notifyChanged();
    settle();
    // The page does rebuild once, yet nothing is painted: the build has to leave unchanged widgets
    // alone.
    EXPECT_EQ(page->buildCount(), builds + 1);
    EXPECT_TRUE(paints.region.isEmpty()) << rects(paints.region);

    // A sale at a session's panel takes one cola: its tile alone shows it.
    paints.region = QRegion();
    // Written by SQL behind the controller's back, so the page learns of it at the reload. Going
    // from 30 to 29 stays above the minimum of 5, which leaves the low stock pill as it was.
    store->db().exec("UPDATE products SET stock = 29 WHERE id = ?", {cola});
    floor->reload();
    settle();
    ASSERT_GE(tileOf(cola), 0);
    EXPECT_EQ(page->grid()->tileTexts(tileOf(cola)).stock, faDigits(qint64(29)) + u(" عدد"));
    EXPECT_FALSE(paints.region.isEmpty());
    // Subtracting the tile from what was painted must leave nothing. The cart holds a cola too,
    // but its price and count are the same, so it may not repaint.
    EXPECT_TRUE((paints.region - tileInPage(cola)).isEmpty()) << rects(paints.region - tileInPage(cola));

    // A new price: the tile, and the cart's line and figures.
    paints.region = QRegion();
    store->db().exec("UPDATE products SET price = 6000 WHERE id = ?", {tea});
    floor->reload();
    settle();
    // One tea at the new 6000 and one cola at 20000.
    EXPECT_EQ(payableText(), formatToman(26000));
    // A widget's geometry is relative to its parent, so it is moved by the parent's place in the
    // page.
    const QRegion cart(page->cartPanel()->geometry().translated(page->cartPanel()->parentWidget()->mapTo(page, QPoint(0, 0))));
    EXPECT_FALSE((paints.region & cart).isEmpty());
    EXPECT_TRUE((paints.region - tileInPage(tea) - cart).isEmpty()) << rects(paints.region - tileInPage(tea) - cart);
}
