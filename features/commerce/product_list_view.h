#pragma once

#include "core/launcher_palette.h"
#include "core/models.h"

#include "ui/kit/row_list_view.h"
#include <QHash>
#include <QPixmap>

#include <functional>
#include <vector>

class GhostButton;
class Pill;

// The buffet menu's rows, painted: name, category, price, the stock column
// (with its low or sold-out pill), the "انبار" button of a product that
// tracks stock and an edit mark. A tap on the button opens the stock, a tap
// anywhere else on the row the product.
class ProductListView : public RowListView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 60;

    explicit ProductListView(QWidget *parent = nullptr);

    void setProducts(std::vector<Product> products);
    const std::vector<Product> &products() const { return m_products; }
    void setOnEdit(std::function<void(const Product &)> onEdit);
    void setOnStock(std::function<void(const Product &)> onStock);

    // The stock button of a row in the viewport; empty when the row has none.
    QRect stockButtonRect(int index) const;

protected:
    int rowCount() const override { return int(m_products.size()); }
    void paintRow(QPainter &painter, int index, const QRectF &row) override;
    void tapRow(int index, const QPoint &at) override;

private:
    struct Columns
    {
        QRectF name, category, price, stock, button, edit;
    };
    Columns columnsOf(const QRectF &row) const;
    void refreshPictures();

    std::vector<Product> m_products;
    std::function<void(const Product &)> m_onEdit;
    std::function<void(const Product &)> m_onStock;

    // Drawn into pictures, never shown themselves.
    Pill *m_lowPill;
    Pill *m_outPill;
    GhostButton *m_stockButton;
    PalettePtr m_picturesPalette;
    qreal m_picturesRatio = 0;
    QPixmap m_lowPicture;
    QPixmap m_outPicture;
    QPixmap m_buttonPicture;
};
