#pragma once

#include "core/game_art_library.h"
#include "core/launcher_palette.h"
#include "ui/brand/cover_raster.h"
#include "ui/glass/backdrop_source.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class ArtPictureLoader;

// The full-window background of the gate, sign-in and shell screens: the neon
// field, the game pictures of the art library over it (one every 14 s, slowly
// zooming between 104 % and 109 % over 18 s each way, a new one cross-fading
// over the old in 1400 ms), shaded from top to bottom toward the palette's
// background by the shade strength d (0..1) and vignetted at the rim.
//
// Without a picture the whole backdrop is one layer, made again only when the
// palette object, the size or the shade changes. With one, each paint
// composes the picture's plate (cut and scaled once per picture and size) at
// the zoom under the shade, in bands on the thread pool, straight into the
// painter's image where glass leaves it to be seen; it repaints as often as
// the zoom moves half a pixel at the wider edge (every frame during a fade).
//
// Every colour of the layer mixes linearly with the palette's colours at
// opacities fixed by the palette's brightness. So a step of a theme blend is
// the layers of the blend's two palettes (at the step's brightness) mixed by
// the step's fraction: four layers serve a whole blend.
//
// Glass panels above it blur its picture; that picture has a new version
// whenever the palette object, the size, the shade, the game picture or an
// eighth of the zoom's swing changes, and during a theme blend or a picture's
// fade it is told as a mix of the two ends' pictures.
class ArtBackdrop : public QWidget, public BackdropSource
{
    Q_OBJECT

public:
    static constexpr int kChangeMs = 14000;
    static constexpr int kZoomMs = 18000;
    static constexpr int kFadeMs = 1400;

    explicit ArtBackdrop(double shade, QWidget *parent = nullptr);
    ~ArtBackdrop() override;

    double shade() const { return m_shade; }
    void setShade(double shade);

    // The library whose games' pictures are shown; none shows the field alone.
    void setLibrary(GameArtLibrary *library);
    GameArtLibrary *library() const { return m_library; }
    // The entry shown is index mod the number of games; it grows only by the
    // change timer (every 14 s while shown, with two games or more).
    int index() const { return m_index; }
    void setChangeInterval(int ms);
    // Moves to the next game now, as the change timer does.
    void advance();

    // The clock of the zoom and the fades in milliseconds; by default a
    // steady clock started with the backdrop.
    void setAnimationClock(std::function<qint64()> clock);
    // The zoom value at a time: 0 up to 1 over 18 s, back to 0 over 18 s.
    static qreal zoomAt(qint64 ms);
    // The picture's scale about the centre: 1.04 + 0.05 × zoom.
    static qreal scaleAt(qint64 ms) { return 1.04 + 0.05 * zoomAt(ms); }

    // The game whose picture is shown (the new one during a fade); empty
    // while only the field shows.
    QString shownSlug() const;
    bool showsPicture() const;
    // How far the running cross-fade is (1 when none runs).
    qreal fadeProgress() const;
    // Pictures being loaded or prepared now.
    bool loading() const;

    // Paints the whole backdrop over (0, 0, size) without caching.
    static void paintLayer(QPainter &p, const QSizeF &size, const PalettePtr &palette, double shade);
    // The same with a picture's plate at a scale (none: the field alone).
    static void paintScene(QPainter &p, const QSizeF &size, const PalettePtr &palette, double shade,
                           const QImage &plate, qreal scale);

    // Number of layers made so far.
    int renderCount() const { return m_renders; }
    // Number of paints with a picture so far.
    int frameCount() const { return m_frames; }
    // Whether frames follow the zoom and fades now (only while shown).
    bool animating() const { return m_frameTimer.isActive(); }

    QImage backdropPicture() const override;
    quint64 backdropVersion() const override;
    std::optional<Mix> backdropMix() const override;
    QImage backdropPictureOf(quint64 version) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What a layer holds.
    enum class Part { whole, field, shade };
    // A look of the backdrop: a palette's colours at the opacities of a
    // brightness, a size and a shade.
    struct Look
    {
        PalettePtr palette;
        bool dark = true;
        QSize size;
        double shade = -1;
        Part part = Part::whole;
        bool operator==(const Look &) const = default;
    };
    // A game's picture: decoded, and cut to a plate for the current size.
    struct Cover
    {
        QString slug;
        std::optional<GameArtImage> source;
        QImage picture;
        QImage plate;
        QSize plateArea;
        quint64 id = 0; // 0: no picture (the field shows)
    };
    // What the glass above sees: a look, the picture and a coarse zoom step.
    struct Scene
    {
        Look look;
        quint64 cover = 0;
        int zoomStep = -1;
        bool operator==(const Scene &) const = default;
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
    quint64 versionOf(const Scene &scene) const;
    Scene sceneNow(quint64 cover) const;

    // ---- pictures ----
    bool coverActive() const;
    QSize deviceArea() const;
    qint64 now() const;
    // Follows the library and the index: loads the entry's picture.
    void sync();
    void take(Cover cover);
    void remakePlates();
    void drop(Cover &cover);
    // Steps of the zoom: half a device pixel at the wider edge.
    int zoomSteps() const;
    qreal quantizedScale(qint64 ms) const;
    int glassZoomStep(qint64 ms) const;
    void scheduleFrames();
    void onFrameTick();
    // What a frame with the picture shows now for the palette.
    CoverRaster::Frame frameNow(const PalettePtr &palette, qreal dpr);
    // The shade's coverage per device pixel.
    const QImage &shadeCoverage(qreal dpr);

    double m_shade;
    std::array<Layer, 6> m_layers;
    quint64 m_clock = 0;
    int m_renders = 0;

    QPointer<GameArtLibrary> m_library;
    ArtPictureLoader *m_loader = nullptr;
    int m_index = 0;
    QTimer m_change;
    QTimer m_frameTimer;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_animationClock;
    Cover m_cover;
    Cover m_previous;
    std::optional<qint64> m_fadeStart;
    quint64 m_nextCoverId = 0;
    quint64 m_request = 0;
    // The game and source being loaded now.
    std::optional<std::pair<QString, GameArtImage>> m_loading;
    int m_plateJobs = 0;
    // The last painted zoom and glass steps, to repaint when they move.
    qreal m_paintedScale = 0;
    int m_paintedGlassStep = -1;

    struct CoverageKey
    {
        QSize size;
        qreal dpr = 0;
        double shade = -1;
        bool operator==(const CoverageKey &) const = default;
    };
    CoverageKey m_coverageKey;
    QImage m_coverage;
    // A whole frame, for painters that are not raster images.
    QImage m_frame;
    int m_frames = 0;

    // Versions of the pictures for glass, newest last.
    struct Version
    {
        Scene scene;
        quint64 version = 0;
    };
    mutable QList<Version> m_versions;
    mutable quint64 m_version = 0;
};
