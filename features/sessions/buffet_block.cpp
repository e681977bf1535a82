/*
 * Builds the buffet section of a session: a total, a chip for each product and a row for each sold
 * line. Taps go to add() or takeBack(), which change the store through FloorController::run() and
 * pass a refusal to the error callback. The widgets are not changed by the tap itself; fresh data
 * arrives through setSession(), and rebuild() then renews the chips and rows if products or lines
 * differ from the last build.
 */
#include "features/sessions/buffet_block.h"

#include "core/cart_figures.h"
#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "ui/buttons/icon_button.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

BuffetBlock::BuffetBlock(FloorController &floor, const SessionRow &session, std::vector<LineItem> items,
                         std::function<void(const QString &)> onError, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_session(session), m_items(std::move(items)), m_onError(std::move(onError))
{
    setObjectName(QStringLiteral("buffetBlock"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new IconView(QStringLiteral("local_cafe"), 20, &LauncherPalette::accent, this));
    header->addWidget(new TextView(QStringLiteral("بوفه"), TextRole::blockTitle(),
                                   &LauncherPalette::text, this));
    header->addStretch(1);
    m_total = new TextView(QString(), TextRole::figure().withHeight(1.4), &LauncherPalette::accent, this);
    m_total->setObjectName(QStringLiteral("buffetTotal"));
    header->addWidget(m_total);
    column->addLayout(header);

    m_chipArea = new QWidget(this);
    m_chips = new FlowLayout(m_chipArea, 8, 8);
    column->addWidget(m_chipArea);
    m_noProducts = new TextView(QStringLiteral("هنوز محصولی در بوفه تعریف نشده؛ از صفحهٔ «بوفه» اضافه کن."),
                                TextRole::body().withHeight(1.6), &LauncherPalette::textMuted, this);
    m_noProducts->setWrap(true);
    m_noProducts->setObjectName(QStringLiteral("buffetEmpty"));
    column->addWidget(m_noProducts);

    m_lines = new QWidget(this);
    m_lineColumn = new QVBoxLayout(m_lines);
    m_lineColumn->setContentsMargins(0, 0, 0, 0);
    m_lineColumn->setSpacing(2);
    column->addWidget(m_lines);
    // Comes last because rebuild() uses all the widgets created above.
    rebuild();
}

QString BuffetBlock::chipLabel(const Product &product)
{
    // A tracked product priced 15000 with 3 in stock reads as its name, then ": 15000 (3)" in
    // Persian digits; an untracked one ends after the price.
    QString text = product.name + QStringLiteral(": ") + faDigits(QString::number(product.price));
    if (product.trackStock)
        text += QStringLiteral(" (") + faDigits(QString::number(product.stock)) + QStringLiteral(")");
    return text;
}

void BuffetBlock::setSession(const SessionRow &session, std::vector<LineItem> items)
{
    m_session = session;
    m_items = std::move(items);
    rebuild();
}

void BuffetBlock::add(qint64 productId)
{
    // Everything needed after run() is copied to locals first, since this block may be gone by the
    // time it returns. floor refers to the controller itself, not to the member.
    const qint64 sessionId = m_session.id;
    FloorController &floor = m_floor;
    const auto onError = m_onError;
    // The reload rebuilds the host, which may replace this block.
    const std::optional<QString> refused = floor.run([&] { floor.store().addSessionItem(sessionId, productId); });
    if (refused && onError)
        onError(*refused);
}

void BuffetBlock::takeBack(qint64 itemId)
{
    FloorController &floor = m_floor;
    const auto onError = m_onError;
    // As in add(), only locals are touched from here on.
    const std::optional<QString> refused = floor.run([&] { floor.store().removeSessionItem(itemId); });
    if (refused && onError)
        onError(*refused);
}

void BuffetBlock::rebuild()
{
    const std::vector<Product> &products = m_floor.products();
    // The total and the visibility of the areas are set before the early return below, so they
    // follow the new session even when no chip or row has to be rebuilt.
    m_total->setText(m_items.empty() ? QString() : formatToman(m_session.itemsTotal));
    m_total->setVisible(!m_items.empty());
    m_noProducts->setVisible(products.empty());
    m_chipArea->setVisible(!products.empty());
    // Unchanged data keeps the existing buttons. m_built forces the first pass: with no products
    // and no lines the empty vectors would already match, and the empty line area would never be
    // hidden.
    if (m_built && products == m_builtProducts && m_items == m_builtItems)
        return;
    m_built = true;
    m_builtProducts = products;
    m_builtItems = m_items;

    m_chips->clear();
    for (const Product &product : products) {
        // The id is captured by value, as the loop's product reference must not be relied on when
        // the chip is tapped later.
        const qint64 id = product.id;
        auto *chip = optionChip(chipLabel(product), false, [this, id] { add(id); }, std::nullopt, m_chipArea);
        chip->setObjectName(QStringLiteral("product-%1").arg(id));
        chip->setIcon(QStringLiteral("add"), &LauncherPalette::accent);
        chip->setRepeatTaps(true, chip->objectName());
        // Stock limits only tracked products. With a minimum of 5, a stock of 5 is outlined but
        // can still be sold; a stock of 0 is disabled.
        chip->setEnabled(!product.trackStock || product.stock > 0);
        if (product.trackStock && product.stock <= product.minStock)
            chip->setBorderColor(ColorRef(&LauncherPalette::warning));
        m_chips->addWidget(chip);
    }

    // takeAt() hands over the layout item but not its widget, so both are disposed of separately.
    // The row may hold the very button whose click led here, hence deleteLater(); hiding it first
    // takes it off screen until the event loop deletes it.
    while (QLayoutItem *item = m_lineColumn->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const LineItem &line : m_items) {
        auto *rowWidget = new QWidget(m_lines);
        rowWidget->setObjectName(QStringLiteral("line-%1").arg(line.id));
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new TextView(line.name + QStringLiteral(" × ") + faDigits(QString::number(line.qty)),
                                    TextRole::label().withHeight(1.5), &LauncherPalette::text,
                                    rowWidget),
                       1);
        row->addWidget(new TextView(formatToman(lineAmount(line)), TextRole::body().withHeight(1.5),
                                    &LauncherPalette::textMuted, rowWidget));
        const qint64 id = line.id;
        auto *remove = new IconButton(QStringLiteral("remove_circle"), &LauncherPalette::danger,
                                      QStringLiteral("کم کردن یکی"), [this, id] { takeBack(id); }, 32, rowWidget);
        remove->setObjectName(QStringLiteral("takeBack"));
        // Uses the row's name, which contains the line id, because the button's own name is the
        // same in every row.
        remove->setRepeatTaps(true, rowWidget->objectName());
        row->addWidget(remove);
        m_lineColumn->addWidget(rowWidget);
        // A child created after its parent became visible stays hidden until it is shown.
        rowWidget->show();
    }
    m_lines->setVisible(!m_items.empty());
}

void BuffetBlock::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal->border, 1));
    p.setBrush(pal->panel);
    // The half-pixel inset centres the 1 px pen on the pixels, so the whole outline falls inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}
