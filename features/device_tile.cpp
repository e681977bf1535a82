/*
 * Paints one device as a card with its name, state, badges and either the session's clock and
 * amount or an idle line. The state is worked out anew from device, session and time whenever it
 * is needed; the setters for these three go through refreshLook(), which starts a short blend when
 * the state has changed. Card and text are painted by paintCard(), while the shadow is handed to
 * the layer effect by updateEffect() and must be renewed whenever the look changes. parts() holds
 * the geometry for both painting and tooltips, so the two agree.
 */
#include "features/device_tile.h"

#include "core/clock.h"
#include "core/pricing.h"
#include "features/text_format.h"
#include "ui/app_text_style.h"
#include "ui/icons.h"
#include "ui/kit_text.h"
#include "ui/layer_effect.h"
#include "ui/palette_scope.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr qreal padX = 12;
constexpr qreal padY = 10;

AppTextStyle nameStyle()
{
    return appTextStyle(14).withWeight(800).withHeight(1.2);
}

AppTextStyle stateStyle()
{
    return appTextStyle(11.5).withWeight(700).withHeight(1.2);
}

AppTextStyle idleStyle()
{
    return appTextStyle(11.5);
}

AppTextStyle clockStyle()
{
    return appTextStyle(19).withWeight(900).withHeight(1.1);
}

AppTextStyle amountStyle()
{
    return appTextStyle(11.5).withWeight(600).withHeight(1.3);
}

// Paused and warning share a colour; their icons and labels tell them apart, and warning also gets
// the stronger alert look.
QColor roleColor(const LauncherPalette &pal, DeviceState state)
{
    switch (state) {
    case DeviceState::free:
        return pal.success;
    case DeviceState::busy:
        return pal.accent;
    case DeviceState::paused:
    case DeviceState::warning:
        return pal.warning;
    case DeviceState::overtime:
        return pal.danger;
    case DeviceState::maintenance:
        return pal.textMuted;
    }
    return pal.accent;
}

// Blends every part of the look by the same share t. Halfway from a calm look to an alert one the
// border is 1.2 + 0.8 * 0.5 = 1.6 wide and the shadow blur is 18.
DeviceTile::Look lerpLook(const DeviceTile::Look &a, const DeviceTile::Look &b, qreal t)
{
    return {PaletteColor::lerp(a.fillStart, b.fillStart, t), PaletteColor::lerp(a.border, b.border, t),
            a.borderWidth + (b.borderWidth - a.borderWidth) * t, PaletteColor::lerp(a.shadow, b.shadow, t),
            a.shadowBlur + (b.shadowBlur - a.shadowBlur) * t};
}

} // namespace

// The time starts at the current clock, so state() has a real time to work with before the first
// setNow(). The effect paints through paintCard(), and setGraphicsEffect() makes the widget its
// owner.
DeviceTile::DeviceTile(QWidget *parent) : QWidget(parent), m_now(Clock::now())
{
    m_effect = new LayerEffect([this](QPainter &p) { paintCard(p); }, this);
    setGraphicsEffect(m_effect);
    m_lookAnim.setDuration(lookMs);
    m_lookAnim.setStartValue(0.0);
    m_lookAnim.setEndValue(1.0);
    // Each step needs both calls: the shadow lives in the effect, the card's fill and border are
    // read from look() while painting.
    connect(&m_lookAnim, &QVariantAnimation::valueChanged, this, [this] {
        updateEffect();
        update();
    });
    refreshLook();
}

void DeviceTile::setDevice(const Device &device)
{
    m_device = device;
    refreshLook();
}

void DeviceTile::setSession(const std::optional<SessionRow> &session)
{
    m_session = session;
    refreshLook();
}

// Time alone can change the state, for example when a session runs out, so this refreshes the look
// just as new data does.
void DeviceTile::setNow(const QDateTime &now)
{
    m_now = now;
    refreshLook();
}

// The badge has no part in the state, so a repaint is enough; parts() makes room for it the next
// time it is asked.
void DeviceTile::setAgentConnected(bool connected)
{
    m_agentConnected = connected;
    update();
}

void DeviceTile::setHealthAlert(const QString &text)
{
    m_healthAlert = text;
    update();
}

// Not cached. m_lookState is only the state last shown, used to notice a change, and must not be
// read as the current one.
DeviceState DeviceTile::state() const
{
    return deviceStateOf(m_device, m_session, m_now);
}

QString DeviceTile::stateLabel() const
{
    return label(state());
}

QColor DeviceTile::stateColor() const
{
    return roleColor(*PaletteScope::of(this), state());
}

QString DeviceTile::stateIcon(DeviceState state)
{
    switch (state) {
    case DeviceState::free:
        return QStringLiteral("check_circle");
    case DeviceState::busy:
        return QStringLiteral("sports_esports");
    case DeviceState::paused:
        return QStringLiteral("pause_circle");
    case DeviceState::warning:
        return QStringLiteral("hourglass_bottom");
    case DeviceState::overtime:
        return QStringLiteral("alarm_on");
    case DeviceState::maintenance:
        return QStringLiteral("build_circle");
    }
    return QStringLiteral("check_circle");
}

QString DeviceTile::kindIcon(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::pc:
        return QStringLiteral("desktop_windows");
    case DeviceKind::console:
        return QStringLiteral("videogame_asset");
    case DeviceKind::other:
        return QStringLiteral("devices_other");
    }
    return QStringLiteral("devices_other");
}

bool DeviceTile::isAlert() const
{
    const DeviceState s = state();
    return s == DeviceState::warning || s == DeviceState::overtime;
}

// A device in repair shows its note as the reason, or a fixed text if the note is missing or
// empty.
QString DeviceTile::idleText() const
{
    if (!m_device.maintenance)
        return startHint;
    const QString note = m_device.note.value_or(QString());
    return note.isEmpty() ? inRepair : note;
}

// Counts down while the session has a time limit and is not over it, otherwise shows the time
// played. With 600 seconds left the text is for 600; once in overtime it switches to the total
// played.
QString DeviceTile::clockText() const
{
    if (!m_session)
        return {};
    const std::optional<qint64> remaining = m_session->remainingSeconds(m_now);
    if (remaining && state() != DeviceState::overtime)
        return formatHms(*remaining);
    return formatHms(m_session->playedSeconds(m_now));
}

QString DeviceTile::amountText() const
{
    return m_session ? formatToman(m_session->amountAt(m_now)) : QString();
}

// The resting look of a state. Alerts get a wider, denser border and a larger shadow; the fill is
// a little stronger on dark palettes.
DeviceTile::Look DeviceTile::targetLook(DeviceState state) const
{
    const PalettePtr pal = PaletteScope::of(this);
    const QColor c = roleColor(*pal, state);
    const bool alert = state == DeviceState::warning || state == DeviceState::overtime;
    Look l;
    l.fillStart = PaletteColor::withOpacity(c, pal->isDark ? 0.22 : 0.16);
    l.border = PaletteColor::withOpacity(c, alert ? 0.95 : 0.55);
    l.borderWidth = alert ? 2 : 1.2;
    l.shadow = PaletteColor::withOpacity(c, alert ? 0.40 : 0.18);
    l.shadowBlur = alert ? 22 : 14;
    return l;
}

// The look at this moment: the target at rest, or a blend from m_fromLook while the animation
// runs. Before the first refresh there is no state shown yet, so the current one is used.
DeviceTile::Look DeviceTile::look() const
{
    // The look on its way to is that of the state last shown.
    const Look target = targetLook(m_lookState.value_or(state()));
    if (m_lookAnim.state() != QAbstractAnimation::Running)
        return target;
    return lerpLook(m_fromLook, target, m_lookAnim.currentValue().toDouble());
}

void DeviceTile::refreshLook()
{
    const DeviceState s = state();
    // The first state appears at once, as there is nothing to blend from, and so does any change
    // before the tile has a palette scope.
    if (m_lookState && *m_lookState != s && PaletteScope::scopeOf(this)) {
        // A new state: its look comes in from the one on screen.
        m_fromLook = look();
        // look() had to be read before this stop. With the animation stopped it would return the
        // full look of the old state, and a change that interrupts another would jump. Stopping
        // first also makes start() begin again from 0.
        m_lookAnim.stop();
        m_lookAnim.start();
    }
    // Set only now, because look() above still needed the old state as its target.
    m_lookState = s;
    updateEffect();
    update();
}

// Pushes the current shadow into the effect, which keeps what it was given and does not follow the
// palette or the animation by itself.
void DeviceTile::updateEffect()
{
    // Until the tile stands under a palette scope there is nothing to colour.
    if (!PaletteScope::scopeOf(this))
        return;
    const Look l = look();
    m_effect->setShadows({BoxShadow{l.shadow, QPointF(0, 0), l.shadowBlur, 0}}, radius);
}

// Lays out two rows from the top and one or two lines from the bottom. Rectangles of items not
// shown stay empty.
DeviceTile::Parts DeviceTile::parts() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Taken from the running look, so the content moves inward slightly while the border grows. An
    // alert at rest insets it by 12 + 2 = 14.
    const qreal border = look().borderWidth;
    const QRectF content = QRectF(rect()).adjusted(padX + border, padY + border, -padX - border, -padY - border);
    // x is measured from the start edge of the content.
    const auto at = [&](qreal x, qreal y, qreal w, qreal h) {
        // Mirrors for right to left: with the right edge at 200, x = 24 and w = 100 give a left
        // edge of 76.
        return rtl ? QRectF(content.right() - x - w, y, w, h) : QRectF(content.left() + x, y, w, h);
    };
    Parts parts;
    const qreal row1 = content.top();
    const qreal row1H = 18;
    // The free end of the first row, which moves inward for each badge. At a content width of 160
    // with both badges, the agent icon starts at 146, the alert icon at 126, and the name gets 126
    // - 24 = 102.
    qreal end = content.width();
    if (m_agentConnected) {
        parts.agentIcon = at(end - 14, row1 + (row1H - 14) / 2, 14, 14);
        end -= 14;
    }
    if (!m_healthAlert.isEmpty()) {
        end -= 4;
        parts.alertIcon = at(end - 16, row1 + (row1H - 16) / 2, 16, 16);
        end -= 16;
    }
    parts.kindIcon = at(0, row1, 18, 18);
    const qreal nameH = nameStyle().lineHeight();
    // A very narrow tile gives the name width 0, not a negative one.
    parts.name = at(24, row1 + (row1H - nameH) / 2, std::max<qreal>(0, end - 24), nameH);

    const qreal row2 = row1 + row1H + 4;
    const qreal row2H = std::max<qreal>(14, stateStyle().lineHeight());
    parts.stateIcon = at(0, row2 + (row2H - 14) / 2, 14, 14);
    parts.stateLabel = at(19, row2 + (row2H - stateStyle().lineHeight()) / 2, std::max<qreal>(0, content.width() - 19),
                          stateStyle().lineHeight());

    if (m_session) {
        const qreal amountH = amountStyle().lineHeight();
        const qreal clockH = clockStyle().lineHeight();
        // The lower lines are stacked upward from the bottom edge, amount first and the clock on
        // top of it, so they stay put whatever the rows above need.
        parts.bottom2 = at(0, content.bottom() - amountH, content.width(), amountH);
        parts.bottom1 = at(0, parts.bottom2.top() - clockH, content.width(), clockH);
    } else {
        const qreal h = idleStyle().lineHeight();
        parts.bottom1 = at(0, content.bottom() - h, content.width(), h);
    }
    return parts;
}

// Tests the same rectangles that are painted, in widget coordinates. Anywhere but on a visible
// badge the text is empty.
QString DeviceTile::tooltipAt(const QPointF &pos) const
{
    const Parts p = parts();
    if (!m_healthAlert.isEmpty() && p.alertIcon.contains(pos))
        return alertTooltipPrefix + m_healthAlert;
    if (m_agentConnected && p.agentIcon.contains(pos))
        return agentTooltip;
    return {};
}

bool DeviceTile::event(QEvent *e)
{
    // updateEffect() does nothing without a palette scope, and a tile can get one by being placed
    // under a new parent, so the shadow is tried again here.
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange)
        updateEffect();
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QString tip = tooltipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // Handled even without a text, so the base class does not show a tooltip of its own;
        // hideText() removes one left from a badge.
        return true;
    }
    return QWidget::event(e);
}

void DeviceTile::changeEvent(QEvent *e)
{
    // Painted colours are looked up on each paint, but the shadow colour is stored in the effect
    // and would keep the old palette.
    if (e->type() == QEvent::PaletteChange)
        updateEffect();
    QWidget::changeEvent(e);
}

void DeviceTile::paintEvent(QPaintEvent *)
{
    // Normally the layer effect paints; this serves renders that bypass it.
    QPainter p(this);
    paintCard(p);
}

// Draws everything but the shadow. It can be called with the effect's painter or the widget's own,
// so it restores the painter's state at the end.
void DeviceTile::paintCard(QPainter &p)
{
    const PalettePtr pal = PaletteScope::of(this);
    const Look l = look();
    // Read once for the icon, label and text colour, which switch at once while the card behind
    // them still blends.
    const DeviceState s = state();
    const QColor c = roleColor(*pal, s);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(layoutDirection());

    // The card: a diagonal wash from the state colour to the panel colour,
    // inside its border.
    const QRectF box = rect();
    // The wash runs from top right to bottom left in both layout directions.
    QLinearGradient fill(box.topRight(), box.bottomLeft());
    fill.setColorAt(0, l.fillStart);
    fill.setColorAt(1, pal->panel);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    // A pen is centred on its path, so the path moves in by half the width to keep the border
    // inside the tile. At width 2 that is 1, and the radius shrinks by 1 to stay parallel to the
    // card's edge.
    const qreal half = l.borderWidth / 2;
    p.setPen(QPen(l.border, l.borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(half, half, -half, -half), radius - half, radius - half);

    const Parts parts = this->parts();
    KitText::Options start;
    start.align = Qt::AlignLeading | Qt::AlignVCenter;
    start.direction = layoutDirection();

    Icons::paint(p, parts.kindIcon, kindIcon(m_device.kind), 18, pal->text);
    KitText::paint(p, parts.name, m_device.name, nameStyle(), pal->text, start);
    if (!m_healthAlert.isEmpty())
        Icons::paint(p, parts.alertIcon, QStringLiteral("warning"), 16, pal->warning);
    if (m_agentConnected)
        Icons::paint(p, parts.agentIcon, QStringLiteral("lan"), 14, pal->success);

    Icons::paint(p, parts.stateIcon, stateIcon(s), 14, c);
    KitText::paint(p, parts.stateLabel, label(s), stateStyle(), c, start);

    // The same condition as in parts(), which sets the second bottom line only when there is a
    // session.
    if (m_session) {
        // The clock reads left to right and stands at the start edge.
        KitText::Options clock;
        clock.direction = Qt::LeftToRight;
        clock.align = (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                      Qt::AlignVCenter;
        KitText::paint(p, parts.bottom1, clockText(), clockStyle(), pal->text, clock);
        KitText::paint(p, parts.bottom2, amountText(), amountStyle(), pal->textMuted, start);
    } else {
        KitText::paint(p, parts.bottom1, idleText(), idleStyle(), pal->textMuted, start);
    }
    p.restore();
}
