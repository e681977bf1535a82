#pragma once

#include <QPointer>
#include <QWidget>

class EmptyState;
class FloorController;
class ProductListView;
class QStackedLayout;
class TextView;

// The buffet's products-and-stock tab: the count, "محصول تازه", and the menu
// with its stock; rows open the product editor and the stock dialog.
class BuffetProductsTab : public QWidget
{
    Q_OBJECT

public:
    explicit BuffetProductsTab(FloorController &floor, QWidget *parent = nullptr);

    // Reads the controller's products again.
    void rebuild();
    ProductListView *list() const { return m_list; }

private:
    FloorController &m_floor;
    TextView *m_count;
    QStackedLayout *m_stack;
    QPointer<EmptyState> m_empty;
    ProductListView *m_list;
};
