/*
 * Paints products as a scrolling, right-to-left grid of tiles and reports a left click on one that
 * isn't sold out. Tiles are not widgets: a tile is an index into the product list, and tileBox
 * computes its place from the viewport's width for painting, hit testing and repaint requests
 * alike. Those boxes are in content coordinates; the scroll offset is taken off for drawing and
 * added for hit tests. setProducts replaces the data and repaints only the changed tiles when the
 * places stay the same. Tile backgrounds come from a small image cache.
 */
#include "features/commerce/product_grid.h"

#include "features/common/commerce_widgets.h"
#include "features/common/text_format.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

AppTextStyle nameStyle()
{
    return TextRole::strong().withHeight(1.45);
}

AppTextStyle priceStyle()
{
    return TextRole::bodySmall().withWeight(700);
}

AppTextStyle stockStyle()
{
    return TextRole::captionSmall();
}

// The stock on its own line, a little tighter: under a two-line name it
// still clears the name.
AppTextStyle stockLineStyle()
{
    return TextRole::captionSmall().withHeight(1.3);
}

AppTextStyle badgeStyle()
{
    return TextRole::badge();
}

constexpr qreal kRowHeight = 24;
constexpr qreal kInset = 12;
constexpr qreal kSpace = 6;

} // namespace

ProductGrid::ProductGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(tileHeight / 2);
}

// n tiles and n - 1 gaps fill the width, so n is (width + gap) / (maxTileWidth + gap), rounded up.
// If the gap were 10 and the maximum 190, a width of 600 would give 610 / 200 = 3.05, so 4 columns
// of 142.5. The minimum of 1 keeps tileBox from dividing by zero.
int ProductGrid::columnsFor(int width)
{
    // As many columns as fit with tiles no wider than the maximum.
    return std::max(1, int(std::ceil(double(width + gap) / double(maxTileWidth + gap))));
}

void ProductGrid::setProducts(std::vector<Product> products, QHash<qint64, qint64> inCart)
{
    // The same products in the same places: only the tiles whose look
    // changed are painted again (a notification that changed nothing here
    // paints nothing).
    const bool samePlaces = std::equal(products.begin(), products.end(), m_products.begin(), m_products.end(),
                                       [](const Product &a, const Product &b) { return a.id == b.id; });
    if (samePlaces) {
        // Old and new are compared by index before the members are replaced. Hover and press stay,
        // since each index still means the same product.
        std::vector<int> changed;
        for (int i = 0; i < int(products.size()); ++i) {
            const Product &p = products[std::size_t(i)];
            if (p != m_products[std::size_t(i)] || inCart.value(p.id, 0) != m_inCart.value(p.id, 0))
                changed.push_back(i);
        }
        m_products = std::move(products);
        m_inCart = std::move(inCart);
        for (const int i : changed)
            viewport()->update(tileRect(i));
        return;
    }
    m_products = std::move(products);
    m_inCart = std::move(inCart);
    // Places may have moved. A hover past the new end is dropped so it can't index outside the
    // list, and a press is forgotten so its release can't tap whichever product now has that
    // index.
    if (m_hovered >= int(m_products.size()))
        m_hovered = -1;
    m_pressed = -1;
    updateScrollRange();
    viewport()->update();
}

void ProductGrid::setOnTap(std::function<void(const Product &)> onTap)
{
    m_onTap = std::move(onTap);
}

// Gives the tile's box before scrolling. If the width were 620 with 3 columns and a gap of 10, a
// tile would be 200 wide: column 0 spans 420 to 620, column 1 210 to 410 and column 2 0 to 200.
QRectF ProductGrid::tileBox(int index) const
{
    const int width = viewport()->width();
    const int columns = columnsFor(width);
    const qreal tileWidth = (width - gap * (columns - 1)) / qreal(columns);
    const int row = index / columns;
    const int column = index % columns;
    // Reading order runs from the right edge.
    const qreal right = width - column * (tileWidth + gap);
    return QRectF(right - tileWidth, row * (tileHeight + gap), tileWidth, tileHeight);
}

// The box on the viewport, for repaint requests. Fractional edges are rounded outwards so no
// sliver stays stale. An index of -1 or past the end gives an empty rectangle, which update
// ignores, so callers needn't check.
QRect ProductGrid::tileRect(int index) const
{
    if (index < 0 || index >= int(m_products.size()))
        return {};
    return tileBox(index).translated(0, -verticalScrollBar()->value()).toAlignedRect();
}

int ProductGrid::tileAt(const QPoint &point) const
{
    if (!viewport()->rect().contains(point))
        return -1;
    const int width = viewport()->width();
    const int columns = columnsFor(width);
    const int y = point.y() + verticalScrollBar()->value();
    const int row = y / (tileHeight + gap);
    // The point is in the gap below the row. If tiles were 120 high with a gap of 10, y = 125
    // would be row 0 with 125 left over, so no tile.
    if (y - row * (tileHeight + gap) >= tileHeight)
        return -1;
    for (int column = 0; column < columns; ++column) {
        const int index = row * columns + column;
        if (index >= int(m_products.size()))
            break;
        if (tileBox(index).contains(QPointF(point.x(), y)))
            return index;
    }
    return -1;
}

void ProductGrid::updateScrollRange()
{
    const int columns = columnsFor(viewport()->width());
    // Rounds up: 10 products in 3 columns need (10 + 2) / 3 = 4 rows, with 3 gaps between them and
    // none after the last.
    const int rows = (int(m_products.size()) + columns - 1) / columns;
    const int total = rows > 0 ? rows * tileHeight + (rows - 1) * gap : 0;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

void ProductGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

ProductGrid::TileTexts ProductGrid::tileTexts(int index) const
{
    TileTexts t;
    if (index < 0 || index >= int(m_products.size()))
        return t;
    const Product &product = m_products[std::size_t(index)];
    t.tile = tileBox(index).translated(0, -verticalScrollBar()->value());
    const QRectF inner = t.tile.adjusted(kInset, kInset, -kInset, -kInset);
    const qreal nameHeight =
        KitText::measure(product.name, nameStyle(), inner.width(), true, 2).height();
    t.nameBox = QRectF(inner.left(), inner.top(), inner.width(), std::min(nameHeight, nameStyle().lineHeight() * 2));

    // The bottom row, from the start edge (the right): price, stock, badge.
    const QRectF row(inner.left(), inner.bottom() - kRowHeight, inner.width(), kRowHeight);
    t.price = formatToman(product.price);
    const qreal priceWidth = KitText::measure(t.price, priceStyle()).width();
    t.priceBox = QRectF(row.right() - priceWidth, row.top(), priceWidth, kRowHeight);
    // end is the left limit for the stock text; a badge pushes it right. In a tile from 0 to 200,
    // inner runs from 12 to 188; an 80-wide price takes 108 to 188 and a 20-wide badge 12 to 32.
    // That leaves 38 to 102, so a 60-wide stock text fits and a 70-wide one moves above the row.
    qreal end = row.left();
    const qint64 quantity = m_inCart.value(product.id, 0);
    if (quantity > 0) {
        const qreal w = std::max<qreal>(20, KitText::measure(faDigits(quantity), badgeStyle()).width() + 10);
        t.badgeBox = QRectF(end, row.center().y() - 10, w, 20);
        end = t.badgeBox.right() + kSpace;
    }
    // stockBox stays empty, and paintEvent draws no stock.
    if (!product.trackStock)
        return t;
    t.stock = isSoldOut(product) ? QStringLiteral("تمام شد") : faDigits(product.stock) + QStringLiteral(" عدد");
    const qreal stockWidth = KitText::measure(t.stock, stockStyle()).width();
    const qreal right = t.priceBox.left() - kSpace;
    if (right - end >= stockWidth) {
        t.stockBox = QRectF(end, row.top(), right - end, kRowHeight);
    } else {
        // No room beside the price: the line above the row, at the start.
        t.stockAbove = true;
        const qreal h = stockLineStyle().lineHeight();
        t.stockBox = QRectF(inner.left(), row.top() - h, inner.width(), h);
    }
    // Beside the price this holds by the test above; only the separate line can be too narrow for
    // the text.
    t.stockWhole = t.stockBox.width() >= stockWidth;
    return t;
}

void ProductGrid::paintEvent(QPaintEvent *event)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(Qt::RightToLeft);
    const int scroll = verticalScrollBar()->value();
    const QRectF area = QRectF(event->rect()).translated(0, scroll);

    KitText::Options name;
    name.direction = Qt::RightToLeft;
    name.align = Qt::AlignLeading | Qt::AlignTop;
    name.wrap = true;
    name.maxLines = 2;
    KitText::Options start;
    start.direction = Qt::RightToLeft;
    KitText::Options centred;
    centred.align = Qt::AlignCenter;

    for (int i = 0; i < int(m_products.size()); ++i) {
        const QRectF box = tileBox(i);
        if (!box.intersects(area))
            continue;
        const Product &product = m_products[std::size_t(i)];
        const QRectF tile = box.translated(0, -scroll);
        const qint64 quantity = m_inCart.value(product.id, 0);
        const bool faded = isSoldOut(product);
        p.save();
        if (faded)
            p.setOpacity(0.45);

        // A tile in the cart keeps its accent fill whatever the pointer does. Otherwise hover
        // tints it, and a press tints it more, but only while the pointer is still over it. A
        // sold-out tile gets no hover tint.
        QColor fill = pal->panel;
        if (quantity > 0)
            fill = PaletteColor::alphaBlend(PaletteColor::withOpacity(pal->accent, 0.12), pal->panel);
        else if (i == m_hovered && !faded)
            fill = PaletteColor::alphaBlend(PaletteColor::withOpacity(pal->accent, i == m_pressed ? 0.10 : 0.05), pal->panel);
        const QColor line = quantity > 0 ? pal->accent : (isLowOnStock(product) ? pal->warning : pal->border);
        // Tile widths can be fractional. Flooring the size and rounding the left edge keeps the
        // picture on whole units and lets tiles of equal look share one cached image.
        const QSize boxSize(int(std::floor(tile.width())), int(tile.height()));
        p.drawImage(QPointF(std::round(tile.left()), tile.top()), boxPicture(boxSize, fill, line, quantity > 0 ? 1.6 : 1));

        const TileTexts t = tileTexts(i);
        const QRectF inner = tile.adjusted(kInset, kInset, -kInset, -kInset);
        KitText::paint(p, QRectF(inner.left(), inner.top(), inner.width(), nameStyle().lineHeight() * 2), product.name,
                       nameStyle(), pal->text, name);
        KitText::paint(p, t.priceBox, t.price, priceStyle(), pal->accent, start);
        if (quantity > 0) {
            QPainterPath pill;
            pill.addRoundedRect(t.badgeBox, 10, 10);
            p.fillPath(pill, pal->accent);
            KitText::paint(p, t.badgeBox, faDigits(quantity), badgeStyle(), pal->onAccent, centred);
        }
        if (product.trackStock && !t.stockBox.isEmpty()) {
            QColor color = pal->textMuted;
            if (isSoldOut(product))
                color = pal->danger;
            else if (isLowOnStock(product))
                color = pal->warning;
            KitText::paint(p, t.stockBox, t.stock, t.stockAbove ? stockLineStyle() : stockStyle(), color, start);
        }
        p.restore();
    }
}

void ProductGrid::setHovered(int index)
{
    if (index == m_hovered)
        return;
    // Taken before m_hovered changes, so both the tile losing the hover and the one gaining it are
    // repainted.
    const QRect old = tileRect(m_hovered);
    m_hovered = index;
    viewport()->update(old);
    viewport()->update(tileRect(index));
    const bool tappable = index >= 0 && !isSoldOut(m_products[std::size_t(index)]);
    viewport()->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ProductGrid::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(tileAt(event->position().toPoint()));
}

bool ProductGrid::viewportEvent(QEvent *event)
{
    // No move event comes once the pointer has left, so without this the last tile would stay lit.
    if (event->type() == QEvent::Leave)
        setHovered(-1);
    return QAbstractScrollArea::viewportEvent(event);
}

void ProductGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = tileAt(event->position().toPoint());
    viewport()->update(tileRect(m_pressed));
}

// A tap needs the left button pressed and released on the same tile; sliding off cancels it. The
// press is cleared before any early return, so the pressed tint can't linger.
void ProductGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    m_pressed = -1;
    viewport()->update(tileRect(pressed));
    if (event->button() != Qt::LeftButton || pressed < 0 || tileAt(event->position().toPoint()) != pressed)
        return;
    // A copy, since the callback may lead to setProducts, which replaces the list this came from.
    const Product product = m_products[std::size_t(pressed)];
    if (isSoldOut(product) || !m_onTap)
        return;
    m_onTap(product);
}

// Returns the tile background from the cache, drawing it on first use. The key holds the size,
// pixel ratio, colours and line width, which decide the pixels. The reference points into m_boxes,
// which a later call may clear, so draw from it before asking for another.
const QImage &ProductGrid::boxPicture(QSize size, const QColor &fill, const QColor &line, qreal lineWidth)
{
    const qreal dpr = devicePixelRatioF();
    const QString key = QStringLiteral("%1x%2@%3/%4/%5/%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(fill.rgba())
                            .arg(line.rgba())
                            .arg(lineWidth);
    auto it = m_boxes.find(key);
    if (it != m_boxes.end())
        return *it;
    // A handful of looks at a time; a theme blend makes new ones each step.
    if (m_boxes.size() > 64)
        m_boxes.clear();
    QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A stroke straddles the path it follows; half its width as inset keeps the outer half inside
    // the image. A 1.6 line insets by 0.8.
    const qreal inset = lineWidth / 2;
    BoxLayer::Shape shape;
    shape.size = size;
    shape.dpr = dpr;
    shape.fill = QRectF(QPointF(), QSizeF(size)).adjusted(inset, inset, -inset, -inset);
    shape.fillRadius = 18;
    shape.line = shape.fill;
    shape.lineRadius = 18;
    shape.lineWidth = lineWidth;
    m_box.draw(image, shape, {fill, fill, line}, true);
    return *m_boxes.insert(key, image);
}
