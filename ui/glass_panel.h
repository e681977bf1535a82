#pragma once

#include "core/launcher_palette.h"
#include "ui/box_shadow.h"
#include "ui/cached_picture.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QWidget>

#include <optional>
#include <utility>

class OuterShadow;
class QVBoxLayout;

// The card surface of the interface: a translucent rounded panel with a thin
// border, a soft drop shadow (and an optional coloured halo) outside it, and
// a blur of what lies behind it unless noBlur is set. Content goes into
// contentLayout(), inside the padding.
class GlassPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GlassPanel(QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_layout; }
    // Puts a single child into the content layout.
    void setChild(QWidget *child);

    void setPadding(const QMargins &padding);
    void setRadius(qreal radius);
    void setBlur(qreal blur);
    void setStrong(bool strong);
    void setBorderColor(std::optional<QColor> color);
    void setGlowColor(std::optional<QColor> color);
    void setNoBlur(bool noBlur);

    qreal radius() const { return m_radius; }
    // The shadows outside the panel now: the drop shadow, then the glow.
    BoxShadows shadows() const;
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
        qint64 behind = 0;   // the blurred picture behind, or 0
        QRectF behindRect;
        bool operator==(const BodyKey &) const = default;
    };

    QVBoxLayout *m_layout;
    OuterShadow *m_shadow;
    qreal m_radius = 24;
    qreal m_blur = 26;
    bool m_strong = false;
    bool m_noBlur = false;
    std::optional<QColor> m_border;
    std::optional<QColor> m_glow;
    using BodyPicture = CachedPicture<BodyKey>;
    BodyPicture m_body;
    // The body's key now and how it is drawn (holding its inputs by value).
    std::pair<BodyKey, BodyPicture::Paint> body() const;
};
