/*
 * Lays a text out as one line, keeps it as a picture and slides that picture from left to right
 * across the widget, over and over. setText() and a change of pixel ratio remake the picture
 * through layOut(). fitDuration() then derives the crossing time from the text and widget widths,
 * and resizeEvent() asks for it again. The endless animation only writes m_value and requests a
 * repaint; paintFrame() turns that value into a position through offsetAt().
 */
#include "features/tv/marquee.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

Marquee::Marquee(QWidget *parent) : QWidget(parent)
{
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    m_anim.setDuration(30000);
    m_anim.setLoopCount(-1);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_value = v.toDouble();
        update();
    });
    m_anim.start();
}

void Marquee::setText(const QString &text, const AppTextStyle &style)
{
    if (text == m_text && style.font() == m_style.font() && style.color == m_style.color)
        return;
    m_text = text;
    m_style = style;
    m_line = QImage();
    layOut();
    fitDuration();
    update();
}

void Marquee::layOut()
{
    const qreal dpr = std::max<qreal>(1, devicePixelRatioF());
    QTextLayout layout(m_text, m_style.font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    // Without AlignAbsolute, Qt mirrors AlignLeft in right-to-left text, which would push the
    // glyphs to the far end of the very wide line set below and out of the picture.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    m_textWidth = line.isValid() ? std::ceil(line.naturalTextWidth()) : 0;
    ++m_layouts;
    const qreal h = std::ceil(m_style.lineHeight());
    // Stored before the early return, so a text that yields no picture is not laid out again on
    // each frame.
    m_lineDpr = dpr;
    if (m_textWidth <= 0 || h <= 0) {
        m_line = QImage();
        return;
    }
    // Sized in device pixels, with 2 logical pixels spare on each side for glyphs that overhang
    // their advance width; paintFrame() takes the left margin off again.
    m_line = QImage(QSize(int(std::ceil((m_textWidth + 4) * dpr)), int(std::ceil(h * dpr))),
                    QImage::Format_ARGB32_Premultiplied);
    m_line.setDevicePixelRatio(dpr);
    m_line.fill(Qt::transparent);
    QPainter p(&m_line);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(m_style.color.value_or(Qt::white));
    // The line box is centred on the text's ascent and descent.
    const qreal y = (h - line.height()) / 2;
    line.draw(&p, QPointF(2, y));
}

void Marquee::fitDuration()
{
    // The text travels its own width plus the widget's: 910 px of text in an 800 px box makes 1710
    // px, or 19 s.
    const double travel = m_textWidth + width();
    const double seconds = std::clamp(travel / pixelsPerSecond, minSeconds, maxSeconds);
    // A restart sends the text back to its starting point, so differences of up to half a second
    // are ignored.
    if (std::abs(m_anim.duration() / 1000.0 - seconds) > 0.5) {
        m_anim.stop();
        m_anim.setDuration(int(std::lround(seconds * 1000)));
        if (m_running)
            m_anim.start();
    }
}

qreal Marquee::offsetAt(double v) const
{
    // At 0 the text lies just outside the left edge, at 1 its left edge has reached the right one.
    return -m_textWidth + v * (m_textWidth + width());
}

void Marquee::setRunning(bool running)
{
    // Remembered for fitDuration(), which must not restart a crossing that was stopped on purpose.
    m_running = running;
    if (running && m_anim.state() != QAbstractAnimation::Running)
        m_anim.start();
    else if (!running)
        m_anim.stop();
}

void Marquee::setValue(double v)
{
    // A running animation overwrites this on its next step, so stop it first.
    m_value = v;
    update();
}

void Marquee::resizeEvent(QResizeEvent *)
{
    fitDuration();
}

void Marquee::paintFrame(QPainter &out)
{
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = std::max<qreal>(1, devicePixelRatioF());
    if (!qFuzzyCompare(dpr, m_lineDpr) && !m_text.isEmpty())
        layOut();
    if (m_line.isNull())
        return;
    const qreal lineH = m_line.height() / dpr;
    const QPointF at(std::round(offsetAt(m_value) * dpr) / dpr - 2, (height() - lineH) / 2);
    // Whole from 4 % to 96 % of the width: drawn straight; only the two
    // faded ends go through a small buffer.
    const qreal edge = std::ceil(width() * 0.04);
    out.save();
    out.setClipRect(QRectF(edge, 0, width() - 2 * edge, height()));
    out.drawImage(at, m_line);
    out.restore();
    const QSize px(int(std::ceil(edge * dpr)), int(std::ceil(height() * dpr)));
    if (m_frame.size() != px) {
        m_frame = QImage(px, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(dpr);
    }
    for (int side = 0; side < 2; ++side) {
        const qreal x0 = side == 0 ? 0 : width() - edge;
        const QRectF strip(x0, 0, edge, height());
        if (at.x() > strip.right() || at.x() + m_line.width() / dpr < strip.left())
            continue;
        // The buffer is reused for both ends and later frames, so old pixels must go first.
        m_frame.fill(Qt::transparent);
        QPainter p(&m_frame);
        p.drawImage(at - QPointF(x0, 0), m_line);
        QLinearGradient fade(0, 0, edge, 0);
        fade.setColorAt(side == 0 ? 0 : 1, Qt::transparent);
        fade.setColorAt(side == 0 ? 1 : 0, Qt::black);
        // DestinationIn multiplies the text already drawn by the gradient's alpha; the black
        // itself never shows.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(0, 0, edge, height()), fade);
        p.end();
        out.drawImage(QPointF(x0, 0), m_frame);
    }
}

void Marquee::paintEvent(QPaintEvent *)
{
    try {
        QPainter p(this);
        paintFrame(p);
    } catch (const std::exception &e) {
        qWarning("Marquee: paint failed: %s", e.what());
    }
}
