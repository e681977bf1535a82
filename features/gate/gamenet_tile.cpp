/*
 * Draws one gamenet as a tappable card with logo, name, city, status and arrow. All geometry comes
 * from partsFor, which works from the width alone and serves both the size queries and the
 * painting, so the height given to the layout agrees with what is drawn. Positions are computed
 * left to right and mirrored only when painting. The logo arrives later through the fetcher and
 * just triggers a repaint, as its square has a fixed size.
 */
#include "features/gate/gamenet_tile.h"

#include "core/api_client.h"
#include "core/image_fetcher.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPad = 16;
constexpr qreal kGap = 14;
constexpr qreal kArrowBox = 22;
constexpr qreal kRadius = 20;
constexpr qreal kLogoRadius = 14;

AppTextStyle nameStyle()
{
    return TextRole::cardTitle().withHeight(1.45);
}

AppTextStyle cityStyle()
{
    return TextRole::bodySmall().withHeight(1.5);
}

AppTextStyle statusStyle()
{
    return TextRole::captionSmall().withWeight(600).withHeight(1.5);
}

// Taken from the text itself, so a Latin name reads correctly inside a right-to-left tile.
Qt::LayoutDirection directionOf(const QString &text)
{
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace

GamenetTile::GamenetTile(const BraxGamenet &gamenet, std::function<void()> action, ImageFetcher *fetcher,
                         QWidget *parent)
    : TapArea(std::move(action), parent), m_gamenet(gamenet)
{
    setHoverMotion(hoverMs, Curve::easeOut());
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A narrower tile may wrap the name onto a second line, so the layout has to ask for the
    // height at each width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const QString url = absoluteApiUrl(m_gamenet.avatarUrl.value_or(QString()));
    if (fetcher && !url.isEmpty()) {
        // Cleared before the fetch starts, so that a callback arriving at once would still leave
        // the flag true.
        m_logoSettled = false;
        // A null image also settles the logo; the painting then keeps the icon.
        fetcher->fetch(url, this, [this](const QImage &image) {
            m_logo = image;
            m_logoSettled = true;
            update();
        });
    }
}

// An empty text means that no status line is laid out or painted, which is the approved case. Any
// value other than the two tested, an empty one included, reads as rejected.
QString GamenetTile::statusText(const QString &status)
{
    if (status == QLatin1String("APPROVED"))
        return QString();
    if (status == QLatin1String("PENDING"))
        return QStringLiteral("در انتظار تأیید تاورین");
    return QStringLiteral("توسط تاورین رد شده");
}

// Needs no case for approved, because a status without text is not painted.
QColor LauncherPalette::*GamenetTile::statusRole(const QString &status)
{
    return status == QLatin1String("PENDING") ? &LauncherPalette::warning : &LauncherPalette::danger;
}

// Lays the parts out from the left edge for a given width. City and status keep null rectangles
// when there is nothing to show.
GamenetTile::Parts GamenetTile::partsFor(int width) const
{
    Parts parts;
    const qreal textX = kPad + logoSize + kGap;
    // What remains between logo and arrow: at width 520 this is 438 less logoSize. The floor of 40
    // keeps the width positive in a very narrow tile, where the text then runs under the arrow.
    const qreal textWidth = std::max<qreal>(40, width - textX - kGap - kArrowBox - kPad);
    const qreal nameHeight = KitText::measure(m_gamenet.name, nameStyle(), textWidth, true, 2).height();
    qreal textHeight = nameHeight;
    const bool hasCity = !m_gamenet.city.isEmpty();
    const bool hasStatus = !statusText(m_gamenet.status).isEmpty();
    if (hasCity)
        textHeight += cityStyle().lineHeight();
    // The extra 2 is the gap above the status line, applied again where its rectangle is set; both
    // must change together.
    if (hasStatus)
        textHeight += statusStyle().lineHeight() + 2;
    // The taller of logo and text decides the height. Rounding up keeps the text from being cut
    // and makes the later conversion to int exact.
    parts.height = std::ceil(std::max<qreal>(logoSize, textHeight) + 2 * kPad);
    // Centres the text block as a whole, so a name without city or status sits level with the
    // middle of the logo.
    qreal y = (parts.height - textHeight) / 2;
    parts.name = QRectF(textX, y, textWidth, nameHeight);
    y += nameHeight;
    if (hasCity) {
        parts.city = QRectF(textX, y, textWidth, cityStyle().lineHeight());
        y += cityStyle().lineHeight();
    }
    if (hasStatus)
        parts.status = QRectF(textX, y + 2, textWidth, statusStyle().lineHeight());
    parts.logo = QRectF(kPad, (parts.height - logoSize) / 2, logoSize, logoSize);
    parts.arrow = QRectF(width - kPad - kArrowBox, (parts.height - kArrowBox) / 2, kArrowBox, kArrowBox);
    return parts;
}

QRectF GamenetTile::placed(const QRectF &r) const
{
    // Parts are laid out from the start edge; right to left mirrors them.
    if (layoutDirection() != Qt::RightToLeft)
        return r;
    // The distance from the left becomes the distance from the right. At width 520 the arrow spans
    // 482 to 504, so its mirrored left edge is 520 - 504 = 16, which is kPad.
    return QRectF(width() - r.right(), r.top(), r.width(), r.height());
}

QSize GamenetTile::sizeHint() const
{
    return QSize(520, heightForWidth(520));
}

QSize GamenetTile::minimumSizeHint() const
{
    return QSize(240, heightForWidth(240));
}

int GamenetTile::heightForWidth(int width) const
{
    return int(partsFor(width).height);
}

void GamenetTile::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    // Clamped because the line width and the colour blends below expect a share between 0 and 1.
    const qreal h = std::clamp(hoverLook(), 0.0, 1.0);
    const Parts parts = partsFor(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // The card: panel with a border at rest, a light accent with an accent
    // outline under the pointer.
    const qreal line = 1 + 0.6 * h;
    const QColor fill = PaletteColor::lerp(pal->panel, PaletteColor::withOpacity(pal->accent, 0.14), h);
    const QColor border = PaletteColor::lerp(pal->border, pal->accent, h);
    // A pen is centred on its path, so the card is inset by half the line. At full hover the line
    // is 1.6, the inset 0.8 and the radius 19.2, which keeps the outer edge on the widget's border
    // with its corner radius of 20.
    const QRectF card = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    p.setPen(QPen(border, line));
    p.setBrush(fill);
    p.drawRoundedRect(card, kRadius - line / 2, kRadius - line / 2);

    // The logo square, with the picture or the shop-front icon.
    const QRectF logo = placed(parts.logo);
    QPainterPath square;
    square.addRoundedRect(logo, kLogoRadius, kLogoRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(PaletteColor::withOpacity(pal->accent, 0.20));
    p.drawPath(square);
    if (!m_logo.isNull()) {
        p.save();
        p.setClipPath(square);
        // Cover the square, cut to its centre.
        const QSizeF size = QSizeF(m_logo.size()).scaled(logo.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(logo.center() - QPointF(size.width() / 2, size.height() / 2), size), m_logo);
        p.restore();
    } else {
        Icons::paint(p, logo, QStringLiteral("storefront"), 28, pal->accent);
    }

    // The texts keep to the reading start whatever their own direction.
    const Qt::Alignment start =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop;
    // Wrapping to two lines must match the arguments given to KitText::measure in partsFor, or the
    // name would not fit the box reserved for it.
    KitText::Options nameOptions;
    nameOptions.align = start;
    nameOptions.wrap = true;
    nameOptions.maxLines = 2;
    nameOptions.direction = directionOf(m_gamenet.name);
    KitText::paint(p, placed(parts.name), m_gamenet.name, nameStyle(), pal->text, nameOptions);
    KitText::Options lineOptions;
    lineOptions.align = start | Qt::AlignVCenter;
    if (!parts.city.isNull()) {
        lineOptions.direction = directionOf(m_gamenet.city);
        KitText::paint(p, placed(parts.city), m_gamenet.city, cityStyle(), pal->textMuted, lineOptions);
    }
    const QString status = statusText(m_gamenet.status);
    if (!status.isEmpty()) {
        // The status texts are fixed Persian strings, so their direction is not derived.
        lineOptions.direction = Qt::RightToLeft;
        KitText::paint(p, placed(parts.status), status, statusStyle(), (*pal).*statusRole(m_gamenet.status),
                       lineOptions);
    }

    // The onward arrow at the reading end.
    Icons::paint(p, placed(parts.arrow),
                 layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_back_ios_new")
                                                      : QStringLiteral("arrow_forward_ios"),
                 16, pal->textMuted);
}
