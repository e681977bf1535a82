#pragma once

#include "core/tv_slide.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRectF>

#include <optional>

class AnimatedValue;
class QPainter;
class QWidget;
class TvImageLoader;
class TvTime;

// The background of one news slide, painted by the deck that owns it: the
// slide's drawn art following the time, or its picture covering the box
// once loaded (fading in over 500 ms; the art stands in while it loads or
// when it fails). A picture, or the art in its place, zooms about the
// centre from 1.0 to 1.09 over the period and one second, once.
class SlideBackdrop : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFadeInMs = 500;
    static constexpr double kZoom = 0.09;

    // host is repainted as the picture arrives and fades in.
    SlideBackdrop(const TvSlide &slide, TvTime *time, int periodMs, TvImageLoader *loader, QWidget *host);
    ~SlideBackdrop() override;

    void paint(QPainter &p, const QRectF &box) const;
    // The same backdrop given the slide again: a new picture is loaded while
    // the old one stays on screen.
    void setSlide(const TvSlide &slide);

    const TvSlide &slide() const { return m_slide; }
    bool hasPicture() const { return !m_picture.isNull(); }
    // 1.0 .. 1.09 by the time since the backdrop was made.
    double zoom() const;
    // The picture's opacity now (0 without a picture).
    double pictureOpacity() const;

private:
    void load();

    TvSlide m_slide;
    TvImageLoader *m_loader;
    quint64 m_loading = 0;
    TvTime *m_time;
    int m_periodMs;
    QImage m_picture;
    QElapsedTimer m_shown;
    AnimatedValue *m_fade;
};
