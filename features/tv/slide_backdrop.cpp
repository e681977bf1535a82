/*
 * Paints a slide's background as drawn art, as a picture, or as a picture fading in over the art.
 * The constructor, and setSlide when the picture's address changes, go through load, which takes
 * the image from the loader's cache or requests it. A reply fills m_picture and starts the fade
 * that paint reads through pictureOpacity. The zoom clock starts once, in the constructor, so
 * setSlide does not restart the zoom.
 */
#include "features/tv/slide_backdrop.h"

#include "core/tv_image_loader.h"
#include "features/tv/tv_art_painter.h"
#include "features/tv/tv_time.h"
#include "ui/motion/animated_value.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

SlideBackdrop::SlideBackdrop(const TvSlide &slide, TvTime *time, int periodMs, TvImageLoader *loader, QWidget *host)
    : QObject(host), m_slide(slide), m_loader(loader), m_time(time), m_periodMs(periodMs),
      m_fade(new AnimatedValue(host, kFadeInMs))
{
    m_fade->setParent(this);
    m_shown.start();
    load();
}

void SlideBackdrop::setSlide(const TvSlide &slide)
{
    const bool newPicture = slide.image != m_slide.image;
    m_slide = slide;
    if (newPicture)
        load();
}

void SlideBackdrop::load()
{
    // Each load takes a new number, also when the slide has no picture, so a late reply to an
    // earlier request no longer matches and is dropped.
    const quint64 ticket = ++m_loading;
    if (!m_slide.image || !m_loader) {
        m_picture = QImage();
        return;
    }
    const QString url = *m_slide.image;
    if (const std::optional<QImage> kept = m_loader->cached(url); kept && !kept->isNull()) {
        m_picture = *kept;
        m_fade->jumpTo(1);
        return;
    }
    m_loader->load(url, this, [this, ticket](const QImage &image) {
        if (ticket != m_loading)
            return;
        // A null image is stored too: it clears the old picture, and paint falls back to the art.
        m_picture = image;
        if (image.isNull())
            return;
        m_fade->jumpTo(0);
        m_fade->animateTo(1);
    });
}

SlideBackdrop::~SlideBackdrop() = default;

double SlideBackdrop::zoom() const
{
    const double span = m_periodMs + 1000.0;
    return 1.0 + kZoom * std::clamp(double(m_shown.elapsed()) / span, 0.0, 1.0);
}

double SlideBackdrop::pictureOpacity() const
{
    return m_picture.isNull() ? 0.0 : m_fade->value();
}

void SlideBackdrop::paint(QPainter &p, const QRectF &box) const
{
    if (box.isEmpty())
        return;
    const double t = m_time ? m_time->value() : 0.0;
    const TvArtPainter art{m_slide.art, t};
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.translate(box.topLeft());
    const QSizeF size = box.size();
    if (!m_slide.image) {
        art.paint(p, size);
        p.restore();
        return;
    }
    const double z = zoom();
    p.translate(size.width() / 2, size.height() / 2);
    p.scale(z, z);
    p.translate(-size.width() / 2, -size.height() / 2);
    const double opacity = pictureOpacity();
    if (opacity < 1)
        art.paint(p, size);
    if (opacity > 0) {
        const QSizeF pic = m_picture.deviceIndependentSize();
        // The larger ratio fills the box: a 1000 × 1000 picture in 1600 × 900 gets 1.6, is drawn
        // 1600 × 1600 from y = -350, and the clip cuts the rest.
        const double cover = std::max(size.width() / pic.width(), size.height() / pic.height());
        const QSizeF drawn = pic * cover;
        const QRectF target((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2, drawn.width(),
                            drawn.height());
        p.setOpacity(p.opacity() * opacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(target, m_picture);
    }
    p.restore();
}
