// The commerce pages: the buffet (sale, products, editors, stock), the
// customers page with its wallet dialog and editor, and the register page
// with its notice, a shortfall typed and its history, at 1000 and 1001 px.
#include "tools/gallery/demo_hall.h"
#include "tools/gallery/gallery.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/commerce/buffet_page.h"
#include "features/commerce/product_editor.h"
#include "features/commerce/register_page.h"
#include "features/commerce/stock_dialog.h"
#include "features/customers/customers_page.h"
#include "ui/brand/art_backdrop.h"
#include "ui/fields/text_controller.h"

#include <QVBoxLayout>

namespace {

using gallery::DemoHall;

// Products, customers, wallet moves and closings beside the demo hall's own.
void fillCommerce(BraxStore &s)
{
    // An empty category string is saved as no category at all, which the last product uses.
    // Products that are not tracked pass zero for stock and minimum.
    const auto product = [&](const char *name, const char *category, qint64 price, bool track, qint64 stock,
                             qint64 min) {
        return s.saveProduct(QString::fromUtf8(name),
                             *category ? std::optional<QString>(QString::fromUtf8(category)) : std::nullopt, price,
                             track, stock, min);
    };
    product("قهوه ترک", "نوشیدنی", 35000, false, 0, 0);
    // The three tracked products cover the stock levels: 3 is below its minimum of 5, the next has
    // none left, and 24 is well above 5.
    product("نوشابه قوطی", "نوشیدنی", 22000, true, 3, 5);
    product("آب معدنی کوچک", "نوشیدنی", 9000, true, 0, 2);
    product("پفک نمکی بزرگ خانواده با طعم پنیر", "تنقلات", 18000, true, 24, 5);
    product("کیک شکلاتی", "تنقلات", 16000, false, 0, 0);
    product("ساندویچ مرغ", "", 85000, false, 0, 0);

    // The shots look customers and products up by their exact names, so a name changed here must
    // be changed there too. This customer has each field of the editor filled except the one
    // passed as nullopt.
    const qint64 reza = s.saveCustomer(QStringLiteral("رضا کریمی"), QStringLiteral("0012345679"),
                                       QStringLiteral("09351112233"), std::nullopt,
                                       QStringLiteral("شبها با دوستانش کنسول بازی میکند"));
    const qint64 mina = s.saveCustomer(QStringLiteral("مینا احمدی"), QString(), QStringLiteral("09195554433"));
    // No money moves are written for this customer, which gives the wallet dialog an entry without
    // history.
    s.saveCustomer(QStringLiteral("Arash K"), QString(), QString());
    s.topUp(mina, 250000, PayMethod::card);
    // The debt of 150000 is written as a payment of a sale, inside a transaction of its own and
    // dated at the hall's fixed instant. The cash top-up of 30000 comes after it, so the wallet
    // has moves of both kinds.
    s.transaction([&] {
        s.writePayments({{PayMethod::debt, 150000}}, DemoHall::now(), reza, QStringLiteral("sale"));
    });
    s.topUp(reza, 30000, PayMethod::cash);
}

// Closings of the past days for the register's history.
void fillClosings(BraxStore &s)
{
    const QDateTime now = DemoHall::now();
    // The rows cover the three outcomes of a count: exact, short and over, with an empty, a long
    // and a short note.
    const struct
    {
        int daysAgo;
        qint64 expected, counted, card, revenue;
        const char *note;
    } rows[] = {
        {3, 1200000, 1200000, 450000, 1480000, ""},
        {2, 980000, 940000, 300000, 1150000, "شیفت شب؛ یک اسکناس پنجاهی پاره بود و کنار گذاشته شد"},
        {1, 1500000, 1525000, 610000, 1990000, "شیفت صبح"},
    };
    // One transaction holds the three inserts, so they are stored together or not at all.
    s.transaction([&] {
        for (const auto &r : rows) {
            // Each closing covers the 24 hours before it, so the rows join up: the one from three
            // days ago ends where the next begins.
            const qint64 at = now.addDays(-r.daysAgo).toMSecsSinceEpoch();
            // The values follow the column list, where card_total comes before cash_counted,
            // unlike the order in the struct. The difference is counted minus expected: 940000 -
            // 980000 gives -40000, and 1525000 - 1500000 gives 25000. An empty note is bound as a
            // default SqlValue instead of an empty string.
            s.db().exec("INSERT INTO register_closings(from_at, closed_at, cash_expected, card_total, cash_counted,"
                        " diff, revenue, note) VALUES(?,?,?,?,?,?,?,?)",
                        {at - 86400000, at, r.expected, r.card, r.counted, r.counted - r.expected, r.revenue,
                         *r.note ? SqlValue(QString::fromUtf8(r.note)) : SqlValue()});
        }
    });
}

// Builds a hall and one page over it, both owned by the host, and returns the page so that a build
// step can adjust it at once. Page must be constructible from a FloorController and a parent
// widget. The commerce data can be added to an empty hall as well.
template <class Page>
Page *host(QWidget *host, DemoHall::Fill fill, bool commerce, QMargins margins = QMargins(24, 24, 24, 24))
{
    auto *hall = new DemoHall(fill, host);
    if (commerce) {
        fillCommerce(hall->store());
        fillClosings(hall->store());
        // The fills write to the store behind the controller's back, so it has to reload before
        // the page is made from it.
        hall->floor().reload();
    }
    auto *art = new ArtBackdrop(0.8, host);
    art->setGeometry(host->rect());
    auto *column = new QVBoxLayout(art);
    // The default margins take 48 pixels off the width: a host of 1048 leaves the page 1000, and
    // one of 1049 leaves it 1001. The two width shots of the register depend on this.
    column->setContentsMargins(margins);
    auto *p = new Page(hall->floor(), art);
    // pageOf finds the page by this name.
    p->setObjectName(QStringLiteral("page"));
    column->addWidget(p);
    return p;
}

// The cast is unchecked, so Page must be the same type the shot's build step gave to host.
template <class Page>
Page *pageOf(QWidget *host)
{
    return static_cast<Page *>(gallery::child(host, "page"));
}

// Falls back to the first product when no name matches, so the list must not be empty. The result
// refers to the controller's own product, so use it before the next reload.
const Product &productNamed(FloorController &floor, const QString &name)
{
    for (const Product &p : floor.products()) {
        if (p.name == name)
            return p;
    }
    return floor.products().front();
}

const QSize big(1280, 800);

// Fills the cart through the page's own calls. Two coffees, one can and one cake come to 2 * 35000
// + 22000 + 16000 = 108000, which the chosen customer's top-up of 250000 covers, and one can is
// within the 3 in stock.
void saleWithCart(QWidget *h)
{
    auto *page = pageOf<BuffetPage>(h);
    FloorController &floor = DemoHall::of(h)->floor();
    page->addToCart(productNamed(floor, QStringLiteral("قهوه ترک")));
    page->addToCart(productNamed(floor, QStringLiteral("قهوه ترک")));
    page->addToCart(productNamed(floor, QStringLiteral("نوشابه قوطی")));
    page->addToCart(productNamed(floor, QStringLiteral("کیک شکلاتی")));
    // If no customer has the name, the sale simply stays without one.
    for (const Customer &c : floor.customers()) {
        if (c.name == QStringLiteral("مینا احمدی"))
            page->setCustomer(c);
    }
}

// Each build step creates the hall and its page; an act, where given, runs later and finds both
// again from the host, since the callbacks capture nothing. Shots that open a dialog or editor are
// marked alone and settle for 400 ms. Designated initialisers must keep the order in which Shot
// declares its members.
gallery::Register shots{
    // ---- buffet ----
    {.name = QStringLiteral("buffet-empty"), .size = big,
     .build = [](QWidget *h) { host<BuffetPage>(h, DemoHall::Fill::empty, false); }},
    {.name = QStringLiteral("buffet-sale"), .size = big,
     .build = [](QWidget *h) { host<BuffetPage>(h, DemoHall::Fill::hall, true); }, .act = saleWithCart,
     .settleMs = 300},
    {.name = QStringLiteral("buffet-products"), .size = big,
     .build = [](QWidget *h) { host<BuffetPage>(h, DemoHall::Fill::hall, true)->setTab(1); }},
    {.name = QStringLiteral("buffet-product-new"), .size = big,
     .build = [](QWidget *h) { host<BuffetPage>(h, DemoHall::Fill::hall, true)->setTab(1); },
     .act = [](QWidget *h) { editProduct(pageOf<BuffetPage>(h), DemoHall::of(h)->floor(), std::nullopt); },
     .settleMs = 400, .alone = true},
    {.name = QStringLiteral("buffet-product-tracked"), .size = big,
     .build = [](QWidget *h) { host<BuffetPage>(h, DemoHall::Fill::hall, true)->setTab(1); },
     .act =
         [](QWidget *h) {
             // The product comes from the same controller the editor is given, here the tracked
             // one with 3 in stock and a minimum of 5.
             FloorController &floor = DemoHall::of(h)->floor();
             editProduct(pageOf<BuffetPage>(h), floor, productNamed(floor, QStringLiteral("نوشابه قوطی")));
         },
     .settleMs = 400, .alone = true},
    {.name = QStringLiteral("buffet-stock"), .size = big,
     .build = [](QWidget *h) { host<BuffetPage>(h, DemoHall::Fill::hall, true)->setTab(1); },
     .act =
         [](QWidget *h) {
             FloorController &floor = DemoHall::of(h)->floor();
             editStock(pageOf<BuffetPage>(h), floor, productNamed(floor, QStringLiteral("نوشابه قوطی")));
         },
     .settleMs = 400, .alone = true},

    // ---- customers ----
    {.name = QStringLiteral("customers-empty"), .size = big,
     .build = [](QWidget *h) { host<CustomersPage>(h, DemoHall::Fill::empty, false); }},
    {.name = QStringLiteral("customers-list"), .size = big,
     .build = [](QWidget *h) { host<CustomersPage>(h, DemoHall::Fill::hall, true); }},
    {.name = QStringLiteral("customers-debtors"), .size = big,
     .build = [](QWidget *h) { host<CustomersPage>(h, DemoHall::Fill::hall, true)->setDebtorsOnly(true); }},
    {.name = QStringLiteral("customers-wallet-debtor"), .size = big,
     .build = [](QWidget *h) { host<CustomersPage>(h, DemoHall::Fill::hall, true); },
     .act =
         [](QWidget *h) {
             // The customer is found through the controller by name; without a match no dialog
             // opens.
             for (const Customer &c : DemoHall::of(h)->floor().customers()) {
                 if (c.name == QStringLiteral("رضا کریمی"))
                     pageOf<CustomersPage>(h)->openWallet(c);
             }
         },
     .settleMs = 400, .alone = true},
    {.name = QStringLiteral("customers-wallet-new"), .size = big,
     .build = [](QWidget *h) { host<CustomersPage>(h, DemoHall::Fill::hall, true); },
     .act =
         [](QWidget *h) {
             // This is the customer without any money moves, in contrast to the debtor above.
             for (const Customer &c : DemoHall::of(h)->floor().customers()) {
                 if (c.name == QStringLiteral("Arash K"))
                     pageOf<CustomersPage>(h)->openWallet(c);
             }
         },
     .settleMs = 400, .alone = true},
    {.name = QStringLiteral("customers-editor"), .size = big,
     .build = [](QWidget *h) { host<CustomersPage>(h, DemoHall::Fill::hall, true); },
     .act =
         [](QWidget *h) {
             // The customer with a long note and both numbers is chosen, so the editor opens with
             // its fields filled.
             for (const Customer &c : DemoHall::of(h)->floor().customers()) {
                 if (c.name == QStringLiteral("رضا کریمی"))
                     pageOf<CustomersPage>(h)->edit(c);
             }
         },
     .settleMs = 400, .alone = true},

    // ---- register ----
    {.name = QStringLiteral("register-open-sessions"), .size = big,
     .build = [](QWidget *h) { host<RegisterPage>(h, DemoHall::Fill::hall, true); }},
    {.name = QStringLiteral("register-shortfall"), .size = big,
     .build =
         [](QWidget *h) {
             // The hall itself is empty, but the commerce data is added, so the history still has
             // its closings. The text is set during the build, before the shot settles.
             host<RegisterPage>(h, DemoHall::Fill::empty, true)->countedController()->setText(QStringLiteral("250000"));
         }},
    {.name = QStringLiteral("register-width-1000"), .size = QSize(1048, 900),
     .build = [](QWidget *h) { host<RegisterPage>(h, DemoHall::Fill::empty, true); }},
    {.name = QStringLiteral("register-width-1001"), .size = QSize(1049, 900),
     .build = [](QWidget *h) { host<RegisterPage>(h, DemoHall::Fill::empty, true); }},
};

} // namespace
