/*
 * Builds and paints the dashboard's cards. The constructor lays out the header and the column
 * once, then passes the given widgets to setTrailing and setBody, the same paths that later swap
 * them in place. The box behind them comes from a cached picture, while the icon tile is a widget
 * of its own that asks the card for its colour at each paint, so both take their tint from
 * color().
 */
#include "features/dashboard/dash_card.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kTile = 30;

// The 30 px tile of the card's icon, tinted with the card's colour.
class IconTile : public QWidget
{
public:
    IconTile(QString icon, const DashCard *card, QWidget *parent) : QWidget(parent), icon(std::move(icon)), card(card)
    {
        setFixedSize(kTile, kTile);
        // Mouse events over the tile go to the card beneath, as if the tile were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QString icon;
    const DashCard *card;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor c = card->color();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(PaletteColor::withOpacity(c, 0.16));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        Icons::paint(p, QRectF(rect()), icon, 17, c);
    }
};

} // namespace

DashCard::DashCard(const QString &icon, const QString &title, QWidget *body, QWidget *trailing,
                   std::optional<ColorRef> color, const QMargins &padding, QWidget *parent)
    : QWidget(parent), m_color(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding);
    m_column->setSpacing(12);
    m_header = new QHBoxLayout;
    m_header->setContentsMargins(0, 0, 0, 0);
    m_header->setSpacing(10);
    m_iconTile = new IconTile(icon, this, this);
    m_title = new TextView(title, appTextStyle(13.5).withWeight(800).withHeight(1.4), &LauncherPalette::text, this);
    m_title->setWrap(true);
    m_title->setMaxLines(2);
    m_header->addWidget(m_iconTile, 0, Qt::AlignVCenter);
    m_header->addWidget(m_title, 1, Qt::AlignVCenter);
    m_column->addLayout(m_header);
    // Both members are still null here, so nothing is removed, and a null argument leaves its
    // place empty.
    setTrailing(trailing);
    setBody(body);
}

void DashCard::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString DashCard::title() const
{
    return m_title->text();
}

void DashCard::setIcon(const QString &icon)
{
    // The constructor puts nothing but an IconTile in m_iconTile, which keeps this cast valid; the
    // header can't name the type because it is local to this file.
    auto *tile = static_cast<IconTile *>(m_iconTile);
    if (tile->icon == icon)
        return;
    tile->icon = icon;
    tile->update();
}

QString DashCard::icon() const
{
    return static_cast<IconTile *>(m_iconTile)->icon;
}

void DashCard::setColor(std::optional<ColorRef> color)
{
    m_color = color;
    update();
    m_iconTile->update();
}

QColor DashCard::color() const
{
    const PalettePtr pal = PaletteScope::of(this);
    return m_color ? m_color->resolve(*pal) : pal->accent;
}

void DashCard::setBody(QWidget *body)
{
    if (body == m_body)
        return;
    if (m_body) {
        m_column->removeWidget(m_body);
        // The old widget lives until the event loop deletes it, so a swap may come from one of its
        // own handlers; hiding it keeps it from showing meanwhile. Pointers to it held elsewhere
        // go stale.
        m_body->deleteLater();
        m_body->hide();
    }
    m_body = body;
    if (m_body)
        m_column->addWidget(m_body, 1);
}

void DashCard::setTrailing(QWidget *trailing)
{
    if (trailing == m_trailing)
        return;
    if (m_trailing) {
        m_header->removeWidget(m_trailing);
        m_trailing->deleteLater();
        m_trailing->hide();
    }
    m_trailing = trailing;
    if (m_trailing)
        m_header->addWidget(m_trailing, 0, Qt::AlignVCenter);
}

void DashCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    if (!CachedPicture<BoxKey>::copiesOneToOne(p, dpr)) {
        drawBox(p);
        return;
    }
    // The key holds the resolved colour, so an explicit colour equal to the accent gives the same
    // key as no colour at all.
    const BoxKey key{PaletteScope::of(this), color().rgba()};
    p.drawImage(QPointF(0, 0), m_box.picture(key, size(), dpr, [this](QImage &image) {
        image.fill(Qt::transparent);
        QPainter ip(&image);
        drawBox(ip);
    }));
}

void DashCard::drawBox(QPainter &p) const
{
    const PalettePtr pal = PaletteScope::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path: at width 100 the edges lie at 0.5 and 99.5, so the line
    // fills whole pixels and stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topRight(), box.bottomLeft());
    fill.setColorAt(0, PaletteColor::lerp(pal->panel, color(), 0.07));
    fill.setColorAt(1, pal->panel);
    p.setBrush(fill);
    p.setPen(QPen(pal->border, 1));
    p.drawRoundedRect(box, radius, radius);
}
