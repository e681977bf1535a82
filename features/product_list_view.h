#pragma once

#include "core/launcher_palette.h"
#include "core/models.h"

#include <QAbstractScrollArea>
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
class ProductListView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 60;

    explicit ProductListView(QWidget *parent = nullptr);

    void setProducts(std::vector<Product> products);
    const std::vector<Product> &products() const { return m_products; }
    void setOnEdit(std::function<void(const Product &)> onEdit);
    void setOnStock(std::function<void(const Product &)> onStock);

    QRect rowRect(int index) const;
    // The stock button of a row in the viewport; empty when the row has none.
    QRect stockButtonRect(int index) const;
    int rowAt(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Columns
    {
        QRectF name, category, price, stock, button, edit;
    };
    Columns columnsOf(const QRectF &row) const;
    void updateScrollRange();
    void setHovered(int row);
    void refreshPictures();

    std::vector<Product> m_products;
    std::function<void(const Product &)> m_onEdit;
    std::function<void(const Product &)> m_onStock;
    int m_hovered = -1;
    int m_pressed = -1;
    bool m_pressedButton = false;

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
