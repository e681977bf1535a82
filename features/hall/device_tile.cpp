/*
 * Paints one device as a card with name, state, session clock and amount, and a glow around it.
 * Data comes from the FloorController's signals through readFloor(), or from the setters;
 * refreshLook() then derives the state, starts a colour transition if it changed, and
 * repaintChanged() chooses what to repaint. Glow, box and fixed texts are kept as one picture,
 * which still() renders again only when its key changes; paintCard() and paintGlow() both draw
 * from it, and paintLive() adds the running texts. The glow lies outside the tile, so a TileGlows
 * child of the parent is told to update.
 */
#include "features/hall/device_tile.h"

#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/pricing.h"
#include "features/common/text_format.h"
#include "features/hall/tile_digits.h"
#include "features/hall/tile_glows.h"
#include "ui/glass/blur.h"
#include "ui/glass/shadow_cache.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

constexpr qreal padX = 12;
constexpr qreal padY = 10;
// The glow's blur: calm states, warning and overtime.
constexpr qreal calmBlur = 14;
// glowReach() is computed from this value, so it has to stay the larger of the two blurs;
// otherwise the other glow would be cut off at the edge of the kept picture.
constexpr qreal alertBlur = 22;

AppTextStyle nameStyle()
{
    return TextRole::itemTitle().withHeight(1.2);
}

AppTextStyle stateStyle()
{
    return TextRole::captionSmall().withWeight(700).withHeight(1.2);
}

AppTextStyle idleStyle()
{
    return TextRole::captionSmall();
}

AppTextStyle clockStyle()
{
    return appTextStyle(19).withWeight(900).withHeight(1.1);
}

AppTextStyle amountStyle()
{
    return TextRole::captionSmall().withWeight(600).withHeight(1.3);
}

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

DeviceTile::Look lerpLook(const DeviceTile::Look &a, const DeviceTile::Look &b, qreal t)
{
    // At t 0 the result is a, at 1 it is b. Halfway from a calm look to an alert one the border is
    // 1.6 wide (between 1.2 and 2) and the blur 18 (between 14 and 22).
    return {PaletteColor::lerp(a.fillStart, b.fillStart, t), PaletteColor::lerp(a.border, b.border, t),
            a.borderWidth + (b.borderWidth - a.borderWidth) * t, PaletteColor::lerp(a.shadow, b.shadow, t),
            a.shadowBlur + (b.shadowBlur - a.shadowBlur) * t};
}

} // namespace

// Lines laid out once (shaping is the dear part of drawing text) and drawn in
// any colour afterwards; placed as the kit's text setter places them.
struct DeviceTile::TextCache
{
    struct Line
    {
        std::unique_ptr<QTextLayout> layout;
        qreal width = 0;     // natural width of the line
        qreal left = 0;      // the line's own offset inside its layout
        qreal ascent = 0;
        qreal baseline = 0;  // from the top of the line box
    };
    std::unordered_map<QString, Line> lines;

    const Line &line(const QString &text, const QFont &font, qreal lineHeight, qreal width, Qt::LayoutDirection dir,
                     bool elide)
    {
        // The key holds what shapes the line, with a control character between the parts so that
        // neighbouring values cannot run together. Colour is left out because it is set only when
        // drawing; the width is in, so a resized tile lays its texts out anew.
        const QString key = text + QChar(0x1f) + font.key() + QChar(0x1f) + QString::number(lineHeight) +
                            QChar(0x1f) + QString::number(width) + QChar(0x1f) + QString::number(int(dir)) +
                            (elide ? QLatin1Char('e') : QLatin1Char('n'));
        auto it = lines.find(key);
        if (it != lines.end())
            return it->second;
        // Texts and widths keep changing, so the map is emptied once it holds more than 64 lines.
        // That ends the life of the lines handed out before: a caller must be done with one
        // returned reference before it asks for the next line.
        if (lines.size() > 64)
            lines.clear();
        const QFontMetricsF fm(font);
        QString shown = text;
        if (elide && fm.horizontalAdvance(text) > width + 0.5)
            shown = fm.elidedText(text, Qt::ElideRight, width);
        Line l;
        l.layout = std::make_unique<QTextLayout>(shown, font);
        QTextOption opt;
        opt.setTextDirection(dir);
        opt.setWrapMode(QTextOption::NoWrap);
        // AlignAbsolute keeps left meaning left for right to left text too. Without it Qt would
        // mirror the alignment, and such a line would stand at the far end of the 1e6 wide layout
        // line set below.
        opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        l.layout->setTextOption(opt);
        l.layout->setCacheEnabled(true);
        l.layout->beginLayout();
        QTextLine tl = l.layout->createLine();
        if (tl.isValid()) {
            tl.setLineWidth(1e6);
            tl.setPosition(QPointF(0, 0));
        }
        l.layout->endLayout();
        if (tl.isValid()) {
            l.width = tl.naturalTextWidth();
            l.left = tl.naturalTextRect().left();
            l.ascent = tl.ascent();
        }
        const qreal a = fm.ascent();
        const qreal d = fm.descent();
        // The line height is shared out in the ratio of ascent to descent: with a height of 20, an
        // ascent of 12 and a descent of 4 the baseline lies at 15. A font without metrics gets 0.8
        // of the height, here 16.
        l.baseline = a + d > 0 ? lineHeight * a / (a + d) : lineHeight * 0.8;
        return lines.emplace(key, std::move(l)).first->second;
    }

    // One line of text in a style, vertically centred in rect, at the visual
    // right or left edge of rect.
    void text(QPainter &p, const QRectF &rect, const QString &text, const AppTextStyle &style, const QColor &colour,
              Qt::LayoutDirection dir, bool right)
    {
        if (text.isEmpty() || colour.alpha() == 0 || rect.width() <= 0)
            return;
        const qreal lh = style.lineHeight();
        const Line &l = line(text, style.font(), lh, rect.width(), dir, true);
        if (l.layout->lineCount() == 0)
            return;
        const qreal top = rect.top() + (rect.height() - lh) / 2;
        const qreal x = right ? rect.right() - l.width : rect.left();
        p.setPen(colour);
        // QTextLayout::draw() takes the top left of the layout, not the baseline, so the ascent is
        // subtracted to bring the glyphs down to the baseline computed for the line box.
        l.layout->draw(&p, QPointF(x - l.left, top + l.baseline - l.ascent));
    }

    // A line that changes every second (a clock, an amount): its digits from
    // glyphs shaped once, a unit after them ("۱۲٬۰۰۰ تومان") from a kept
    // line; placed as text() places the whole line.
    void live(QPainter &p, const QRectF &rect, const QString &text, const AppTextStyle &style, const QColor &colour,
              Qt::LayoutDirection dir, bool right)
    {
        if (text.isEmpty() || colour.alpha() == 0 || rect.width() <= 0)
            return;
        const QFont font = style.font();
        const TileDigits &digits = TileDigits::of(font);
        // Only the part before the first space is drawn from digits. The unit is cut from the
        // space on, so the space belongs to the unit's line and its width makes the gap between
        // the two.
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        const QStringView number = space < 0 ? QStringView(text) : QStringView(text).left(space);
        if (!digits.covers(number))
            return this->text(p, rect, text, style, colour, dir, right);
        const qreal lh = style.lineHeight();
        const Line *unit = space < 0 ? nullptr : &line(text.mid(space), font, lh, 1e6, dir, false);
        const qreal numberW = digits.width(number);
        const qreal unitW = unit ? unit->width : 0;
        if (numberW + unitW > rect.width() + 0.5)
            return this->text(p, rect, text, style, colour, dir, right);
        const qreal top = rect.top() + (rect.height() - lh) / 2;
        // With the right edge at 100, a number 40 wide and a unit 30 wide, left becomes 30; right
        // to left the unit then covers 30 to 60 and the number 60 to 100.
        const qreal left = right ? rect.right() - numberW - unitW : rect.left();
        // Right to left the number stands first, at the right.
        const qreal numberX = dir == Qt::RightToLeft ? left + unitW : left;
        const qreal unitX = dir == Qt::RightToLeft ? left : left + numberW;
        p.setPen(colour);
        digits.draw(p, QPointF(numberX, top + digits.baseline(lh)), number);
        if (unit && unit->layout->lineCount() > 0)
            unit->layout->draw(&p, QPointF(unitX - unit->left, top + unit->baseline - unit->ascent));
    }

    // An icon glyph centred in rect, as the icon table draws it.
    void icon(QPainter &p, const QRectF &rect, const QString &name, qreal size, const QColor &colour)
    {
        if (colour.alpha() == 0)
            return;
        const QFont font = Icons::font(size);
        const Line &l = line(Icons::glyph(name), font, size, 1e6, Qt::LeftToRight, false);
        if (l.layout->lineCount() == 0)
            return;
        const QFontMetricsF fm(font);
        const qreal x = rect.center().x() - fm.horizontalAdvance(l.layout->text()) / 2;
        const qreal baseline = rect.center().y() - (fm.ascent() + fm.descent()) / 2 + fm.ascent();
        p.setPen(colour);
        l.layout->draw(&p, QPointF(x - l.left, baseline - l.ascent));
    }
};

// Defaulted here, where TextCache is a complete type, because the unique_ptr that holds it has to
// be able to delete it.
DeviceTile::~DeviceTile() = default;

DeviceTile::DeviceTile(QWidget *parent) : QWidget(parent), m_now(Clock::now()), m_texts(std::make_unique<TextCache>())
{
    m_lookAnim.setDuration(lookMs);
    m_lookAnim.setStartValue(0.0);
    m_lookAnim.setEndValue(1.0);
    connect(&m_lookAnim, &QVariantAnimation::valueChanged, this, [this] {
        update();
        updateGlow();
    });
    refreshLook();
}

DeviceTile::DeviceTile(FloorController *floor, const Device &device, QWidget *parent) : DeviceTile(parent)
{
    m_floor = floor;
    m_device = device;
    if (floor) {
        const auto read = [this] {
            try {
                readFloor();
            } catch (...) {
                // The tile keeps what it showed until the next tick.
            }
        };
        connect(floor, &FloorController::nowChanged, this, read);
        connect(floor, &FloorController::changed, this, read);
    }
    readFloor();
}

void DeviceTile::readFloor()
{
    if (!m_floor)
        return;
    m_now = m_floor->now();
    const SessionRow *session = m_floor->sessionOf(m_device.id);
    // The row is copied, so later painting does not depend on the pointer the controller gave out.
    // No row means no session, and a device without an entry in the alerts gets an empty text,
    // which stands for no alert.
    m_session = session ? std::optional<SessionRow>(*session) : std::nullopt;
    m_agentConnected = m_floor->onlineDevices().contains(m_device.id);
    m_healthAlert = m_floor->deviceAlerts().value(m_device.id);
    refreshLook();
}

void DeviceTile::setDevice(const Device &device)
{
    m_device = device;
    if (m_floor)
        readFloor();
    else
        refreshLook();
}

void DeviceTile::setSession(const std::optional<SessionRow> &session)
{
    m_session = session;
    refreshLook();
}

void DeviceTile::setNow(const QDateTime &now)
{
    m_now = now;
    refreshLook();
}

void DeviceTile::setAgentConnected(bool connected)
{
    // The connection has no part in deviceStateOf(), so no transition can follow from it and
    // refreshLook() is not needed; the same holds for the health alert.
    m_agentConnected = connected;
    repaintChanged();
}

void DeviceTile::setHealthAlert(const QString &text)
{
    m_healthAlert = text;
    repaintChanged();
}

void DeviceTile::setOpacity(qreal opacity)
{
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (opacity == m_opacity)
        return;
    // Opacity is not part of the picture's key: paintCard() and paintGlow() apply it while
    // drawing, so a fade reuses the kept picture on each step.
    m_opacity = opacity;
    update();
    updateGlow();
}

qreal DeviceTile::opacity() const
{
    return m_opacity;
}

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

QColor DeviceTile::stateColor(const LauncherPalette &palette, DeviceState state)
{
    return roleColor(palette, state);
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

QString DeviceTile::idleText() const
{
    if (!m_device.maintenance)
        return startHint;
    const QString note = m_device.note.value_or(QString());
    return note.isEmpty() ? inRepair : note;
}

QString DeviceTile::clockText() const
{
    if (!m_session)
        return {};
    // A session that has a remaining time counts down, until overtime switches the clock to the
    // time played. A session without one shows the time played from the start.
    const std::optional<qint64> remaining = m_session->remainingSeconds(m_now);
    if (remaining && state() != DeviceState::overtime)
        return formatHms(*remaining);
    return formatHms(m_session->playedSeconds(m_now));
}

QString DeviceTile::amountText() const
{
    return m_session ? formatToman(m_session->amountAt(m_now)) : QString();
}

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
    l.shadowBlur = alert ? alertBlur : calmBlur;
    return l;
}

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
    // A new state on screen: its look comes in from the one shown. Before the
    // tile is shown its first data simply stands.
    if (m_lookState && *m_lookState != s && isVisible() && PaletteScope::scopeOf(this)) {
        // The order matters here. look() still sees the old m_lookState and the running animation,
        // so a change in mid-transition starts from the blended colours on screen and not from the
        // old state's final ones. Only then may the animation restart and m_lookState move on to
        // the new state.
        m_fromLook = look();
        m_lookAnim.stop();
        m_lookAnim.start();
    }
    m_lookState = s;
    repaintChanged();
}

void DeviceTile::repaintChanged()
{
    // A picture that no longer matches its key needs the whole card and its glow painted again. If
    // it still matches, at most the clock and the amount can differ, so a tick usually costs two
    // small strips, and a tile without a session costs nothing.
    if (!m_stillValid || !(stillKey(look(), devicePixelRatioF()) == m_stillKey)) {
        update();
        updateGlow();
        return;
    }
    if (!m_session)
        return;
    // Only the lines whose text moved on.
    const Parts p = parts();
    // Rounds outward to whole pixels, adds two for glyphs that reach over their line, and clips to
    // the tile: a line from 50.5 to 70.5 becomes 50 to 71, then 48 to 73.
    const auto lineRect = [this](const QRectF &r) { return r.toAlignedRect().adjusted(-2, -2, 2, 2) & rect(); };
    if (clockText() != m_paintedClock)
        update(lineRect(p.bottom1));
    if (amountText() != m_paintedAmount)
        update(lineRect(p.bottom2));
}

int DeviceTile::glowReach()
{
    // A Gaussian blur has practically faded out at three sigma. The reach is taken from the widest
    // glow for each state, so the picture keeps its size while the blur is animated. A sigma of
    // 11.5 would give 34.5, rounded up to 35, plus 1, so 36.
    return int(std::ceil(3 * Blur::sigmaOf(alertBlur))) + 1;
}

QRect DeviceTile::glowRect() const
{
    // One pixel more for a pixel ratio that rounds the reach up.
    const int r = glowReach() + 1;
    return geometry().adjusted(-r, -r, r, r);
}

// A widget cannot paint outside its own rectangle, so the glow is drawn by the parent's TileGlows
// child. It is looked up afresh on each call, and without a parent or such a child nothing
// happens.
void DeviceTile::updateGlow()
{
    if (auto *glows = parentWidget() ? parentWidget()->findChild<TileGlows *>(QString(), Qt::FindDirectChildrenOnly)
                                     : nullptr)
        glows->update(glowRect());
}

DeviceTile::Parts DeviceTile::parts() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal border = look().borderWidth;
    const QRectF content = QRectF(rect()).adjusted(padX + border, padY + border, -padX - border, -padY - border);
    // x is measured from the start edge of the content.
    const auto at = [&](qreal x, qreal y, qreal w, qreal h) {
        return rtl ? QRectF(content.right() - x - w, y, w, h) : QRectF(content.left() + x, y, w, h);
    };
    Parts parts;
    const qreal row1 = content.top();
    const qreal row1H = 18;
    // The icons take their room from the far end inward, and the name gets what is left. With a
    // content width of 156 the agent icon covers 142 to 156, the alert icon 122 to 138, and the
    // name 24 to 122. If the icons leave no room, the name's width is held at 0 and text() draws
    // nothing.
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
    parts.name = at(24, row1 + (row1H - nameH) / 2, std::max<qreal>(0, end - 24), nameH);

    const qreal row2 = row1 + row1H + 4;
    const qreal row2H = std::max<qreal>(14, stateStyle().lineHeight());
    parts.stateIcon = at(0, row2 + (row2H - 14) / 2, 14, 14);
    parts.stateLabel = at(19, row2 + (row2H - stateStyle().lineHeight()) / 2, std::max<qreal>(0, content.width() - 19),
                          stateStyle().lineHeight());

    if (m_session) {
        const qreal amountH = amountStyle().lineHeight();
        const qreal clockH = clockStyle().lineHeight();
        // The lower lines are measured up from the bottom edge, the amount last and the clock
        // directly above it, so extra tile height opens between them and the state row.
        parts.bottom2 = at(0, content.bottom() - amountH, content.width(), amountH);
        parts.bottom1 = at(0, parts.bottom2.top() - clockH, content.width(), clockH);
    } else {
        const qreal h = idleStyle().lineHeight();
        parts.bottom1 = at(0, content.bottom() - h, content.width(), h);
    }
    return parts;
}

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
    // updateGlow() only finds a TileGlows that already exists, so TileGlows::of() is called for
    // the parent first when the tile is shown.
    if (e->type() == QEvent::Show && parentWidget())
        TileGlows::of(parentWidget());
    if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
        updateGlow();
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QString tip = tooltipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(e);
}

void DeviceTile::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::PaletteChange) {
        // The palette is part of the picture's key, so asking for a repaint is enough; still()
        // sees the difference and renders again.
        update();
        updateGlow();
    }
    QWidget::changeEvent(e);
}

void DeviceTile::moveEvent(QMoveEvent *e)
{
    // The glow leaves its old place and comes to the new one.
    if (auto *glows = parentWidget() ? parentWidget()->findChild<TileGlows *>(QString(), Qt::FindDirectChildrenOnly)
                                     : nullptr) {
        const int r = glowReach() + 1;
        glows->update(QRect(e->oldPos(), size()).adjusted(-r, -r, r, r));
        glows->update(glowRect());
    }
    QWidget::moveEvent(e);
}

void DeviceTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCard(p);
}

DeviceTile::StillKey DeviceTile::stillKey(const Look &look, qreal dpr) const
{
    // The key must name everything that renderStill(), the box and the glow draw from; an input
    // missing here would leave an old picture on screen. The health alert counts only as present
    // or not, since its text appears just in the tooltip, and the idle text counts only without a
    // session. Clock and amount stay out, as they would force a new picture every second.
    StillKey key;
    key.palette = PaletteScope::of(this);
    key.size = size();
    key.dpr = dpr;
    key.direction = layoutDirection();
    key.fill = look.fillStart.rgba();
    key.border = look.border.rgba();
    key.borderWidth = look.borderWidth;
    key.shadow = look.shadow.rgba();
    key.shadowBlur = look.shadowBlur;
    key.state = state();
    key.kind = m_device.kind;
    key.name = m_device.name;
    key.session = m_session.has_value();
    if (!m_session)
        key.idle = idleText();
    key.agent = m_agentConnected;
    key.health = !m_healthAlert.isEmpty();
    return key;
}

const QImage &DeviceTile::still(qreal dpr)
{
    const Look l = look();
    StillKey key = stillKey(l, dpr);
    if (m_stillValid && key == m_stillKey)
        return m_still;
    // Sizes here are in device pixels. A tile of 160 by 100 at a ratio of 1.25 gives a card of 200
    // by 125; a reach of 35 becomes 43.75, rounded up to 44, so the picture measures 288 by 213.
    const int reach = int(std::ceil(glowReach() * dpr));
    const QSize card = (QSizeF(size()) * dpr).toSize().expandedTo(QSize(1, 1));
    const QSize pixels = card + QSize(2 * reach, 2 * reach);
    if (m_still.size() != pixels)
        m_still = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // The ratio has to be set before the painter opens, so that the painter works in logical
    // units. The image may be reused from the last rendering, so its old pixels are cleared as
    // well.
    m_still.setDevicePixelRatio(dpr);
    m_still.fill(Qt::transparent);
    const qreal at = reach / dpr;
    {
        QPainter sp(&m_still);
        // The glow, the box over it, the fixed texts over that.
        ShadowCache::paint(sp, QRectF(QPointF(at, at), QSizeF(size())), radius, Blur::sigmaOf(l.shadowBlur), l.shadow);
        QImage box(card, QImage::Format_ARGB32_Premultiplied);
        box.setDevicePixelRatio(dpr);
        drawBox(box, boxKey(l));
        sp.drawImage(QPointF(at, at), box);
        sp.translate(at, at);
        renderStill(sp, l);
    }
    m_stillKey = std::move(key);
    m_stillValid = true;
    ++m_stillRenders;
    return m_still;
}

void DeviceTile::paintCard(QPainter &p)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage &picture = still(dpr);
    // Must be the same rounding as in still(): the source rectangle is in the picture's pixels and
    // has to start exactly where the card does, past the glow's margin.
    const qreal reach = std::ceil(glowReach() * dpr);
    p.save();
    p.setOpacity(p.opacity() * m_opacity);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), picture,
                QRectF(QPointF(reach, reach), QSizeF(size()) * dpr));
    paintLive(p);
    p.restore();
}

void DeviceTile::paintGlow(QPainter &p)
{
    if (m_opacity <= 0)
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage &picture = still(dpr);
    const qreal m = std::ceil(glowReach() * dpr) / dpr;
    // The card is placed by pos(), so the painter passed in has to work in the parent's
    // coordinates, unlike the one in paintCard().
    const QRectF card{QPointF(pos()), QSizeF(size())};
    const QRectF whole = card.adjusted(-m, -m, m, m);
    // Four bands around the card; the card's own pixels are the tile's.
    const QRectF bands[] = {QRectF(whole.left(), whole.top(), whole.width(), m),
                            QRectF(whole.left(), card.bottom(), whole.width(), m),
                            QRectF(whole.left(), card.top(), m, card.height()),
                            QRectF(card.right(), card.top(), m, card.height())};
    p.save();
    p.setOpacity(p.opacity() * m_opacity);
    // The band's offset from the whole, times the ratio, gives its place in the picture. For a
    // tile 160 wide at 1.25 with 44 pixels of margin, m is 35.2 and the right band starts at
    // 195.2, which is pixel 244: the margin of 44 plus the card's 200.
    for (const QRectF &band : bands)
        p.drawImage(band, picture, QRectF((band.topLeft() - whole.topLeft()) * dpr, band.size() * dpr));
    p.restore();
}

void DeviceTile::paintLive(QPainter &p)
{
    if (!m_session) {
        // repaintChanged() compares against these texts, so they must hold what is really on
        // screen. Without a session that is nothing, and the next session's first texts then count
        // as changed.
        m_paintedClock.clear();
        m_paintedAmount.clear();
        return;
    }
    const PalettePtr pal = PaletteScope::of(this);
    const Parts parts = this->parts();
    const Qt::LayoutDirection dir = layoutDirection();
    const bool startRight = dir == Qt::RightToLeft;
    m_paintedClock = clockText();
    m_paintedAmount = amountText();
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(dir);
    // The clock reads left to right and stands at the start edge.
    m_texts->live(p, parts.bottom1, m_paintedClock, clockStyle(), pal->text, Qt::LeftToRight, startRight);
    m_texts->live(p, parts.bottom2, m_paintedAmount, amountStyle(), pal->textMuted, dir, startRight);
}

DeviceTile::BoxKey DeviceTile::boxKey(const Look &l) const
{
    return {size(), l.fillStart.rgba(), PaletteScope::of(this)->panel.rgba(), l.border.rgba(), l.borderWidth};
}

void DeviceTile::drawBox(QImage &image, const BoxKey &key)
{
    // The card: a diagonal wash from the state colour to the panel colour,
    // inside its border.
    const QRectF box(QPointF(0, 0), QSizeF(key.size));
    // A stroke is centred on its path, so the path is moved in by half the border's width, and its
    // corner radius shrinks as much, to keep the border within the card: a width of 2 moves it in
    // by 1.
    const qreal half = key.borderWidth / 2;
    const BoxLayer::Shape shape{key.size,       image.devicePixelRatio(),
                                box,            radius,
                                box.topRight(), box.bottomLeft(),
                                box.adjusted(half, half, -half, -half), radius - half,
                                key.borderWidth};
    m_boxLayer.draw(image, shape, {QColor::fromRgba(key.fill), QColor::fromRgba(key.panel), QColor::fromRgba(key.border)},
                    true);
}

void DeviceTile::renderStill(QPainter &p, const Look &l)
{
    // still() has moved the painter's origin to the card's corner, so the rectangles from parts()
    // apply here just as they do on the widget itself.
    const PalettePtr pal = PaletteScope::of(this);
    const DeviceState s = state();
    const QColor c = roleColor(*pal, s);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(layoutDirection());

    const Parts parts = this->parts();
    const Qt::LayoutDirection dir = layoutDirection();
    // Texts stand at the start edge: the right one, right to left.
    const bool startRight = dir == Qt::RightToLeft;
    TextCache &t = *m_texts;

    t.icon(p, parts.kindIcon, kindIcon(m_device.kind), 18, pal->text);
    t.text(p, parts.name, m_device.name, nameStyle(), pal->text, dir, startRight);
    if (!m_healthAlert.isEmpty())
        t.icon(p, parts.alertIcon, QStringLiteral("warning"), 16, pal->warning);
    if (m_agentConnected)
        t.icon(p, parts.agentIcon, QStringLiteral("lan"), 14, pal->success);

    t.icon(p, parts.stateIcon, stateIcon(s), 14, c);
    t.text(p, parts.stateLabel, label(s), stateStyle(), c, dir, startRight);

    // A session's clock and amount are drawn live over the picture.
    if (!m_session)
        t.text(p, parts.bottom1, idleText(), idleStyle(), pal->textMuted, dir, startRight);
    p.restore();
}
