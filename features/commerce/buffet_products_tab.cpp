/*
 * Shows the number of products above a list of them, or an empty state when there are none. The
 * constructor sets up the fixed parts without data, and rebuild fills them from the controller.
 * Nothing here listens for changes, so the owner has to call rebuild after each one.
 */
#include "features/commerce/buffet_products_tab.h"

#include "core/floor_controller.h"
#include "features/commerce/product_editor.h"
#include "features/commerce/product_list_view.h"
#include "features/commerce/stock_dialog.h"
#include "features/common/empty_state.h"
#include "features/common/text_format.h"
#include "ui/buttons/primary_button.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

BuffetProductsTab::BuffetProductsTab(FloorController &floor, QWidget *parent) : QWidget(parent), m_floor(floor)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    m_count = new TextView(QString(), TextRole::bodyLarge(), &LauncherPalette::textMuted);
    m_count->setObjectName(QStringLiteral("productCount"));
    head->addWidget(m_count, 1);
    // No product is passed, while the list's edit callback below hands the chosen one to the same
    // function.
    auto *add = new PrimaryButton(QStringLiteral("محصول تازه"), [this] { editProduct(this, m_floor, std::nullopt); }, 44);
    add->setIcon(QStringLiteral("add"));
    add->setObjectName(QStringLiteral("newProduct"));
    head->addWidget(add);
    column->addLayout(head);

    auto *host = new QWidget;
    m_stack = new QStackedLayout(host);
    auto *panel = new GlassPanel;
    panel->setPadding(QMargins(10, 8, 10, 8));
    m_list = new ProductListView;
    m_list->setOnEdit([this](const Product &p) { editProduct(this, m_floor, p); });
    m_list->setOnStock([this](const Product &p) { editStock(this, m_floor, p); });
    panel->setChild(m_list);
    // Added first, so the list panel has index 0, which rebuild selects by number.
    m_stack->addWidget(panel);
    column->addWidget(host, 1);
}

void BuffetProductsTab::rebuild()
{
    const std::vector<Product> &products = m_floor.products();
    m_count->setText(faDigits(qint64(products.size())) + QStringLiteral(" محصول در منوی بوفه"));
    if (products.empty()) {
        // Created on the first empty menu and then kept in the stack.
        if (!m_empty) {
            m_empty = new EmptyState(QStringLiteral("local_cafe"), QStringLiteral("محصولی نیست"),
                                     QStringLiteral("چای، نوشابه، تنقلات و… را با قیمت اضافه کن؛ بعد از همینجا یا از داخل نشستها میفروشی."));
            m_empty->setObjectName(QStringLiteral("noProductsOnMenu"));
            m_stack->addWidget(m_empty);
        }
        m_stack->setCurrentWidget(m_empty);
        // The list is out of sight now, but is emptied as well so it keeps no products that have
        // gone.
        m_list->setProducts({});
        return;
    }
    m_list->setProducts(products);
    m_stack->setCurrentIndex(0);
}
