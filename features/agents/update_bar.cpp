/*
 * Draws the progress of an agent update as a tinted box with a ring, a description, a bar and a
 * line of steps. lookOf() turns the stage into a colour, a step, a value and an icon, and the
 * painting follows that. A look without a value means the length of the work is unknown:
 * syncSpin() then runs the m_spin animation, whose phase moves the ring and the bar.
 * heightForWidth() and paintEvent() work out the same layout separately, so a change to a gap or a
 * style has to be made in both.
 */
#include "features/agents/update_bar.h"

#include "core/digits.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal kPad = 12;
constexpr qreal kGap = 12;
constexpr qreal kRowGap = 10;
constexpr qreal kDot = 10;
constexpr int kSpinMs = 1400;

AppTextStyle describeStyle()
{
    return TextRole::body().withWeight(800).withHeight(1.45);
}

AppTextStyle percentStyle()
{
    return TextRole::figure();
}

AppTextStyle stepStyle()
{
    return TextRole::captionSmall().withHeight(1.3);
}

qreal stepsHeight()
{
    // A dot, a gap of 4 and one line of label; paintEvent() places the labels with the same 4.
    return kDot + 4 + stepStyle().lineHeight();
}

} // namespace

UpdateBar::Look UpdateBar::lookOf(const UpdateProgress &progress)
{
    const QString &s = progress.stage;
    // For stages that report no amount: the value stays unset, which is what makes the ring and
    // the bar run.
    const auto running = [](ColorRef::Role color, std::optional<int> step) {
        return Look{color, step, std::nullopt, QStringLiteral("update")};
    };
    if (s == QLatin1String("queued") || s == QLatin1String("checking"))
        return running(&LauncherPalette::accent, 0);
    if (s == QLatin1String("deferred"))
        return running(&LauncherPalette::warning, 0);
    // The only stage with a measured value. The percent is clamped first, so 37 gives 0.37 and 120
    // gives 1.0.
    if (s == QLatin1String("downloading"))
        return Look{&LauncherPalette::accent, 1, std::clamp(progress.pct, 0, 100) / 100.0, QStringLiteral("update")};
    if (s == QLatin1String("verifying"))
        return running(&LauncherPalette::accent, 2);
    if (s == QLatin1String("installing"))
        return running(&LauncherPalette::accent, 3);
    if (s == QLatin1String("done") || s == QLatin1String("uptodate"))
        return Look{&LauncherPalette::success, 4, 1.0, QStringLiteral("check")};
    // The value is 0.0 rather than unset, so a failed update shows an empty, still bar. Without a
    // step, the step line is left out too.
    if (s == QLatin1String("failed"))
        return Look{&LauncherPalette::danger, std::nullopt, 0.0, QStringLiteral("error")};
    // A stage not named above still shows as running, but with no step line, as its place among
    // the steps is unknown.
    return running(&LauncherPalette::accent, std::nullopt);
}

QString UpdateBar::stepLabel(int step)
{
    static const char *const labels[] = {"صف", "دانلود", "بررسی", "نصب", "تمام"};
    // Steps count from 0, in the numbering lookOf() uses; outside the range the label is empty.
    return step >= 0 && step < steps ? QString::fromUtf8(labels[step]) : QString();
}

UpdateBar::UpdateBar(const UpdateProgress &progress, QWidget *parent) : QWidget(parent), m_progress(progress)
{
    setObjectName(QStringLiteral("updateBar"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Only set up here. It starts in syncSpin() once the widget is visible, and -1 makes it loop
    // until stopped.
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(kSpinMs);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_phase = v.toReal();
        update();
    });
}

void UpdateBar::setProgress(const UpdateProgress &progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    syncSpin();
    // A new description may wrap to more lines and the step line may come or go, so the layout has
    // to ask for the height again.
    updateGeometry();
    update();
}

QString UpdateBar::description() const
{
    return faDigits(m_progress.describe());
}

QString UpdateBar::percentText() const
{
    if (m_progress.stage != QLatin1String("downloading"))
        return QString();
    return faDigits(m_progress.pct) + QStringLiteral("٪");
}

void UpdateBar::syncSpin()
{
    // Runs the animation only while it can be seen and the look has no value. The state checks
    // below keep a running animation from starting over, so a progress change does not make the
    // ring jump.
    const bool spin = isVisible() && !look().value;
    if (spin && m_spin.state() != QAbstractAnimation::Running)
        m_spin.start();
    else if (!spin && m_spin.state() == QAbstractAnimation::Running)
        m_spin.stop();
}

void UpdateBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncSpin();
}

void UpdateBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stopped directly, as a hidden bar needs no animation whatever its stage; showEvent() starts
    // it again if required.
    m_spin.stop();
}

qreal UpdateBar::textWidth(int width) const
{
    const QString percent = percentText();
    const qreal percentW = percent.isEmpty() ? 0 : KitText::measure(percent, percentStyle()).width() + kGap;
    // What is left beside the ring and, while downloading, the percent. The floor of 40 keeps the
    // wrapping width positive in a very narrow widget.
    return std::max<qreal>(40, width - 2 * kPad - ringSize - kGap - percentW);
}

int UpdateBar::heightForWidth(int width) const
{
    // The limit of 4 lines must match maxLines in paintEvent(), or long text would be given the
    // wrong room.
    const qreal text = KitText::measure(description(), describeStyle(), textWidth(width), true, 4).height();
    qreal h = kPad + std::max<qreal>(ringSize, text) + kRowGap + barHeight;
    if (look().step)
        h += kRowGap + stepsHeight();
    return int(std::ceil(h + kPad));
}

QSize UpdateBar::sizeHint() const
{
    return QSize(420, heightForWidth(420));
}

QSize UpdateBar::minimumSizeHint() const
{
    return QSize(200, heightForWidth(200));
}

void UpdateBar::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const Look l = look();
    // The look holds a pointer to a palette member, so the colour is taken from the theme in force
    // at this paint.
    const QColor c = (*pal).*l.color;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal w = width();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(PaletteColor::withOpacity(c, 0.09));
    p.setPen(QPen(PaletteColor::withOpacity(c, 0.40), 1));
    p.drawRoundedRect(box, 14, 14);

    // The ring at the start, its icon inside.
    const QRectF ring(rtl ? w - kPad - ringSize : kPad, kPad, ringSize, ringSize);
    // The pen is centred on its path, so half the stroke is taken off each side to keep the ring
    // inside its square.
    const QRectF arc = ring.adjusted(ringStroke / 2, ringStroke / 2, -ringStroke / 2, -ringStroke / 2);
    QPen track(PaletteColor::withOpacity(c, 0.18), ringStroke);
    p.setPen(track);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(arc);
    QPen stroke(c, ringStroke);
    stroke.setCapStyle(Qt::RoundCap);
    p.setPen(stroke);
    // A full ring is drawn as an ellipse, and a value of 0 draws nothing, since the round caps
    // would leave a dot.
    if (l.value) {
        if (*l.value >= 1)
            p.drawEllipse(arc);
        else if (*l.value > 0)
            p.drawArc(arc, 90 * 16, -int(std::round(*l.value * 360 * 16)));
    } else {
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. So 90 is
        // the top and a negative span runs clockwise. At phase 0.5 the 100 degree arc starts at
        // the bottom, and phase 1 meets phase 0 without a jump.
        p.drawArc(arc, int((90 - m_phase * 360) * 16), -100 * 16);
    }
    Icons::paint(p, ring, l.icon, 20, c);

    // The text beside it, the percent at the row's end.
    const qreal textW = textWidth(int(w));
    const qreal textX = rtl ? ring.left() - kGap - textW : ring.right() + kGap;
    const qreal textH = KitText::measure(description(), describeStyle(), textW, true, 4).height();
    const qreal rowH = std::max<qreal>(ringSize, textH);
    KitText::Options opt;
    opt.direction = layoutDirection();
    opt.wrap = true;
    opt.maxLines = 4;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::paint(p, QRectF(textX, kPad, textW, rowH), description(), describeStyle(), pal->text, opt);
    const QString percent = percentText();
    if (!percent.isEmpty()) {
        // The extra 2 pixels give the text a little slack over its measured width.
        const qreal pw = KitText::measure(percent, percentStyle()).width() + 2;
        KitText::Options one;
        one.direction = layoutDirection();
        KitText::paint(p, QRectF(rtl ? kPad : w - kPad - pw, kPad, pw, rowH), percent, percentStyle(), c, one);
    }

    // The bar.
    qreal y = kPad + rowH + kRowGap;
    const QRectF bar(kPad, y, w - 2 * kPad, barHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(PaletteColor::withOpacity(c, 0.18));
    p.drawRoundedRect(bar, barHeight / 2.0, barHeight / 2.0);
    p.setBrush(c);
    if (l.value) {
        // Filled from the reading start: the right end in a right-to-left layout, the left end
        // otherwise.
        const qreal filled = bar.width() * std::clamp<qreal>(*l.value, 0, 1);
        if (filled > 0)
            p.drawRoundedRect(QRectF(rtl ? bar.right() - filled : bar.left(), y, filled, barHeight), barHeight / 2.0,
                              barHeight / 2.0);
    } else {
        // A third of the bar running across it.
        const qreal run = bar.width() / 3;
        // Starts one run before the bar and ends just past it. With a bar of 300 the run is 100
        // and goes from -100 to 300, so the loop restarts while nothing is visible.
        const qreal at = -run + m_phase * (bar.width() + run);
        QRectF moving(rtl ? bar.right() - at - run : bar.left() + at, y, run, barHeight);
        // Cuts off the part that lies outside the bar at either end.
        moving = moving.intersected(bar);
        if (!moving.isEmpty())
            p.drawRoundedRect(moving, barHeight / 2.0, barHeight / 2.0);
    }
    y += barHeight;

    // The step line.
    if (!l.step)
        return;
    y += kRowGap;
    const int step = *l.step;
    // Each step gets an equal cell with its dot in the middle, hence the i + 0.5 below.
    const qreal span = (w - 2 * kPad) / steps;
    // Steps not reached: the text colour faint (white on the dark theme; a
    // white dot would vanish on the light one).
    const QColor off = PaletteColor::withOpacity(pal->text, 0.15);
    const QColor lineOff = PaletteColor::withOpacity(pal->text, 0.12);
    for (int i = 0; i < steps; ++i) {
        const qreal cx = rtl ? w - kPad - span * (i + 0.5) : kPad + span * (i + 0.5);
        if (i < steps - 1) {
            const qreal nx = rtl ? cx - span : cx + span;
            p.setPen(QPen(i < step ? c : lineOff, 2));
            // Both ends stop 4 pixels short of the dots' edges, and the sign turns the line round
            // for right to left.
            p.drawLine(QPointF(cx + (rtl ? -1 : 1) * (kDot / 2 + 4), y + kDot / 2),
                       QPointF(nx - (rtl ? -1 : 1) * (kDot / 2 + 4), y + kDot / 2));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(i <= step ? c : off);
        p.drawEllipse(QRectF(cx - kDot / 2, y, kDot, kDot));
        const AppTextStyle style = i == step ? stepStyle().withWeight(800) : stepStyle();
        KitText::Options center;
        center.align = Qt::AlignHCenter | Qt::AlignTop;
        center.direction = layoutDirection();
        KitText::paint(p, QRectF(cx - span / 2, y + kDot + 4, span, stepStyle().lineHeight()), stepLabel(i), style,
                       i > step ? pal->textMuted : pal->text, center);
    }
}
