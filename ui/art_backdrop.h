#pragma once

#include "core/launcher_palette.h"
#include "ui/backdrop_source.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <array>

// The full-window background of the gate, sign-in and shell screens: the neon
// field, shaded from top to bottom toward the palette's background by the shade
// strength d (0..1) and vignetted at the rim. The whole picture is one layer,
// made again only when the palette object, the size or the shade changes.
//
// Game cover art from the cloud art library belongs between the field and the
// shade; that library does not exist yet, so the field shows alone.
//
// Every colour of the layer mixes linearly with the palette's colours at
// opacities fixed by the palette's brightness. So a step of a theme blend is
// the layers of the blend's two palettes (at the step's brightness) mixed by
// the step's fraction: four layers serve a whole blend.
//
// Glass panels above it blur its picture; that picture has a new version
// whenever the palette object, the size or the shade changes, and during a
// blend it is told as a mix of the two palettes' pictures.
class ArtBackdrop : public QWidget, public BackdropSource
{
    Q_OBJECT

public:
    explicit ArtBackdrop(double shade, QWidget *parent = nullptr);

    double shade() const { return m_shade; }
    void setShade(double shade);

    // Paints the whole backdrop over (0, 0, size) without caching.
    static void paintLayer(QPainter &p, const QSizeF &size, const PalettePtr &palette, double shade);

    // Number of layers made so far.
    int renderCount() const { return m_renders; }

    QImage backdropPicture() const override;
    quint64 backdropVersion() const override;
    std::optional<Mix> backdropMix() const override;
    QImage backdropPictureOf(quint64 version) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A look of the backdrop: a palette's colours at the opacities of a
    // brightness, a size and a shade.
    struct Look
    {
        PalettePtr palette;
        bool dark = true;
        QSize size;
        double shade = -1;
        bool operator==(const Look &) const = default;
    };
    // The palette drawn for a look (its colours, the look's brightness).
    static PalettePtr paletteOf(const Look &look);
    // The blend a palette is a step of, with both ends still alive.
    struct Blend
    {
        PalettePtr from;
        PalettePtr to;
        double t = 0;
    };
    // Nothing unless the palette is a step strictly inside a blend.
    static std::optional<Blend> blendOf(const PalettePtr &palette);
    // The palette itself, or for the end of a blend the palette it ended on
    // (the same colours), so that its layer is found again.
    static PalettePtr settled(const PalettePtr &palette);

    struct Layer
    {
        Look look;
        qreal dpr = 0;
        QImage image;
        quint64 used = 0;
    };
    const QImage &layerFor(const Look &look, qreal dpr);
    // What glass panels above hide of the backdrop under opaque pixels.
    QRegion hidden() const;
    quint64 versionOf(const Look &look) const;

    double m_shade;
    std::array<Layer, 4> m_layers;
    quint64 m_clock = 0;
    int m_renders = 0;

    // Versions of the pictures for glass, newest last.
    struct Version
    {
        Look look;
        quint64 version = 0;
    };
    mutable QList<Version> m_versions;
    mutable quint64 m_version = 0;
};
