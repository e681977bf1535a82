#pragma once

#include "core/launcher_palette.h"
#include "ui/glass/backdrop_blur.h"
#include "ui/glass/box_layer.h"
#include "ui/glass/box_shadow.h"
#include "ui/glass/outer_shadow.h"
#include "ui/glass/rounded_corners.h"
#include "ui/kit/cached_picture.h"
#include "ui/kit/color_ref.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QVBoxLayout;

// The card surface of the interface: a translucent rounded panel with a thin
// border, a soft drop shadow (and an optional coloured halo) outside it, and
// a blur of what lies behind it unless noBlur is set. Content goes into
// contentLayout(), inside the padding, and is clipped to the rounded
// rectangle. The shadows lie on an OuterShadow beneath the panel.
class GlassPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GlassPanel(QWidget *parent = nullptr);
    ~GlassPanel() override;

    QVBoxLayout *contentLayout() const { return m_layout; }
    // Puts a single child into the content layout.
    void setChild(QWidget *child);

    void setPadding(const QMargins &padding);
    void setRadius(qreal radius);
    void setBlur(qreal blur);
    void setStrong(bool strong);
    void setBorderColor(std::optional<QColor> color);
    // A fixed colour, or a palette role that follows the theme.
    void setGlowColor(std::optional<ColorRef> color);
    void setNoBlur(bool noBlur);

    qreal radius() const { return m_radius; }
    // The shadows outside the panel now: the drop shadow, then the glow.
    BoxShadows shadows() const;
    // The widget painting the shadows beneath the panel.
    OuterShadow *outerShadow() const { return m_shadow; }
    bool isStrong() const { return m_strong; }
    bool noBlur() const { return m_noBlur; }

    // Where the panel, when painted now, hides what lies behind it under
    // opaque pixels: with its blur of source (an opaque picture) it covers its
    // rounded rectangle but the corner squares, in its own coordinates. Empty
    // while it moves or fades, or blurs nothing or another source.
    QRegion opaqueOver(const QWidget *source) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // What the panel's own picture (backdrop blur, fill and border) was last
    // made from; it is kept while these stay the same.
    struct BodyKey
    {
        QSize size;
        qreal dpr = 0;
        PalettePtr palette;
        qreal radius = 0;
        qreal blur = 0;
        bool strong = false;
        bool noBlur = false;
        QRgb border = 0;
        qint64 behind = 0;   // the blurred pictures behind (0 for none) and their mix
        qint64 behindSecond = 0;
        qreal behindMix = 0;
        QRectF behindRect;
        bool operator==(const BodyKey &) const = default;
    };
    // Draws the panel's picture: the blur behind clipped to the rounded
    // rectangle, the fill over it, then the border line.
    void drawBody(QImage &image, const std::optional<BackdropBlur::Behind> &behind, const QColor &base,
                  const QColor &border);
    // What the body shows now, and its key.
    struct Body
    {
        BodyKey key;
        std::optional<BackdropBlur::Behind> behind;
        QColor base;
        QColor border;
    };
    Body bodyNow() const;
    // The panel's picture of body, drawn again when what it shows changed.
    const QImage &bodyPicture(const Body &body);
    // Clips the children to the rounded rectangle: every pixel it touches.
    void updateMask();
    // The blurred picture behind scaled to the panel and clipped to its
    // rounded rectangle, kept for the few pictures in use (the two ends of a
    // theme blend and the one after).
    const QImage &scaled(const QImage &blurred, const QRectF &sourceRect, qreal dpr);

    QVBoxLayout *m_layout;
    QPointer<OuterShadow> m_shadow;
    qreal m_radius = 24;
    qreal m_blur = 26;
    bool m_strong = false;
    bool m_noBlur = false;
    std::optional<QColor> m_border;
    std::optional<ColorRef> m_glow;
    CachedPicture<BodyKey> m_body;
    struct Scaled
    {
        qint64 from = 0;
        QRectF sourceRect;
        QSize pixels;
        qreal radius = 0;
        QImage image;
        quint64 used = 0;
    };
    std::array<Scaled, 3> m_scaled;
    quint64 m_scaledClock = 0;
    // The fill without its colour: a white fading along the diagonal as the
    // panel's colour fades, over the rounded rectangle's coverage; the body
    // lays the colour at its opacities. Made again only for another size,
    // radius or fade.
    struct Tone
    {
        QSize size;
        qreal dpr = 0;
        qreal radius = 0;
        qreal fade = 0;
        QImage image;
    };
    Tone m_tone;
    BoxLayer m_line;
    RoundedCorners m_corners;
};
