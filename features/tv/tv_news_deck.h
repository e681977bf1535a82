#pragma once

#include "core/tv_slide.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

class AnimatedValue;
class SlideBackdrop;
class TvImageLoader;
class TvTime;

// The news deck of the board's side column: one slide at a time over its
// backdrop, turning to the next every period (9 s). A new backdrop fades in
// over 900 ms, the caption block (title, text and position dots) slides up
// and fades in over 650 ms, and the dots change width and colour over
// 400 ms. The index survives new slide lists: every paint takes it modulo
// the count.
class TvNewsDeck : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBackdropFadeMs = 900;
    static constexpr int kCaptionMs = 650;
    static constexpr int kDotsMs = 400;
    static constexpr int kMaxDots = 12;

    TvNewsDeck(std::vector<TvSlide> slides, TvTime *time, qreal s, int periodMs = 9000, QWidget *parent = nullptr);
    ~TvNewsDeck() override;

    // A new list keeps the index.
    void setSlides(std::vector<TvSlide> slides);
    void setScale(qreal s);
    const std::vector<TvSlide> &slides() const { return m_slides; }

    int index() const { return m_index; }
    // index modulo the count (0 without slides).
    int current() const;
    // Steps to the next slide as the timer does.
    void advance();
    QTimer *timer() { return &m_timer; }
    // The accent of a slide kind.
    static QColor accentOf(TvSlideKind kind);
    // The lit dot for a slide position, and the number of dots.
    static int litDot(int current) { return current % kMaxDots; }
    static int dotCount(int slides) { return std::min(slides, kMaxDots); }

    SlideBackdrop *backdrop() const { return m_backdrop; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();
    void paintCaption(QPainter &p, int slideIndex, const QRectF &area, double progress, bool leaving) const;
    void paintDots(QPainter &p, const QRectF &row, const QColor &accent) const;

    std::vector<TvSlide> m_slides;
    QPointer<TvTime> m_time;
    qreal m_s;
    int m_periodMs;
    int m_index = 0;
    QTimer m_timer;
    TvImageLoader *m_loader;
    QString m_backdropKey;
    SlideBackdrop *m_backdrop = nullptr;
    SlideBackdrop *m_leavingBackdrop = nullptr;
    AnimatedValue *m_backdropFade;
    int m_captionIndex = -1;
    int m_leavingCaption = -1;
    AnimatedValue *m_caption;
    int m_dotFrom = -1;
    int m_dotTo = 0;
    AnimatedValue *m_dots;
};
