#pragma once

#include <QImage>

#include <optional>

// A widget whose picture glass panels above it blur (a backdrop, or a dialog's
// dimmed snapshot of the window). A GlassPanel finds the nearest source among
// its ancestors and the siblings stacked below them, and paints the blurred
// part of the picture that lies behind it.
//
// Implement it on a QWidget. The picture covers the widget's whole rectangle
// (any resolution: it is scaled) and must stay the same while the version
// stays the same; bump the version when the look changes (not on every frame
// of a slow animation: the blur is made once per version).
class BackdropSource
{
public:
    virtual ~BackdropSource() = default;
    virtual QImage backdropPicture() const = 0;
    virtual quint64 backdropVersion() const = 0;

    // A source whose picture is, for now, a mix of two pictures of its own
    // ((1 - t) x the picture of version first + t x that of version second, as
    // during a theme blend when its colours mix linearly) answers the mix;
    // glass then blurs each of the two once and mixes the blurs, instead of
    // blurring a new picture on every step. backdropPictureOf gives the two.
    struct Mix
    {
        quint64 first = 0;
        quint64 second = 0;
        qreal t = 0;
    };
    virtual std::optional<Mix> backdropMix() const { return std::nullopt; }
    virtual QImage backdropPictureOf(quint64 version) const
    {
        Q_UNUSED(version);
        return QImage();
    }
};
