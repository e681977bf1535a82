/*
 * Drives a toast by one value, m_t, which runs from 0 to 1 on entry and back to 0 on exit;
 * opacity, offset and scale in paintEvent() all derive from it. The constructor places the view
 * and starts both the entry and the life timer, whose timeout calls leave(). Once the exit reaches
 * 0 the finish callback runs, and its receiver is expected to dispose of the view. An event filter
 * on the window keeps the toast placed and on top.
 */
#include "ui/kit/toast_view.h"

#include "ui/glass/blur.h"
#include "ui/glass/shadow_cache.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/motion/curve.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Includes padding, icon and gap, so the text gets at most 520 - 36 - 22 - 11 = 451.
constexpr qreal kMaxWidth = 520;
constexpr qreal kPadH = 18;
constexpr qreal kPadV = 13;
constexpr qreal kIcon = 22;
constexpr qreal kGap = 11;
constexpr qreal kBottom = 28;
constexpr qreal kRadius = 18;
// Room around the card for its shadow and its rise.
constexpr int kMargin = 64;

AppTextStyle messageStyle()
{
    return appTextStyle(14).withWeight(700);
}

QString defaultIcon(ToastKind kind)
{
    switch (kind) {
    case ToastKind::success:
        return QStringLiteral("check_circle");
    case ToastKind::error:
        return QStringLiteral("error");
    case ToastKind::info:
        return QStringLiteral("info");
    }
    return QStringLiteral("info");
}

QColor kindColor(const LauncherPalette &pal, ToastKind kind)
{
    switch (kind) {
    case ToastKind::success:
        return pal.success;
    case ToastKind::error:
        return pal.danger;
    case ToastKind::info:
        return pal.accent;
    }
    return pal.accent;
}

} // namespace

ToastView::ToastView(QWidget *window, const QString &message, ToastKind kind, const QString &icon,
                     std::function<void()> onFinished)
    : QWidget(window), m_message(message), m_kind(kind), m_icon(icon.isEmpty() ? defaultIcon(kind) : icon),
      m_onFinished(std::move(onFinished))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The window's resizes and new children are seen only through this filter.
    window->installEventFilter(this);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = std::clamp(v.toDouble(), 0.0, 1.0);
        update();
    });
    connect(&m_anim, &QVariantAnimation::finished, this, [this] {
        // The entry ends with this signal too, so only a finished exit may call back.
        if (m_leaving && m_t <= 0 && m_onFinished) {
            // Qt does not support exceptions leaving a slot, so they stop here.
            try {
                m_onFinished();
            } catch (...) {
            }
        }
    });
    m_timer.setSingleShot(true);
    m_timer.setInterval(lifeMs);
    connect(&m_timer, &QTimer::timeout, this, &ToastView::leave);
    place();
    runTo(1, inMs);
    // Started along with the entry, so the 3200 ms include its 300 ms.
    m_timer.start();
}

ToastView::~ToastView()
{
    m_timer.stop();
    m_anim.stop();
}

// Scales the time by the distance left, so the speed stays the same when a run is cut short:
// leaving at m_t = 0.5 takes 420 × 0.5 = 210 ms.
void ToastView::runTo(qreal target, int fullMs)
{
    m_anim.stop();
    const int ms = int(std::lround(fullMs * std::abs(target - m_t)));
    if (ms <= 0) {
        m_t = target;
        update();
        // With no distance left no animation runs to report the end, as when leave() comes while
        // m_t is still 0. The callback is queued so that it does not run inside the caller, and is
        // dropped if the view dies first.
        if (m_leaving && m_t <= 0 && m_onFinished)
            QTimer::singleShot(0, this, [this] { m_onFinished(); });
        return;
    }
    m_anim.setStartValue(m_t);
    m_anim.setEndValue(target);
    m_anim.setDuration(ms);
    m_anim.start();
}

void ToastView::leave()
{
    // A second call would otherwise restart the exit.
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer.stop();
    runTo(0, outMs);
}

QSizeF ToastView::cardSize() const
{
    const QWidget *window = parentWidget();
    const qreal maxCard = std::min(kMaxWidth, qreal(window ? window->width() : kMaxWidth));
    // A window 400 wide leaves 400 - 36 - 22 - 11 = 331 for the text; the floor of 40 keeps a
    // usable width in tiny windows.
    const qreal maxText = std::max<qreal>(40, maxCard - 2 * kPadH - kIcon - kGap);
    const QSizeF text = KitText::measure(m_message, messageStyle(), maxText, true);
    // The card shrinks to a short message: text 200 wide gives 200 + 69 = 269.
    const qreal w = std::ceil(std::min(maxText, text.width())) + 2 * kPadH + kIcon + kGap;
    const qreal h = std::ceil(std::max(kIcon, text.height())) + 2 * kPadV;
    return QSizeF(w, h);
}

QRect ToastView::cardGeometry() const
{
    const QSizeF card = cardSize();
    const QWidget *window = parentWidget();
    const qreal x = (window->width() - card.width()) / 2;
    const qreal y = window->height() - kBottom - card.height();
    return QRectF(x, y, card.width(), card.height()).toAlignedRect();
}

void ToastView::place()
{
    const QRect card = cardGeometry();
    // The extra 30 below holds the card at its lowest point. paintEvent() subtracts the same
    // margins to find the card again, so both must change together.
    setGeometry(card.adjusted(-kMargin, -kMargin, kMargin, kMargin + 30));
}

bool ToastView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // Overlays opened later stay under the toast.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
        QTimer::singleShot(0, this, [this] { raise(); });
    return QWidget::eventFilter(watched, event);
}

void ToastView::paintEvent(QPaintEvent *)
{
    if (m_t <= 0)
        return;
    const PalettePtr pal = PaletteScope::of(this);
    const QColor kc = kindColor(*pal, m_kind);
    // This curve overshoots 1 before settling, which suits the offset and scale; opacity takes m_t
    // itself, which stays within 0..1.
    const qreal e = Curve::easeOutBack().transform(m_t);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_t);
    const QRectF card(kMargin, kMargin, width() - 2 * kMargin, height() - 2 * kMargin - 30);
    // At e = 0 the card sits 30 lower at 0.92 of its size; at e = 1 it is in place at full size.
    p.translate(0, (1 - e) * 30);
    const qreal scale = 0.92 + 0.08 * e;
    // Moves the origin to the card's centre and back, so scaling does not shift the card sideways.
    p.translate(card.center());
    p.scale(scale, scale);
    p.translate(-card.center());

    ShadowCache::paint(p, card.translated(0, 10), kRadius, Blur::sigmaOf(28), PaletteColor::withOpacity(kc, 0.30));
    p.setPen(QPen(PaletteColor::withOpacity(kc, 0.60), 1));
    p.setBrush(pal->isDark ? QColor(0x11, 0x18, 0x26) : QColor(255, 255, 255));
    // The half-pixel inset keeps the 1-pixel outline inside the card and on whole pixels.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

    // A row in reading order: the icon at the start edge, then the message.
    const QRectF inner = card.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF iconBox(rtl ? inner.right() - kIcon : inner.left(), inner.center().y() - kIcon / 2, kIcon, kIcon);
    Icons::paint(p, iconBox, m_icon, kIcon, kc);
    const QRectF textBox = rtl ? QRectF(inner.left(), inner.top(), inner.width() - kIcon - kGap, inner.height())
                               : QRectF(inner.left() + kIcon + kGap, inner.top(), inner.width() - kIcon - kGap,
                                        inner.height());
    KitText::Options opt;
    opt.wrap = true;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::paint(p, textBox, m_message, messageStyle(), pal->text, opt);
}
