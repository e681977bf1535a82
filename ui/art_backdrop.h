#pragma once

#include "core/launcher_palette.h"
#include "ui/backdrop_source.h"

#include <QImage>
#include <QWidget>

// The full-window background of the gate, sign-in and shell screens: the neon
// field, shaded from top to bottom toward the palette's background by the shade
// strength d (0..1) and vignetted at the rim. The whole picture is one layer,
// made again only when the palette object, the size or the shade changes.
//
// Game cover art from the cloud art library belongs between the field and the
// shade; that library does not exist yet, so the field shows alone.
//
// Glass panels above it blur its picture; that picture has a new version
// whenever the palette object, the size or the shade changes.
class ArtBackdrop : public QWidget, public BackdropSource
{
    Q_OBJECT

public:
    explicit ArtBackdrop(double shade, QWidget *parent = nullptr);

    double shade() const { return m_shade; }
    void setShade(double shade);

    // Paints the whole backdrop over (0, 0, size) without caching.
    static void paintLayer(QPainter &p, const QSizeF &size, const PalettePtr &palette, double shade);

    int renderCount() const { return m_renders; }

    QImage backdropPicture() const override;
    quint64 backdropVersion() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_shade;
    QImage m_layer;
    PalettePtr m_layered;
    double m_layeredShade = -1;
    int m_renders = 0;

    // What the picture for glass panels was last made from.
    struct Key
    {
        PalettePtr palette;
        QSize size;
        double shade = -1;
        bool operator==(const Key &) const = default;
    };
    Key currentKey() const;
    mutable Key m_versionKey;
    mutable quint64 m_version = 0;
};
