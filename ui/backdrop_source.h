#pragma once

#include <QImage>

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
};
