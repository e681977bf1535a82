/*
 * Keeps the counter sale's cart as product ids and quantities and looks up prices and stock in the
 * floor controller's products whenever they are needed. Taps and edits change a member and call
 * rebuild, which hands the state down to the grid, the category chips and the cart panel; the
 * controller's changed signal takes the same way. A hidden page only notes that it is out of date
 * and catches up in showEvent. The payment editor's parts and error come back through a callback,
 * and checkout writes the sale through FloorController::run.
 */
#include "features/commerce/buffet_page.h"

#include "core/cart_figures.h"
#include "core/floor_controller.h"
#include "core/money.h"
#include "core/store.h"
#include "features/commerce/buffet_cart_panel.h"
#include "features/commerce/buffet_products_tab.h"
#include "features/commerce/product_grid.h"
#include "features/common/commerce_widgets.h"
#include "features/common/empty_state.h"
#include "features/common/option_chip.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "features/customers/customer_picker.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

// The widgets must all be in place before the rebuild at the end, which uses them without null
// checks; only the empty state is made later, on demand.
BuffetPage::BuffetPage(FloorController &floor, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_discount(new TextController(QString(), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    m_saleChip = choiceChip(QStringLiteral("فروش سریع"), true, [this] { setTab(0); });
    m_saleChip->setObjectName(QStringLiteral("saleTab"));
    m_productsChip = choiceChip(QStringLiteral("محصولات و انبار"), false, [this] { setTab(1); });
    m_productsChip->setObjectName(QStringLiteral("productsTab"));
    tabs->addWidget(m_saleChip);
    tabs->addWidget(m_productsChip);
    tabs->addStretch(1);
    m_lowPill = new Pill(QString(), &LauncherPalette::warning, QStringLiteral("inventory_2"));
    m_lowPill->setObjectName(QStringLiteral("lowStockPill"));
    tabs->addWidget(m_lowPill);
    column->addLayout(tabs);

    auto *bodyHost = new QWidget;
    m_body = new QStackedLayout(bodyHost);
    column->addWidget(bodyHost, 1);

    // Quick sale: the product area and the cart beside it.
    m_quickSale = new QWidget;
    auto *sale = new QHBoxLayout(m_quickSale);
    sale->setContentsMargins(0, 0, 0, 0);
    sale->setSpacing(16);
    auto *area = new QVBoxLayout;
    area->setSpacing(12);
    m_chipsHost = new QWidget;
    m_chipsHost->setObjectName(QStringLiteral("categoryChips"));
    m_chips = new FlowLayout(m_chipsHost, 8, 8);
    m_chips->setContentsMargins(0, 0, 0, 0);
    area->addWidget(m_chipsHost);
    m_grid = new ProductGrid;
    m_grid->setOnTap([this](const Product &p) { addToCart(p); });
    area->addWidget(m_grid, 1);
    sale->addLayout(area, 1);

    BuffetCartPanel::Actions actions;
    actions.clear = [this] { clearCart(); };
    actions.addOne = [this](qint64 id) {
        // The product as the snapshot holds it now (its stock may have moved).
        if (const Product *p = productOf(id))
            addToCart(*p);
    };
    actions.removeOne = [this](qint64 id) { removeFromCart(id); };
    actions.pickCustomer = [this] { pickCustomer(); };
    actions.checkout = [this] { checkout(); };
    // The discount changes the payable amount, so each edit rebuilds, except when checkout itself
    // clears the field.
    actions.discountEdited = [this] {
        if (!m_clearingDiscount)
            rebuild();
    };
    // The parts are only stored, as checkout reads them later, while the error decides whether the
    // checkout button works. Comparing and storing the error before rebuilding also ends the round
    // if the editor reports the same error again during that rebuild.
    actions.paymentChanged = [this](const std::vector<PaymentPart> &parts, const std::optional<QString> &error) {
        m_payParts = parts;
        if (error != m_payError) {
            m_payError = error;
            rebuild();
        }
    };
    m_cartPanel = new BuffetCartPanel(m_discount, actions);
    sale->addWidget(m_cartPanel);
    m_body->addWidget(m_quickSale);

    m_productsTab = new BuffetProductsTab(m_floor);
    m_body->addWidget(m_productsTab);

    connect(&m_floor, &FloorController::changed, this, [this] { rebuild(); });
    // Runs although the page is not visible yet, because m_builds is still 0.
    rebuild();
}

BuffetPage::~BuffetPage() = default;

// Qt marks the widget visible before it sends this event, so rebuild does not turn back at its
// visibility test.
void BuffetPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_dirty)
        rebuild();
}

// Any value other than 1 selects the quick sale, so m_tab is only ever 0 or 1.
void BuffetPage::setTab(int tab)
{
    m_tab = tab == 1 ? 1 : 0;
    rebuild();
}

// An empty value means all categories. A name that no product carries is dropped by the next quick
// sale build.
void BuffetPage::setCategoryFilter(const std::optional<QString> &category)
{
    m_categoryFilter = category;
    rebuild();
}

// 0 means the product is not in the cart, as removeFromCart erases an entry instead of leaving it
// at 0.
qint64 BuffetPage::quantityOf(qint64 productId) const
{
    for (const auto &[id, qty] : m_cart) {
        if (id == productId)
            return qty;
    }
    return 0;
}

// The pointer leads into the controller's product list and holds only as long as that list is
// unchanged; the callers here use it at once and do not keep it.
const Product *BuffetPage::productOf(qint64 productId) const
{
    for (const Product &p : m_floor.products()) {
        if (p.id == productId)
            return &p;
    }
    return nullptr;
}

// With 3 and 9 in the cart and 9 off the menu, the result is one entry with the price and quantity
// of 3.
std::vector<CartEntry> BuffetPage::entriesOf(const std::vector<std::pair<qint64, qint64>> &cart) const
{
    std::vector<CartEntry> out;
    out.reserve(cart.size());
    for (const auto &[id, qty] : cart) {
        if (const Product *p = productOf(id))
            out.push_back({p->price, qty});
    }
    return out;
}

qint64 BuffetPage::subtotal() const
{
    return cartFigures(entriesOf(m_cart), 0).subtotal;
}

// The discount is read from the field's text on every call, so there is no second copy to keep in
// step.
qint64 BuffetPage::payable() const
{
    return cartFigures(entriesOf(m_cart), readIntField(*m_discount)).payable;
}

// Adds one piece. The change is tried on a copy, so a refusal leaves m_cart as it was.
void BuffetPage::addToCart(const Product &product)
{
    const qint64 current = quantityOf(product.id);
    // With a stock of 3 the third piece passes, as 3 < 3 is false, and the fourth is refused, as 3
    // < 4. Products without tracked stock skip the test.
    if (product.trackStock && product.stock < current + 1) {
        Toast::show(this,
                    QStringLiteral("موجودی «") + product.name + QStringLiteral("» فقط ") + faDigits(product.stock) +
                        QStringLiteral(" عدد است"),
                    ToastKind::error);
        return;
    }
    std::vector<std::pair<qint64, qint64>> cart = m_cart;
    // A new product goes to the end and the loop below sets it to 0 + 1; one already in the cart
    // keeps its place and goes, say, from 2 to 3.
    if (current == 0)
        cart.emplace_back(product.id, 1);
    for (auto &entry : cart) {
        if (entry.first == product.id)
            entry.second = current + 1;
    }
    // The cart's sum must stay a whole-toman amount.
    if (!cartSubtotal(entriesOf(cart))) {
        Toast::show(this, amountTooLargeMessage(), ToastKind::error);
        return;
    }
    m_cart = std::move(cart);
    rebuild();
}

// Takes away one piece, and the whole entry with the last one. Erasing invalidates the iterator,
// so the loop has to end right after it. An unknown id changes nothing.
void BuffetPage::removeFromCart(qint64 productId)
{
    for (auto it = m_cart.begin(); it != m_cart.end(); ++it) {
        if (it->first != productId)
            continue;
        if (it->second <= 1)
            m_cart.erase(it);
        else
            --it->second;
        break;
    }
    rebuild();
}

// Empties the lines only; the discount text and the customer stay.
void BuffetPage::clearCart()
{
    m_cart.clear();
    rebuild();
}

void BuffetPage::setCustomer(const std::optional<Customer> &customer)
{
    m_customer = customer;
    rebuild();
}

void BuffetPage::pickCustomer()
{
    // The page may be gone when the picker answers; the QPointer is null then and the answer is
    // dropped. An answer without a customer leaves the current one in place.
    QPointer<BuffetPage> self(this);
    showCustomerPicker(this, m_floor, [self](std::optional<Customer> picked) {
        if (self && picked)
            self->setCustomer(*picked);
    });
}

// The store receives ids, quantities, the discount and the payment parts, and returns the total.
// After an error nothing is cleared, so the sale can be corrected and tried again.
void BuffetPage::checkout()
{
    std::vector<CartLine> items;
    items.reserve(m_cart.size());
    for (const auto &[id, qty] : m_cart)
        items.push_back({id, qty});
    const std::optional<qint64> customerId = m_customer ? std::optional<qint64>(m_customer->id) : std::nullopt;
    const qint64 discount = readIntField(*m_discount);
    const std::vector<PaymentPart> parts = m_payParts;
    qint64 total = 0;
    BraxStore &store = m_floor.store();
    // The lambda writes total by reference; it is used only when run reports no error.
    const std::optional<QString> error =
        m_floor.run([&] { total = store.sellBuffet(customerId, discount, items, parts); });
    if (error) {
        Toast::show(this, *error, ToastKind::error);
        return;
    }
    // Reset directly, because clearCart and setCustomer would each rebuild.
    m_cart.clear();
    m_customer.reset();
    // One rebuild for the three changes; the field hears the cleared text.
    m_clearingDiscount = true;
    m_discount->clear();
    m_clearingDiscount = false;
    rebuild();
    Toast::show(this, QStringLiteral("فروش ثبت شد: ") + formatToman(total), ToastKind::success);
}

// The dirty mark is set first, so a hidden page that returns early still knows in showEvent that
// it has to build. The first build is let through while hidden, which gives the page its content
// before it is shown.
void BuffetPage::rebuild()
{
    m_dirty = true;
    if (!isVisible() && m_builds > 0)
        return;
    m_dirty = false;
    ++m_builds;

    const std::vector<Product> &products = m_floor.products();
    // Counts over all products, whatever the category filter or tab.
    const auto low = std::count_if(products.begin(), products.end(), [](const Product &p) { return isLowOnStock(p); });
    m_lowPill->setVisible(low > 0);
    // Set only when it changes: a label lays the row out and paints again.
    const QString lowLabel = faDigits(qint64(low)) + QStringLiteral(" محصول کمموجود");
    if (low > 0 && m_lowPill->label() != lowLabel)
        m_lowPill->setLabel(lowLabel);
    m_saleChip->setSelected(m_tab == 0);
    m_productsChip->setSelected(m_tab == 1);

    // The products tab is refreshed only while it is selected; setTab rebuilds on every switch, so
    // the tab being entered is brought up to date.
    if (m_tab == 1) {
        m_body->setCurrentWidget(m_productsTab);
        m_productsTab->rebuild();
        return;
    }
    m_body->setCurrentWidget(m_quickSale);
    buildQuickSale(products);
}

void BuffetPage::buildQuickSale(const std::vector<Product> &products)
{
    auto *stack = m_quickSale;
    if (products.empty()) {
        // Made the first time the menu is empty and reused after that.
        if (!m_noProducts) {
            auto *add = new PrimaryButton(QStringLiteral("افزودن محصول"), [this] { setTab(1); }, 46);
            add->setIcon(QStringLiteral("add"));
            add->setObjectName(QStringLiteral("addFirstProduct"));
            m_noProducts = new EmptyState(QStringLiteral("local_cafe"), QStringLiteral("هنوز محصولی در بوفه نیست"),
                                          QStringLiteral("اول از «محصولات و انبار» چای، نوشابه، تنقلات و… را با قیمت اضافه کن."),
                                          add);
            m_noProducts->setObjectName(QStringLiteral("noProducts"));
            m_body->addWidget(m_noProducts);
        }
        m_body->setCurrentWidget(m_noProducts);
        return;
    }
    Q_UNUSED(stack);

    // The set holds each category once and in string order, so the chips do not depend on the
    // order of the products.
    std::set<QString> distinct;
    for (const Product &p : products)
        distinct.insert(shownCategory(p));
    const std::vector<QString> categories(distinct.begin(), distinct.end());
    // Without this, a filter whose last product has gone would leave the grid empty with no chip
    // selected.
    if (m_categoryFilter && !distinct.count(*m_categoryFilter))
        m_categoryFilter.reset();
    // A single category offers no choice, so the row is hidden; two categories give three chips,
    // counting the one for all.
    rebuildCategoryChips(categories.size() >= 2 ? categories : std::vector<QString>{});

    std::vector<Product> shown;
    shown.reserve(products.size());
    for (const Product &p : products) {
        if (!m_categoryFilter || shownCategory(p) == *m_categoryFilter)
            shown.push_back(p);
    }
    QHash<qint64, qint64> inCart;
    for (const auto &[id, qty] : m_cart)
        inCart.insert(id, qty);
    m_grid->setProducts(std::move(shown), std::move(inCart));

    std::vector<BuffetCartPanel::Line> lines;
    // An entry off the menu gets no line here but still counts in the test for an empty cart
    // below, so it can be cleared.
    for (const auto &[id, qty] : m_cart) {
        if (const Product *p = productOf(id))
            lines.push_back({*p, qty});
    }
    m_cartPanel->showCart(lines, !m_cart.empty(), m_customer, payable(), !m_payError.has_value());
}

void BuffetPage::rebuildCategoryChips(const std::vector<QString> &categories)
{
    m_chipsHost->setVisible(!categories.empty());
    // Index 0 is the chip for all, selected when there is no filter; the others are matched by
    // label, which is the category they were made with.
    const auto selectedOf = [this](const OptionChip *chip, int index) {
        return index == 0 ? !m_categoryFilter : (m_categoryFilter && *m_categoryFilter == chip->label());
    };
    // The same names keep their chips and only the selection moves. An empty list on the first
    // build also ends here, as there are no chips to go through.
    if (categories == m_chipCategories) {
        for (int i = 0; i < m_chips->count(); ++i) {
            if (auto *chip = qobject_cast<OptionChip *>(m_chips->itemAt(i)->widget()))
                chip->setSelected(selectedOf(chip, i));
        }
        return;
    }
    m_chipCategories = categories;
    // A click on a chip can lead here through setCategoryFilter, so the chips are hidden now and
    // deleted once the event loop runs again.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (categories.empty())
        return;
    auto *all = choiceChip(QStringLiteral("همه"), !m_categoryFilter, [this] { setCategoryFilter(std::nullopt); });
    all->setObjectName(QStringLiteral("categoryAll"));
    m_chips->addWidget(all);
    for (const QString &category : categories) {
        auto *chip = choiceChip(category, m_categoryFilter && *m_categoryFilter == category,
                                [this, category] { setCategoryFilter(category); });
        chip->setObjectName(QStringLiteral("category"));
        m_chips->addWidget(chip);
    }
}
