/*
 * Shows a running session as a tappable card. set() stores a snapshot of the session, device and
 * time, from which state(), subtitle(), clockText() and amountText() derive what is shown;
 * SessionCardBody reads those while painting. The card has no timer of its own, so its clock moves
 * on only when set() is called with a later time. The card handles the mouse and its body ignores
 * it.
 */
#include "features/session_card.h"

#include "core/pricing.h"
#include "core/safe_call.h"
#include "features/device_tile.h"
#include "features/text_format.h"
#include "ui/app_text_style.h"
#include "ui/icons.h"
#include "ui/kit_text.h"
#include "ui/palette_scope.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal kTile = 42;
constexpr qreal kGap = 12;
constexpr int kHeight = 76;

AppTextStyle nameStyle()
{
    return appTextStyle(14.5, std::nullopt, 1.45).withWeight(800);
}

AppTextStyle subStyle()
{
    return appTextStyle(11.5, std::nullopt, 1.45);
}

AppTextStyle clockStyle()
{
    return appTextStyle(16, std::nullopt, 1.35).withWeight(900);
}

} // namespace

// The card's content, painted in one pass.
class SessionCardBody : public QWidget
{
public:
    explicit SessionCardBody(SessionCard *card) : QWidget(card), m_card(card)
    {
        // Presses pass through to the card, which holds the tap logic.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The 24 is the card's top and bottom padding of 12 each, leaving 52 for the content.
        setFixedHeight(kHeight - 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        const DeviceState state = m_card->state();
        const QColor color = DeviceTile::stateColor(*pal, state);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal w = width();
        const qreal h = height();
        // Turns a distance from the leading edge into a rectangle, mirrored for right to left. In
        // a body 272 wide, the 42 wide tile at 0 starts at x = 0, or at x = 230 when mirrored.
        const auto span = [&](qreal from, qreal size, qreal top, qreal height) {
            return rtl ? QRectF(w - from - size, top, size, height) : QRectF(from, top, size, height);
        };

        const QRectF tile = span(0, kTile, (h - kTile) / 2, kTile);
        p.setPen(Qt::NoPen);
        p.setBrush(PaletteColor::withOpacity(color, 0.16));
        p.drawRoundedRect(tile, 12, 12);
        Icons::paint(p, tile, DeviceTile::stateIcon(state), 22, color);

        // The clock and the amount at the far end, as wide as they need.
        const QString clock = m_card->clockText();
        const QString amount = m_card->amountText();
        const qreal clockW = KitText::measure(clock, clockStyle()).width();
        const qreal amountW = KitText::measure(amount, subStyle()).width();
        // The wider of the two texts sets the column, so clock and amount share one box width and
        // the name gets whatever remains.
        const qreal endW = std::max(clockW, amountW);
        const qreal endH = clockStyle().lineHeight() + subStyle().lineHeight();
        const qreal endTop = (h - endH) / 2;
        // The clock is laid out left to right in either layout, which keeps hours, minutes and
        // seconds in order.
        KitText::Options ltr;
        ltr.direction = Qt::LeftToRight;
        ltr.align = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
        const QRectF clockBox = span(w - endW, endW, endTop, clockStyle().lineHeight());
        const QColor clockColor = state == DeviceState::overtime ? pal->danger : pal->text;
        KitText::paint(p, clockBox, clock, clockStyle().withColor(clockColor), clockColor, ltr);
        KitText::Options end;
        end.align = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter;
        KitText::paint(p, span(w - endW, endW, endTop + clockStyle().lineHeight(), subStyle().lineHeight()), amount,
                       subStyle(), pal->textMuted, end);

        // The name over the customer or tariff, between the tile and the end.
        const qreal from = kTile + kGap;
        // Of a width of 272 with an end column of 80, 272 - 54 - 80 - 12 = 126 is left for the
        // name. The floor of 0 covers an end column too wide for the body.
        const qreal textW = std::max<qreal>(0, w - from - endW - kGap);
        const QString sub = m_card->subtitle();
        KitText::Options subOptions;
        subOptions.wrap = true;
        subOptions.maxLines = 2;
        subOptions.align = Qt::AlignLeading | Qt::AlignTop;
        subOptions.direction = sub.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        // Measured with the same width, wrapping and two-line limit as the painting below, so the
        // name and subtitle are centred as one block whether the subtitle takes one line or two.
        const qreal subH = KitText::measure(sub, subStyle(), textW, true, 2).height();
        const qreal textH = nameStyle().lineHeight() + subH;
        const qreal top = std::max<qreal>(0, (h - textH) / 2);
        KitText::Options nameOptions;
        // Reading direction follows the name's own script, while the alignment below follows the
        // layout. A Latin name in a right-to-left card reads left to right but still sits against
        // the tile.
        nameOptions.direction = m_card->deviceName().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        nameOptions.align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
        KitText::paint(p, span(from, textW, top, nameStyle().lineHeight()), m_card->deviceName(), nameStyle(),
                       pal->text, nameOptions);
        subOptions.align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop;
        KitText::paint(p, span(from, textW, top + nameStyle().lineHeight(), subH), sub, subStyle(), pal->textMuted,
                       subOptions);
    }

private:
    SessionCard *m_card;
};

SessionCard::SessionCard(const QString &deviceName, const SessionRow &session, const QDateTime &now,
                         std::optional<Device> device, QWidget *parent)
    : GlassPanel(parent)
{
    setObjectName(QStringLiteral("session-card"));
    setFixedWidth(cardWidth);
    setRadius(20);
    setPadding(QMargins(14, 12, 14, 12));
    setCursor(Qt::PointingHandCursor);
    // The body has to exist before set() runs, because set() ends by asking it to repaint.
    m_body = new SessionCardBody(this);
    setChild(m_body);
    set(deviceName, session, now, std::move(device));
}

void SessionCard::set(const QString &deviceName, const SessionRow &session, const QDateTime &now,
                      std::optional<Device> device)
{
    m_name = deviceName;
    m_session = session;
    m_now = now;
    m_device = std::move(device);
    refreshBorder();
    m_body->update();
}

void SessionCard::refreshBorder()
{
    // Without a palette scope there is no colour to take yet, so the border stays as it is. A
    // later palette change or set() tries again.
    if (!PaletteScope::scopeOf(this))
        return;
    setBorderColor(PaletteColor::withOpacity(DeviceTile::stateColor(*PaletteScope::of(this), state()), 0.55));
}

void SessionCard::changeEvent(QEvent *event)
{
    GlassPanel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshBorder();
}

DeviceState SessionCard::state() const
{
    // A session whose device is not given counts as busy, since no device data is there to derive
    // a state from.
    if (!m_device)
        return DeviceState::busy;
    return deviceStateOf(*m_device, &m_session, m_now);
}

QString SessionCard::subtitle() const
{
    // Trimming only decides whether the customer is blank; the name is returned with its spaces as
    // stored. A customer of only spaces falls back to the tariff name.
    if (m_session.customer && !m_session.customer->trimmed().isEmpty())
        return *m_session.customer;
    return m_session.tariff.name;
}

QString SessionCard::clockText() const
{
    // With a limit, 90 seconds left shows the remaining 90; once less than one second is left, the
    // played time takes over.
    const std::optional<qint64> left = m_session.remainingSeconds(m_now);
    if (m_session.limitMinutes && left && *left >= 1)
        return formatHms(*left);
    return formatHms(m_session.playedSeconds(m_now));
}

QString SessionCard::amountText() const
{
    return formatToman(m_session.amountAt(m_now));
}

void SessionCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_down = true;
}

void SessionCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs a left press and a left release inside the card. The release of another button
    // in between clears m_down and so cancels it.
    const bool tap = m_down && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_down = false;
    if (tap && m_onTap)
        callSafely("SessionCard", m_onTap);
}
