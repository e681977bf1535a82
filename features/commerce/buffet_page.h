#pragma once

#include "core/cart_figures.h"
#include "core/models.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class BuffetCartPanel;
class BuffetProductsTab;
class EmptyState;
class FlowLayout;
class FloorController;
class OptionChip;
class Pill;
class ProductGrid;
class QStackedLayout;
class TextController;

// The shell's buffet page: the quick sale at the counter (product tiles and a
// cart paid through the payment editor) and the products-and-stock tab. It
// reads the controller's snapshot and writes through FloorController::run;
// every notification rebuilds it while shown. Cart, discount, customer and
// the tab live as long as the page.
class BuffetPage : public QWidget
{
    Q_OBJECT

public:
    explicit BuffetPage(FloorController &floor, QWidget *parent = nullptr);
    ~BuffetPage() override;

    int tab() const { return m_tab; }
    void setTab(int tab);
    const std::optional<QString> &categoryFilter() const { return m_categoryFilter; }
    void setCategoryFilter(const std::optional<QString> &category);

    // Product id and quantity, in the order they were added.
    const std::vector<std::pair<qint64, qint64>> &cart() const { return m_cart; }
    void addToCart(const Product &product);
    void removeFromCart(qint64 productId);
    void clearCart();
    const std::optional<Customer> &customer() const { return m_customer; }
    void setCustomer(const std::optional<Customer> &customer);
    void pickCustomer();
    void checkout();

    // Cart lines at the snapshot's prices (an entry off the menu adds 0),
    // held at the largest amount instead of wrapping.
    qint64 subtotal() const;
    qint64 payable() const;
    const std::vector<PaymentPart> &payParts() const { return m_payParts; }
    const std::optional<QString> &payError() const { return m_payError; }
    TextController *discountController() const { return m_discount; }

    void rebuild();
    int buildCount() const { return m_builds; }
    ProductGrid *grid() const { return m_grid; }
    BuffetCartPanel *cartPanel() const { return m_cartPanel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildQuickSale(const std::vector<Product> &products);
    void rebuildCategoryChips(const std::vector<QString> &categories);
    qint64 quantityOf(qint64 productId) const;
    // A cart's lines at the snapshot's prices; an entry off the menu has none.
    std::vector<CartEntry> entriesOf(const std::vector<std::pair<qint64, qint64>> &cart) const;
    const Product *productOf(qint64 productId) const;

    FloorController &m_floor;
    int m_tab = 0;
    std::optional<QString> m_categoryFilter;
    std::vector<std::pair<qint64, qint64>> m_cart;
    TextController *m_discount;
    // Set while a recorded sale empties the discount field.
    bool m_clearingDiscount = false;
    std::optional<Customer> m_customer;
    std::vector<PaymentPart> m_payParts;
    std::optional<QString> m_payError;
    bool m_dirty = true;
    int m_builds = 0;

    OptionChip *m_saleChip;
    OptionChip *m_productsChip;
    Pill *m_lowPill;
    QStackedLayout *m_body;
    QWidget *m_quickSale;
    QPointer<EmptyState> m_noProducts;
    QWidget *m_chipsHost;
    FlowLayout *m_chips;
    std::vector<QString> m_chipCategories;
    ProductGrid *m_grid;
    BuffetCartPanel *m_cartPanel;
    BuffetProductsTab *m_productsTab;
};
