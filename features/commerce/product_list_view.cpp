/*
 * Lays out and paints a right-to-left list of products and turns a tap on a row into one of two
 * callbacks. Painting and hit testing share columnsOf, so a change to the column sums moves the
 * drawn stock button and its tap area together. The pills and the button are hidden child widgets
 * rendered into pixmaps that the rows stamp; refreshPictures renews these when the palette or the
 * pixel ratio changes. Row geometry, hover and press state come from the base class.
 */
#include "features/commerce/product_list_view.h"

#include "features/common/commerce_widgets.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "ui/buttons/ghost_button.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/widget_picture.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPadding = 16;
constexpr int kGap = 14;
constexpr int kCategoryWidth = 130;
constexpr int kPriceWidth = 130;
constexpr int kStockWidth = 190;
constexpr int kButtonWidth = 92;
constexpr int kEditWidth = 24;

} // namespace

ProductListView::ProductListView(QWidget *parent)
    : RowListView(kRowHeight, parent), m_lowPill(new Pill(QStringLiteral("کمموجود"), &LauncherPalette::warning, QString(), false, this)),
      m_outPill(new Pill(QStringLiteral("تمام شد"), &LauncherPalette::danger, QString(), false, this)),
      m_stockButton(new GhostButton(QStringLiteral("انبار"), {}, 36, this))
{
    // Children of the view, so it deletes them; hidden, as a visible child would show over the
    // painted rows.
    m_lowPill->hide();
    m_outPill->hide();
    m_stockButton->setIcon(QStringLiteral("inventory_2"));
    m_stockButton->hide();
}

void ProductListView::setProducts(std::vector<Product> products)
{
    m_products = std::move(products);
    // Called after the move, since rowCount reads the new list.
    rowsChanged();
}

void ProductListView::setOnEdit(std::function<void(const Product &)> onEdit)
{
    m_onEdit = std::move(onEdit);
}

void ProductListView::setOnStock(std::function<void(const Product &)> onStock)
{
    m_onStock = std::move(onStock);
}

ProductListView::Columns ProductListView::columnsOf(const QRectF &row) const
{
    Columns c;
    const qreal left = row.left() + kPadding;
    c.edit = QRectF(left, row.top(), kEditWidth, row.height());
    c.button = QRectF(c.edit.right() + kGap, row.center().y() - 18, kButtonWidth, 36);
    qreal right = row.right() - kPadding;
    const qreal fixed = kCategoryWidth + kPriceWidth + kStockWidth + 3 * kGap;
    // The name takes what the fixed columns leave, never under 80. In a row from 0 to 1000 the
    // button ends at 146 and the right padding starts at 984, so the name gets 984 - 160 - 492 =
    // 332, and the stock column, laid last, starts at 160, one gap after the button.
    const qreal nameWidth = std::max<qreal>(80, right - (c.button.right() + kGap) - fixed);
    c.name = QRectF(right - nameWidth, row.top(), nameWidth, row.height());
    right = c.name.left() - kGap;
    c.category = QRectF(right - kCategoryWidth, row.top(), kCategoryWidth, row.height());
    right = c.category.left() - kGap;
    c.price = QRectF(right - kPriceWidth, row.top(), kPriceWidth, row.height());
    right = c.price.left() - kGap;
    c.stock = QRectF(right - kStockWidth, row.top(), kStockWidth, row.height());
    return c;
}

QRect ProductListView::stockButtonRect(int index) const
{
    // An untracked product gives an empty rectangle, which contains no point, so tapRow treats its
    // whole row as the edit area.
    if (index < 0 || index >= int(m_products.size()) || !m_products[std::size_t(index)].trackStock)
        return {};
    return columnsOf(rowRect(index)).button.toAlignedRect();
}

void ProductListView::refreshPictures()
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal ratio = devicePixelRatioF();
    // Runs for each painted row, so it must return early. The ratio starts at 0, which makes the
    // first call render.
    if (pal == m_picturesPalette && ratio == m_picturesRatio)
        return;
    m_picturesPalette = pal;
    m_picturesRatio = ratio;
    m_lowPicture = widgetPicture(m_lowPill, ratio);
    m_outPicture = widgetPicture(m_outPill, ratio);
    m_stockButton->resize(kButtonWidth, 36);
    m_buttonPicture = QPixmap(QSize(kButtonWidth, 36) * ratio);
    m_buttonPicture.setDevicePixelRatio(ratio);
    m_buttonPicture.fill(Qt::transparent);
    // DrawChildren without the window background keeps the pixmap transparent around the button's
    // shape.
    m_stockButton->render(&m_buttonPicture, QPoint(), QRegion(), QWidget::DrawChildren);
}

void ProductListView::paintRow(QPainter &p, int i, const QRectF &row)
{
    refreshPictures();
    const PalettePtr pal = PaletteScope::of(this);
    const AppTextStyle nameStyle = TextRole::strong();
    const AppTextStyle plain = TextRole::bodyLarge();
    KitText::Options rtl;
    rtl.direction = Qt::RightToLeft;

    const Product &product = m_products[std::size_t(i)];
    if (i == hoveredRow()) {
        QPainterPath path;
        path.addRoundedRect(row.adjusted(2, 3, -2, -3), 14, 14);
        p.fillPath(path, PaletteColor::withOpacity(pal->accent, i == pressedRow() ? 0.14 : 0.07));
    }
    const Columns c = columnsOf(row);
    KitText::paint(p, c.name, product.name, nameStyle, pal->text, rtl);
    KitText::paint(p, c.category, product.category && !product.category->isEmpty() ? *product.category : QStringLiteral("—"),
                   plain, pal->textMuted, rtl);
    KitText::paint(p, c.price, formatToman(product.price), plain.withWeight(700), pal->text, rtl);
    if (!product.trackStock) {
        KitText::paint(p, c.stock, QStringLiteral("بدون انبارداری"), plain, pal->textMuted, rtl);
    } else {
        const bool low = isLowOnStock(product);
        const QString stock = faDigits(product.stock) + QStringLiteral(" عدد");
        // The count hugs the column's right edge at its measured width, and the pill goes 10 px to
        // its left. A text 50 px wide in a column ending at 350 starts at 300, so the pill ends at
        // 290.
        const qreal w = KitText::measure(stock, plain).width();
        KitText::paint(p, QRectF(c.stock.right() - w, c.stock.top(), w, c.stock.height()), stock, plain,
                       low ? pal->warning : pal->text, rtl);
        if (low) {
            const QPixmap &pill = product.stock > 0 ? m_lowPicture : m_outPicture;
            const QSizeF size = pill.deviceIndependentSize();
            p.drawPixmap(QPointF(c.stock.right() - w - 10 - size.width(), std::round(row.center().y() - size.height() / 2)),
                         pill);
        }
        p.drawPixmap(c.button.topLeft(), m_buttonPicture);
    }
    Icons::paint(p, c.edit, u"edit", 20, pal->textMuted);
    if (i + 1 < int(m_products.size()))
        p.fillRect(QRectF(row.left(), row.bottom() - 0.5, row.width(), 1), pal->border);
}

void ProductListView::tapRow(int index, const QPoint &at)
{
    // A copy, because a callback may call setProducts and replace the list while the product is
    // still in use.
    const Product product = m_products[std::size_t(index)];
    const QRect button = stockButtonRect(index);
    // The press point decides the target. A press on the button released elsewhere in the row does
    // nothing; a press outside the button opens the product even if released over the button.
    const bool onButton = button.contains(pressPoint());
    if (onButton && button.contains(at)) {
        if (m_onStock)
            m_onStock(product);
    } else if (!onButton && m_onEdit) {
        m_onEdit(product);
    }
}
