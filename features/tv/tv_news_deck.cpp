/*
 * Draws one slide at a time in layers: backdrop, dark gradient, label pill, then the caption with
 * its dots. The timer calls advance(), which moves the index and runs sync(); setSlides() runs
 * sync() too, after swapping the list. sync() compares the current slide with what was shown last
 * and starts up to three independent animations, whose values the painting reads. The outgoing
 * backdrop and caption index stay at hand so that old and new can be drawn together during a fade.
 */
#include "features/tv/tv_news_deck.h"

#include "features/tv/slide_backdrop.h"
#include "core/tv_image_loader.h"
#include "features/tv/tv_time.h"
#include "ui/kit/kit_text.h"
#include "ui/motion/animated_value.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<QRgb, 5> kAccents = {0xFFF59E0B, 0xFFEF4444, 0xFF22D3EE, 0xFFA78BFA, 0xFFEC4899};

AppTextStyle titleStyle(qreal s)
{
    return appTextStyle(23 * s, Qt::white, 1.35, std::nullopt, {}, 900);
}
AppTextStyle textStyle(qreal s)
{
    return appTextStyle(14.5 * s, QColor(255, 255, 255, 219), 1.6, std::nullopt, {}, 600);
}
AppTextStyle labelStyle(qreal s)
{
    return appTextStyle(13 * s, Qt::black, 1.2, std::nullopt, {}, 900);
}

} // namespace

TvNewsDeck::TvNewsDeck(std::vector<TvSlide> slides, TvTime *time, qreal s, int periodMs, QWidget *parent)
    : QWidget(parent), m_slides(std::move(slides)), m_time(time), m_s(s), m_periodMs(periodMs),
      m_loader(new TvImageLoader(this)), m_backdropFade(new AnimatedValue(this, kBackdropFadeMs, Curve::linear(), 1)),
      m_caption(new AnimatedValue(this, kCaptionMs, Curve::easeOutCubic(), 1)),
      m_dots(new AnimatedValue(this, kDotsMs, Curve::linear(), 1))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_timer.setInterval(m_periodMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // This runs from the event loop, which Qt does not let exceptions pass through, so they
        // end here and the next tick tries again.
        try {
            advance();
        } catch (...) {
        }
    });
    m_timer.start();
    connect(m_backdropFade, &AnimatedValue::valueChanged, this, [this](qreal v) {
        // Once the fade is over the new backdrop covers the old one, which can go. The null
        // pointer then makes paintEvent() draw the new one at full opacity.
        if (v >= 1 && m_leavingBackdrop) {
            m_leavingBackdrop->deleteLater();
            m_leavingBackdrop = nullptr;
        }
    });
    if (m_time)
        connect(m_time, &TvTime::changed, this, qOverload<>(&QWidget::update));
    sync();
}

TvNewsDeck::~TvNewsDeck()
{
    m_timer.stop();
}

QColor TvNewsDeck::accentOf(TvSlideKind kind)
{
    // The kind is an index into the table; a value past the fifth entry takes the last colour, a
    // negative one the first.
    return QColor::fromRgba(kAccents[std::size_t(std::clamp(int(kind), 0, int(kAccents.size()) - 1))]);
}

int TvNewsDeck::current() const
{
    const int n = int(m_slides.size());
    if (n == 0)
        return 0;
    // An index left from a longer list wraps: 5 with 3 slides gives 2. The second modulo brings a
    // negative index into range.
    return ((m_index % n) + n) % n;
}

void TvNewsDeck::setSlides(std::vector<TvSlide> slides)
{
    m_slides = std::move(slides);
    sync();
    update();
}

void TvNewsDeck::setScale(qreal s)
{
    m_s = s;
    update();
}

void TvNewsDeck::advance()
{
    // While hidden the index stands still, so the deck resumes on the slide it was hidden on.
    if (!isVisible() || m_slides.size() < 2)
        return;
    m_index = (m_index + 1) % int(m_slides.size());
    sync();
    update();
}

// Starts the transitions of what changed since the last paint.
void TvNewsDeck::sync()
{
    // The cleared key matches no slide, as real keys contain a dash, so the next list with slides
    // gets a fresh backdrop.
    if (m_slides.empty()) {
        m_backdropKey.clear();
        return;
    }
    const int i = current();
    const TvSlide &slide = m_slides[std::size_t(i)];
    // Position and title identify the backdrop: position 2 titled News gives 2-News. If just the
    // text changes, the existing backdrop takes the new slide without a fade.
    const QString key = QString::number(i) + QLatin1Char('-') + slide.title;
    if (key == m_backdropKey && m_backdrop) {
        m_backdrop->setSlide(slide);
    } else {
        const bool first = m_backdrop == nullptr;
        // One old backdrop is kept at most. A second change during a fade drops the older one and
        // makes the half-faded one the leaving layer.
        if (m_leavingBackdrop)
            m_leavingBackdrop->deleteLater();
        m_leavingBackdrop = m_backdrop;
        m_backdrop = new SlideBackdrop(slide, m_time, m_periodMs, m_loader, this);
        m_backdropKey = key;
        if (first) {
            m_backdropFade->jumpTo(1);
        } else {
            m_backdropFade->jumpTo(0);
            m_backdropFade->animateTo(1);
        }
    }
    // The caption transition follows the position alone, so a new slide at the same position
    // changes the words without movement.
    if (i != m_captionIndex) {
        const bool first = m_captionIndex < 0;
        m_leavingCaption = m_captionIndex;
        m_captionIndex = i;
        if (first) {
            m_caption->jumpTo(1);
        } else {
            m_caption->jumpTo(0);
            m_caption->animateTo(1);
        }
    }
    // Beyond 12 slides the dots repeat: position 12 lights dot 0 again. m_dotTo starts at 0, so
    // the first slide needs no dot animation.
    const int lit = litDot(i);
    if (lit != m_dotTo) {
        m_dotFrom = m_dotTo;
        m_dotTo = lit;
        m_dots->jumpTo(0);
        m_dots->animateTo(1);
    }
}

QSize TvNewsDeck::sizeHint() const
{
    return QSize(int(420 * m_s), int(260 * m_s));
}

void TvNewsDeck::paintCaption(QPainter &p, int slideIndex, const QRectF &area, double progress, bool leaving) const
{
    // The leaving index may come from a longer list that has since been replaced.
    if (slideIndex < 0 || slideIndex >= int(m_slides.size()))
        return;
    const qreal s = m_s;
    const TvSlide &slide = m_slides[std::size_t(slideIndex)];
    KitText::Options options;
    options.direction = Qt::RightToLeft;
    options.align = Qt::AlignLeading | Qt::AlignTop;
    options.wrap = true;
    options.maxLines = 2;
    const qreal w = area.width();
    // Measured with the same styles, width and two-line limit as the painting below. The block
    // hangs from the bottom of the area, so a differing height would shift it.
    const qreal titleH = KitText::measure(slide.title, titleStyle(s), w, true, 2).height();
    const qreal textH = slide.text.isEmpty() ? 0 : KitText::measure(slide.text, textStyle(s), w, true, 2).height();
    const qreal dotsH = 6 * s;
    const qreal blockH = titleH + (textH > 0 ? 2 * s + textH : 0) + 10 * s + dotsH;
    // Entering: fades in sliding up from 12 % of its height below; leaving:
    // the same backwards.
    const double shown = leaving ? 1 - progress : progress;
    // With a block 100 high at progress 0.25, the entering one is 9 below its place at opacity
    // 0.25, the leaving one 3 below at 0.75.
    const qreal shift = 0.12 * blockH * (1 - shown);
    qreal y = area.bottom() - blockH + shift;
    p.save();
    p.setOpacity(p.opacity() * std::clamp(shown, 0.0, 1.0));
    KitText::paint(p, QRectF(area.left(), y, w, titleH), slide.title, titleStyle(s), Qt::white, options);
    y += titleH;
    if (textH > 0) {
        y += 2 * s;
        KitText::paint(p, QRectF(area.left(), y, w, textH), slide.text, textStyle(s), Qt::white, options);
        y += textH;
    }
    y += 10 * s;
    // Both captions of a transition draw the dots, in their own slide's accent, so the dots fade
    // and slide with the words.
    paintDots(p, QRectF(area.left(), y, w, dotsH), accentOf(slide.kind));
    p.restore();
}

void TvNewsDeck::paintDots(QPainter &p, const QRectF &row, const QColor &accent) const
{
    const qreal s = m_s;
    const int count = dotCount(int(m_slides.size()));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double v = m_dots->value();
    qreal x = rtl ? row.right() : row.left();
    p.setPen(Qt::NoPen);
    const QColor idle(255, 255, 255, 89);
    for (int k = 0; k < count; ++k) {
        // While both dots are in the row their shares add up to 1 and the row keeps its length: at
        // v = 0.25 the new dot is 11.5 wide and the old one 18.5, times s, together 30.
        double lit = 0;
        if (k == m_dotTo)
            lit = v;
        else if (k == m_dotFrom)
            lit = 1 - v;
        const qreal w = (8 + 14 * lit) * s;
        const QColor color = lit > 0 ? QColor::fromRgbF(idle.redF() + (accent.redF() - idle.redF()) * lit,
                                                         idle.greenF() + (accent.greenF() - idle.greenF()) * lit,
                                                         idle.blueF() + (accent.blueF() - idle.blueF()) * lit,
                                                         idle.alphaF() + (accent.alphaF() - idle.alphaF()) * lit)
                                     : idle;
        const QRectF dot(rtl ? x - w : x, row.top(), w, row.height());
        p.setBrush(color);
        p.drawRoundedRect(dot, row.height() / 2, row.height() / 2);
        x = rtl ? x - w - 5 * s : x + w + 5 * s;
    }
}

void TvNewsDeck::paintEvent(QPaintEvent *)
{
    if (m_slides.empty())
        return;
    const qreal s = m_s;
    const QRectF box(rect());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath clip;
    clip.addRoundedRect(box, 24 * s, 24 * s);
    p.setClipPath(clip);

    const double fade = m_backdropFade->value();
    // The old backdrop stays at full opacity under the new one. Fading both would let what lies
    // behind show through: at 0.5 they would cover just 75 %.
    if (m_leavingBackdrop && fade < 1)
        m_leavingBackdrop->paint(p, box);
    if (m_backdrop) {
        p.save();
        p.setOpacity(m_leavingBackdrop ? fade : 1.0);
        m_backdrop->paint(p, box);
        p.restore();
    }

    // The gradient goes over the backdrop and under the text: faint at the top, clear at 35 %,
    // dark at the bottom where the white words stand.
    QLinearGradient shade(0, 0, 0, box.height());
    shade.setColorAt(0, QColor::fromRgba(0x22000000));
    shade.setColorAt(0.35, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor::fromRgba(0xD9000000));
    p.fillRect(box, shade);

    const int i = current();
    const TvSlide &slide = m_slides[std::size_t(i)];
    const QColor accent = accentOf(slide.kind);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (!slide.label.isEmpty()) {
        const AppTextStyle label = labelStyle(s);
        const QSizeF text = KitText::measure(slide.label, label);
        const QSizeF pill(text.width() + 20 * s, text.height() + 8 * s);
        const QRectF pillRect(rtl ? box.right() - 12 * s - pill.width() : box.left() + 12 * s, box.top() + 12 * s,
                              pill.width(), pill.height());
        QColor fill = accent;
        fill.setAlphaF(0.92);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(pillRect, 12 * s, 12 * s);
        KitText::Options centred;
        centred.direction = Qt::RightToLeft;
        centred.align = Qt::AlignCenter;
        KitText::paint(p, pillRect, slide.label, label, Qt::black, centred);
    }

    const QRectF captionArea = box.adjusted(16 * s, 0, -16 * s, -14 * s);
    const double progress = m_caption->value();
    if (progress < 1 && m_leavingCaption >= 0)
        paintCaption(p, m_leavingCaption, captionArea, progress, true);
    paintCaption(p, i, captionArea, progress, false);
}
