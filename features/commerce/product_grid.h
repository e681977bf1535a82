#pragma once

#include "core/models.h"

#include "ui/glass/box_layer.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>

#include <functional>
#include <vector>

// The quick sale's product tiles, painted: name (two lines), price, stock and
// the cart badge; an accent outline while in the cart, a warning one when low
// on stock; sold-out tiles faded and deaf to taps. Columns fill the width with
// tiles of at most 190 px, 12 px apart, 104 px high; the grid scrolls.
class ProductGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int maxTileWidth = 190;
    static constexpr int gap = 12;
    static constexpr int tileHeight = 104;

    explicit ProductGrid(QWidget *parent = nullptr);

    // The products shown and each one's quantity in the cart. The same
    // products in the same order repaint only the tiles that changed.
    void setProducts(std::vector<Product> products, QHash<qint64, qint64> inCart);
    const std::vector<Product> &products() const { return m_products; }
    void setOnTap(std::function<void(const Product &)> onTap);

    static int columnsFor(int width);
    // A tile's rectangle in the viewport; empty when out of range.
    QRect tileRect(int index) const;
    int tileAt(const QPoint &point) const;

    // Where a tile's texts go, in the viewport: the name's lines, the price,
    // the cart count's badge (empty when not in the cart) and the stock
    // (empty when not tracked), beside the price when the row has room for
    // it, else on the line above the row.
    struct TileTexts
    {
        QRectF tile;
        QRectF nameBox;
        QRectF priceBox;
        QRectF badgeBox;
        QRectF stockBox;
        QString price;
        QString stock;
        bool stockAbove = false;
        // The stock fits its box without being cut.
        bool stockWhole = true;
    };
    TileTexts tileTexts(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateScrollRange();
    void setHovered(int index);
    QRectF tileBox(int index) const; // in content coordinates
    // The tile's rounded box in its colours, kept per size and colours: Qt
    // would hand each fill of a tile this tall to its thread pool.
    const QImage &boxPicture(QSize size, const QColor &fill, const QColor &line, qreal lineWidth);

    std::vector<Product> m_products;
    QHash<qint64, qint64> m_inCart;
    std::function<void(const Product &)> m_onTap;
    int m_hovered = -1;
    int m_pressed = -1;
    BoxLayer m_box;
    QHash<QString, QImage> m_boxes;
};
