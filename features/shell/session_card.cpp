/*
 * Shows one running session as a card painted from a kept picture. set() stores the session
 * together with the moment it is seen at, and the text and state getters derive everything from
 * that stored moment, so the card has no timer and its clock moves only when set() is called
 * again. A paint collects the getters' results into a Key, and render() draws from that Key alone:
 * first the glass box, then the state tile, the clock and amount at the far end, and last the name
 * and subtitle in the width that remains.
 */
#include "features/shell/session_card.h"

#include "core/pricing.h"
#include "features/common/text_format.h"
#include "features/hall/device_tile.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_mix_paint.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>

namespace {

constexpr qreal kTile = 42;
constexpr qreal kGap = 12;
constexpr int kHeight = 76;
constexpr qreal kPadX = 14;
// A glass panel without blur fades its fill to this share along the diagonal.
constexpr qreal kFade = 0.85;

AppTextStyle nameStyle()
{
    return appTextStyle(14.5, std::nullopt, 1.45).withWeight(800);
}

AppTextStyle subStyle()
{
    return TextRole::captionSmall().withHeight(1.45);
}

AppTextStyle clockStyle()
{
    return appTextStyle(16, std::nullopt, 1.35).withWeight(900);
}

} // namespace

SessionCard::SessionCard(const QString &deviceName, const SessionRow &session, const QDateTime &now,
                         std::optional<Device> device, QWidget *parent)
    : TapArea({}, parent)
{
    setObjectName(QStringLiteral("session-card"));
    setFixedSize(cardWidth, kHeight);
    set(deviceName, session, now, std::move(device));
}

SessionCard::~SessionCard() = default;

QSize SessionCard::sizeHint() const
{
    return QSize(cardWidth, kHeight);
}

void SessionCard::set(const QString &deviceName, const SessionRow &session, const QDateTime &now,
                      std::optional<Device> device)
{
    m_name = deviceName;
    m_session = session;
    m_now = now;
    m_device = std::move(device);
    update();
}

// A dark palette gets black at 115 of 255, about 45 %; a light one gets its text colour at 12 %.
BoxShadow SessionCard::shadowOf(const LauncherPalette &pal)
{
    const QColor color = pal.isDark ? QColor(0, 0, 0, 115) : PaletteColor::withOpacity(pal.text, 0.12);
    return BoxShadow{color, QPointF(0, 24), 50, 0};
}

// Without a device record the session itself is the evidence, so the card counts as busy.
DeviceState SessionCard::state() const
{
    if (!m_device)
        return DeviceState::busy;
    return deviceStateOf(*m_device, &m_session, m_now);
}

QColor SessionCard::borderColor() const
{
    return PaletteColor::withOpacity(DeviceTile::stateColor(*PaletteScope::of(this), state()), 0.55);
}

// A customer name made only of spaces counts as none and gives way to the tariff's name; any other
// name is returned untrimmed.
QString SessionCard::subtitle() const
{
    if (m_session.customer && !m_session.customer->trimmed().isEmpty())
        return *m_session.customer;
    return m_session.tariff.name;
}

// With a limit and 600 s left this is the countdown from 600. At 0 s left the test for at least 1
// fails and the played time takes over, so the clock never shows a zero or negative countdown.
QString SessionCard::clockText() const
{
    const std::optional<qint64> left = m_session.remainingSeconds(m_now);
    if (m_session.limitMinutes && left && *left >= 1)
        return formatHms(*left);
    return formatHms(m_session.playedSeconds(m_now));
}

QString SessionCard::amountText() const
{
    return formatToman(m_session.amountAt(m_now));
}

void SessionCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPaletteMix(p, QRectF(QPointF(0, 0), QSizeF(size())), PaletteScope::of(this), devicePixelRatioF(), m_mixed,
                    [this](const PalettePtr &palette, qreal dpr) -> const QImage & { return pictureFor(palette, dpr); });
}

const QImage &SessionCard::pictureFor(const PalettePtr &palette, qreal dpr)
{
    // The key holds the finished texts, not m_now. Two calls of set() that lead to the same texts
    // and state therefore make equal keys and need no new picture.
    const Key key{palette, size(), dpr, layoutDirection(), state(), m_name, subtitle(), clockText(), amountText()};
    return m_pictures.picture(key, (QSizeF(size()) * dpr).toSize(), dpr, [&](QImage &image) { render(image, key); });
}

void SessionCard::render(QImage &image, const Key &key)
{
    const LauncherPalette &pal = *key.palette;
    const QRectF box(QPointF(0, 0), QSizeF(key.size));
    // Taken from the key's palette and not from borderColor(), which reads the widget's present
    // palette; during a theme blend each end needs its own line colour.
    const QColor line = PaletteColor::withOpacity(DeviceTile::stateColor(pal, key.state), 0.55);
    // The border runs half a pixel inside the box with a radius of 19.5, so that the outer edge of
    // its 1 px line follows the box's radius of 20.
    const BoxLayer::Shape shape{key.size, key.dpr, box, radius, box.topRight(), box.bottomLeft(),
                                box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, 1};
    m_box.draw(image, shape, {pal.panel, PaletteColor::scaleOpacity(pal.panel, kFade), line}, true);

    QPainter p(&image);
    const QColor color = DeviceTile::stateColor(pal, key.state);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(key.direction);
    const bool rtl = key.direction == Qt::RightToLeft;
    const qreal w = key.size.width() - 2 * kPadX;
    const qreal h = key.size.height();
    const auto span = [&](qreal from, qreal size, qreal top, qreal height) {
        // The content is 300 - 28 = 272 px wide. The tile (from 0, size 42) gets x = 14 left to
        // right and x = 14 + 272 - 42 = 244 right to left.
        return rtl ? QRectF(kPadX + w - from - size, top, size, height) : QRectF(kPadX + from, top, size, height);
    };

    const QRectF tile = span(0, kTile, (h - kTile) / 2, kTile);
    p.setPen(Qt::NoPen);
    p.setBrush(PaletteColor::withOpacity(color, 0.16));
    p.drawRoundedRect(tile, 12, 12);
    Icons::paint(p, tile, DeviceTile::stateIcon(key.state), 22, color);

    // The clock and the amount at the far end, as wide as they need.
    const qreal endW = std::max(KitText::measure(key.clock, clockStyle()).width(),
                                KitText::measure(key.amount, subStyle()).width());
    const qreal endH = clockStyle().lineHeight() + subStyle().lineHeight();
    const qreal endTop = (h - endH) / 2;
    // The far end's texts align with the card's far edge.
    KitText::Options end;
    // AlignAbsolute keeps Qt from mirroring left and right by text direction; the side is already
    // chosen here from the card's direction.
    end.align = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter;
    KitText::Options clockOptions = end;
    // Keeps the parts of the time in their order on a right-to-left card as well.
    clockOptions.direction = Qt::LeftToRight;
    const QColor clockColor = key.state == DeviceState::overtime ? pal.danger : pal.text;
    KitText::paint(p, span(w - endW, endW, endTop, clockStyle().lineHeight()), key.clock,
                   clockStyle().withColor(clockColor), clockColor, clockOptions);
    KitText::paint(p, span(w - endW, endW, endTop + clockStyle().lineHeight(), subStyle().lineHeight()), key.amount,
                   subStyle(), pal.textMuted, end);

    // The name over the customer or tariff, between the tile and the end.
    const qreal from = kTile + kGap;
    // The name gets what the clock and amount leave: with endW = 80 that is 272 - 54 - 80 - 12 =
    // 126 px. Past an endW of 206 the result would be negative, hence the 0.
    const qreal textW = std::max<qreal>(0, w - from - endW - kGap);
    // Measured with the same wrapping and two-line cap as the paint below, so that the name and
    // subtitle are centred as one block. With a 21 px name line and a 34 px subtitle, top is (76 -
    // 21 - 34) / 2 = 10.5.
    const qreal subH = KitText::measure(key.subtitle, subStyle(), textW, true, 2).height();
    const qreal top = std::max<qreal>(0, (h - nameStyle().lineHeight() - subH) / 2);
    KitText::Options start;
    start.align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    // Each text reads in its own direction while its alignment follows the card, so a Latin device
    // name still stands beside the tile on a right-to-left card.
    start.direction = key.name.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    KitText::paint(p, span(from, textW, top, nameStyle().lineHeight()), key.name, nameStyle(), pal.text, start);
    KitText::Options subOptions;
    subOptions.wrap = true;
    subOptions.maxLines = 2;
    subOptions.align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop;
    subOptions.direction = key.subtitle.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    KitText::paint(p, span(from, textW, top + nameStyle().lineHeight(), subH), key.subtitle, subStyle(), pal.textMuted,
                   subOptions);
}
