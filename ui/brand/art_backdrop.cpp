/*
 * Draws a full-window background from a game's cover art, slowly zooming in and out, or from the
 * neon field when there is no picture, both shaded toward the palette's background. sync picks the
 * game and starts a load, the finished plate arrives in take, which starts a cross-fade, and the
 * frame timer then requests repaints. paintEvent composes a frame from frameNow while a picture is
 * involved and otherwise copies or mixes cached layers. Glass panels get numbered scenes with a
 * coarse zoom, so their blur is not remade on each frame. m_request makes answers to outdated
 * loads fall away.
 */
#include "ui/brand/art_backdrop.h"

#include "core/safe_call.h"
#include "ui/brand/art_picture_loader.h"
#include "ui/brand/cover_raster.h"
#include "ui/brand/neon_painter.h"
#include "ui/glass/glass_panel.h"
#include "ui/glass/inline_raster.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/pixel_mix.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The steps of the zoom the glass above follows over one swing.
constexpr int kGlassZoomSteps = 8;
// Steps of a cross-fade a frame is made for.
constexpr int kFadeSteps = 256;

void paintShade(QPainter &p, const QSizeF &size, const PalettePtr &palette, double d)
{
    // The opacities come from d alone: 0.5 gives 0.4, 0.5 and 0.72 down the height. shadeCoverage
    // relies on this to keep one mask for different palettes.
    const QRectF area(QPointF(0, 0), size);
    const QColor bg = palette->background;
    QLinearGradient shade(QPointF(0, 0), QPointF(0, size.height()));
    shade.setColorAt(0, PaletteColor::withOpacity(bg, d * 0.8));
    shade.setColorAt(0.5, PaletteColor::withOpacity(bg, d));
    shade.setColorAt(1, PaletteColor::withOpacity(bg, std::min(1.0, d + 0.22)));
    p.fillRect(area, shade);

    // The vignette's radius is 1.15 × the shorter side; clear out to 55 %.
    QRadialGradient vignette(area.center(), 1.15 * std::min(size.width(), size.height()));
    vignette.setColorAt(0, PaletteColor::withOpacity(bg, 0));
    vignette.setColorAt(0.55, PaletteColor::withOpacity(bg, 0));
    vignette.setColorAt(1, PaletteColor::withOpacity(bg, 0.5));
    p.fillRect(area, vignette);
}

// A plate drawn over `target` at a scale about the centre: at 1.04 the whole
// plate shows, at 1.09 the part of it 1.04 / 1.09 as wide.
void drawPlate(QPainter &p, const QRectF &target, const QImage &plate, qreal scale)
{
    // The clamp keeps the part at 1 or less, so the source never leaves the plate. At 1.09 a plate
    // 2000 wide shows its middle 1908, with about 46 cut off on each side.
    const qreal part = 1.04 / std::clamp(scale, 1.04, 1.09);
    const QSizeF shown(plate.width() * part, plate.height() * part);
    const QRectF source(QPointF((plate.width() - shown.width()) / 2, (plate.height() - shown.height()) / 2), shown);
    p.drawImage(target, plate, source);
}

} // namespace

ArtBackdrop::ArtBackdrop(double shade, QWidget *parent)
    : QWidget(parent), m_shade(std::clamp(shade, 0.0, 1.0)), m_loader(new ArtPictureLoader(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // now() counts from here unless another clock is set, so fades and zoom need it running.
    m_elapsed.start();
    // Only the interval is set; setLibrary starts the timer. While the widget is hidden its ticks
    // are ignored, so the game does not move on unseen.
    m_change.setInterval(kChangeMs);
    connect(&m_change, &QTimer::timeout, this, [this] {
        callSafely("ArtBackdrop", [this] {
            if (isVisible())
                advance();
        });
    });
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { callSafely("ArtBackdrop", [this] { onFrameTick(); }); });
}

ArtBackdrop::~ArtBackdrop() = default;

void ArtBackdrop::setShade(double shade)
{
    shade = std::clamp(shade, 0.0, 1.0);
    if (shade == m_shade)
        return;
    m_shade = shade;
    update();
}

void ArtBackdrop::paintLayer(QPainter &p, const QSizeF &size, const PalettePtr &palette, double d)
{
    // With no plate the scale has no effect; this paints the field and its shade.
    paintScene(p, size, palette, d, QImage(), 1.04);
}

void ArtBackdrop::paintScene(QPainter &p, const QSizeF &size, const PalettePtr &palette, double d,
                             const QImage &plate, qreal scale)
{
    if (!palette || size.isEmpty())
        return;
    if (plate.isNull()) {
        NeonPainter(palette).paint(p, size);
    } else {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        drawPlate(p, QRectF(QPointF(0, 0), size), plate, scale);
        p.restore();
    }
    paintShade(p, size, palette, d);
}

PalettePtr ArtBackdrop::paletteOf(const Look &look)
{
    if (look.palette->isDark == look.dark)
        return look.palette;
    auto variant = std::make_shared<LauncherPalette>(*look.palette);
    variant->isDark = look.dark;
    return variant;
}

PalettePtr ArtBackdrop::settled(const PalettePtr &palette)
{
    return LauncherPalette::settled(palette);
}

std::optional<ArtBackdrop::Blend> ArtBackdrop::blendOf(const PalettePtr &palette)
{
    if (const auto ends = LauncherPalette::blendEnds(palette))
        return Blend{ends->from, ends->to, ends->t};
    return std::nullopt;
}

const QImage &ArtBackdrop::layerFor(const Look &look, qreal dpr)
{
    for (Layer &layer : m_layers) {
        if (layer.look == look && layer.dpr == dpr && !layer.image.isNull()) {
            layer.used = ++m_clock;
            return layer.image;
        }
    }
    Layer &slot = *std::min_element(m_layers.begin(), m_layers.end(),
                                    [](const Layer &a, const Layer &b) { return a.used < b.used; });
    const QSize px(int(std::ceil(look.size.width() * dpr)), int(std::ceil(look.size.height() * dpr)));
    slot.look = look;
    slot.dpr = dpr;
    slot.used = ++m_clock;
    // The image is kept when the pixel size fits, whatever look it held before.
    if (slot.image.size() != px)
        slot.image = QImage(px, QImage::Format_ARGB32_Premultiplied);
    slot.image.setDevicePixelRatio(dpr);
    const PalettePtr palette = paletteOf(look);
    InlineRaster::run([&] {
        // The shade is translucent, so old pixels would show through it. The other two parts paint
        // over the whole image.
        if (look.part == Part::shade)
            slot.image.fill(Qt::transparent);
        QPainter lp(&slot.image);
        lp.setRenderHint(QPainter::Antialiasing);
        switch (look.part) {
        case Part::whole:
            paintLayer(lp, look.size, palette, look.shade);
            break;
        case Part::field:
            NeonPainter(palette).paint(lp, look.size);
            break;
        case Part::shade:
            paintShade(lp, look.size, palette, look.shade);
            break;
        }
    });
    ++m_renders;
    return slot.image;
}

QRegion ArtBackdrop::hidden() const
{
    // Glass panels above that blur this backdrop cover it with opaque pixels.
    QRegion covered;
    for (const GlassPanel *panel : findChildren<GlassPanel *>()) {
        if (!panel->isVisible())
            continue;
        const QRegion opaque = panel->opaqueOver(this);
        if (!opaque.isEmpty())
            covered += opaque.translated(panel->mapTo(this, QPoint(0, 0)));
    }
    return covered;
}

void ArtBackdrop::paintEvent(QPaintEvent *event)
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal dpr = devicePixelRatioF();
    // Only what glass leaves to be seen, copied rectangle by rectangle.
    const QRegion shown = event->region() - hidden();
    QPainter p(this);
    const auto copy = [&](const QImage &layer) {
        for (const QRect &r : shown)
            p.drawImage(r, layer, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    };
    // A picture takes precedence over the theme blend's two layers; frameNow deals with a blend
    // itself through the palette it is given.
    if (coverActive()) {
        // The frame points at this object's own plates and layers, so it is used up within this
        // paint and not kept.
        const CoverRaster::Frame frame = frameNow(pal, dpr);
        ++m_frames;
        QPoint shift;
        QRegion clip;
        if (QImage *target = PixelMix::target(p, dpr, shift, clip)) {
            // Composed straight into the painter's image, only where shown.
            QRegion device;
            for (const QRect &r : shown)
                device += QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect().translated(shift);
            // Limits the work to pixels that both the painter may touch and the frame covers.
            device &= clip & QRect(shift, frame.size);
            for (const QRect &d : device)
                CoverRaster::compose(*target, d, shift, frame);
            return;
        }
        // Another painter: a whole frame, copied.
        if (m_frame.size() != frame.size)
            m_frame = QImage(frame.size, QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(dpr);
        CoverRaster::compose(m_frame, m_frame.rect(), QPoint(0, 0), frame);
        copy(m_frame);
        return;
    }
    if (const std::optional<Blend> blend = blendOf(pal)) {
        const QImage first = layerFor({blend->from, pal->isDark, size(), m_shade}, dpr);
        const QImage &second = layerFor({blend->to, pal->isDark, size(), m_shade}, dpr);
        QPoint shift;
        QRegion clip;
        if (QImage *target = PixelMix::target(p, dpr, shift, clip)) {
            // Both layers are opaque: mixed straight into the painter's image
            // in one pass.
            QRegion device;
            for (const QRect &r : shown)
                device += QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect().translated(shift);
            device &= clip & first.rect().translated(shift);
            // The image's own bits: the painter writes into the same ones.
            auto *bits = const_cast<uchar *>(target->constBits());
            const qsizetype stride = target->bytesPerLine();
            for (const QRect &d : device) {
                // Back from the target image's pixels to the layers' pixels, which start at the
                // widget's corner.
                const QPoint at = d.topLeft() - shift;
                PixelMix::mix(bits + d.top() * stride + d.left() * 4, stride,
                              first.constScanLine(at.y()) + at.x() * 4, first.bytesPerLine(),
                              second.constScanLine(at.y()) + at.x() * 4, second.bytesPerLine(), d.size(), blend->t);
            }
            return;
        }
        // Both layers are opaque: the second at opacity t mixes them.
        copy(first);
        p.setOpacity(blend->t);
        copy(second);
        return;
    }
    copy(layerFor({settled(pal), pal->isDark, size(), m_shade}, dpr));
}

quint64 ArtBackdrop::versionOf(const Scene &scene) const
{
    // A scene found again keeps its number, so glass can go on using the blur it made for it.
    for (const Version &v : m_versions) {
        if (v.scene == scene)
            return v.version;
    }
    // Keep a few: the ends of a blend or a fade on both sides and the current look.
    if (m_versions.size() >= 6)
        m_versions.removeFirst();
    m_versions.append({scene, ++m_version});
    return m_version;
}

ArtBackdrop::Scene ArtBackdrop::sceneNow(quint64 cover) const
{
    const PalettePtr pal = PaletteScope::of(this);
    Scene scene{{settled(pal), pal->isDark, size(), m_shade}, cover, -1};
    // Without a cover the step stays -1, so the field's version does not change as time passes.
    if (cover)
        scene.zoomStep = glassZoomStep(now());
    return scene;
}

quint64 ArtBackdrop::backdropVersion() const
{
    // Cover 0 stands for the field, which is also what a fade out to the field ends on.
    return versionOf(sceneNow(coverActive() ? m_cover.id : 0));
}

std::optional<BackdropSource::Mix> ArtBackdrop::backdropMix() const
{
    const PalettePtr pal = PaletteScope::of(this);
    if (const std::optional<Blend> blend = blendOf(pal)) {
        Scene from = sceneNow(coverActive() ? m_cover.id : 0);
        // Both ends are copies of one scene and differ only in palette; cover and zoom step are
        // the same. A theme blend is answered before a fade.
        Scene to = from;
        from.look.palette = blend->from;
        to.look.palette = blend->to;
        return Mix{versionOf(from), versionOf(to), blend->t};
    }
    // The previous id may be 0, in which case glass mixes from the field to the new picture.
    if (m_fadeStart && fadeProgress() < 1)
        return Mix{versionOf(sceneNow(m_previous.id)), versionOf(sceneNow(m_cover.id)), fadeProgress()};
    return std::nullopt;
}

QImage ArtBackdrop::backdropPictureOf(quint64 version) const
{
    for (const Version &v : m_versions) {
        if (v.version != version)
            continue;
        QImage plate;
        if (v.scene.cover) {
            if (v.scene.cover == m_cover.id)
                plate = m_cover.plate;
            else if (v.scene.cover == m_previous.id)
                plate = m_previous.plate;
            // The cover of this version has been replaced since, or has no plate: a null picture
            // rather than the wrong one.
            if (plate.isNull())
                return QImage();
        }
        // Step 4 of 8 gives 1.065 and step 8 gives 1.09.
        const qreal scale = v.scene.zoomStep < 0 ? 1.04 : 1.04 + 0.05 * v.scene.zoomStep / kGlassZoomSteps;
        // Glass blurs it heavily: a quarter of the size carries everything that
        // survives the blur and is quick to make.
        const QSize full = v.scene.look.size;
        const QSize small = (QSizeF(full) / 4).toSize().expandedTo(QSize(1, 1));
        QImage picture(small, QImage::Format_ARGB32_Premultiplied);
        const PalettePtr palette = paletteOf(v.scene.look);
        InlineRaster::run([&] {
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            p.scale(qreal(small.width()) / std::max(1, full.width()), qreal(small.height()) / std::max(1, full.height()));
            paintScene(p, full, palette, v.scene.look.shade, plate, scale);
        });
        return picture;
    }
    return QImage();
}

QImage ArtBackdrop::backdropPicture() const
{
    return backdropPictureOf(backdropVersion());
}

// ---- pictures ----

void ArtBackdrop::setLibrary(GameArtLibrary *library)
{
    if (m_library == library)
        return;
    // The old library must be cut off first, or its changes would go on calling sync here.
    if (m_library)
        m_library->disconnect(this);
    m_library = library;
    if (library) {
        connect(library, &GameArtLibrary::changed, this, [this] { callSafely("ArtBackdrop", [this] { sync(); }); });
        m_change.start();
    } else {
        m_change.stop();
    }
    // Without a library sync finds no game, and a picture on screen fades to the field.
    sync();
}

void ArtBackdrop::setChangeInterval(int ms)
{
    m_change.setInterval(ms);
}

void ArtBackdrop::advance()
{
    if (!m_library || m_library->games().size() < 2)
        return;
    // The index only grows; sync takes it modulo the number of games, so 5 with three games means
    // the third.
    ++m_index;
    sync();
}

void ArtBackdrop::setAnimationClock(std::function<qint64()> clock)
{
    // Fade starts are stored as readings of this clock. Exchanging it during a fade would compare
    // two different clocks. An empty function brings the built-in timer back.
    m_animationClock = std::move(clock);
}

qint64 ArtBackdrop::now() const
{
    return m_animationClock ? m_animationClock() : m_elapsed.elapsed();
}

qreal ArtBackdrop::zoomAt(qint64 ms)
{
    const qint64 period = 2LL * kZoomMs;
    // The second modulo makes negative times count too, as % keeps the sign in C++.
    const qint64 at = ((ms % period) + period) % period;
    // Rises from 0 to 1 over one kZoomMs and falls back over the next: at 1.5 × kZoomMs it is 0.5.
    return at <= kZoomMs ? qreal(at) / kZoomMs : qreal(period - at) / kZoomMs;
}

QString ArtBackdrop::shownSlug() const
{
    // A game without a picture is still remembered by slug in m_cover, but the answer for it is
    // empty.
    return m_cover.id ? m_cover.slug : QString();
}

bool ArtBackdrop::showsPicture() const
{
    // During a fade out to the field the current cover has id 0 and the picture on screen is the
    // previous one.
    return m_cover.id != 0 || (m_fadeStart && m_previous.id != 0);
}

qreal ArtBackdrop::fadeProgress() const
{
    if (!m_fadeStart)
        return 1;
    // A clock that runs backward gives 0. The start stays set after reaching 1 until onFrameTick
    // clears it.
    return std::clamp(qreal(now() - *m_fadeStart) / kFadeMs, 0.0, 1.0);
}

bool ArtBackdrop::loading() const
{
    // Plate jobs count as well, so this is also true while plates are remade after a resize.
    return m_loading || m_plateJobs > 0 || m_loader->pending() > 0;
}

bool ArtBackdrop::coverActive() const
{
    return showsPicture();
}

QSize ArtBackdrop::deviceArea() const
{
    const qreal dpr = devicePixelRatioF();
    // Rounded up just as in layerFor, so frames, field layers and the shade mask have the same
    // pixel size.
    return QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
}

void ArtBackdrop::sync()
{
    QString slug;
    std::optional<GameArtImage> source;
    if (m_library && !m_library->games().empty()) {
        const auto &items = m_library->games();
        const GameArt &art = items[std::size_t(m_index) % items.size()];
        slug = art.slug;
        source = gameArtImage(*m_library, art);
    }
    // A cover that failed to load has a source but id 0, so it does not match here and the next
    // sync tries it again.
    if (slug == m_cover.slug && source == m_cover.source && (m_cover.id || !source)) {
        // Back to what shows: a load still running is for nothing.
        if (m_loading) {
            m_loading.reset();
            // Raising the number makes the running load's callbacks return without effect.
            ++m_request;
        }
        return;
    }
    // The wanted picture is already on its way; starting over would only delay it.
    if (source && m_loading && m_loading->first == slug && m_loading->second == *source)
        return;
    if (!source) {
        // Nothing to show for this game: the field, after a fade.
        m_loading.reset();
        ++m_request;
        Cover none;
        none.slug = slug;
        take(std::move(none));
        return;
    }
    m_loading.emplace(slug, *source);
    // Both callbacks compare their number with m_request, so only the latest request reaches take.
    const quint64 request = ++m_request;
    const QSize area = deviceArea();
    m_loader->load(*source, [this, request, slug, source, area](QImage picture) {
        if (request != m_request)
            return;
        if (picture.isNull()) {
            m_loading.reset();
            Cover none;
            none.slug = slug;
            // Keeping the source records that a picture was expected, which is how sync tells a
            // failure from a game without art.
            none.source = source;
            take(std::move(none));
            return;
        }
        ++m_plateJobs;
        m_loader->makePlate(picture, area, [this, request, slug, source, picture, area](QImage plate) {
            // Counted down before the check for outdated requests, or loading() would stay true
            // after a dropped one.
            --m_plateJobs;
            if (request != m_request)
                return;
            // Cleared only now, so that the same game is not requested again while its plate is
            // being made.
            m_loading.reset();
            Cover cover;
            cover.slug = slug;
            cover.source = source;
            cover.picture = picture;
            cover.plate = plate;
            cover.plateArea = area;
            // A fresh id for each finished cover, even for the same game, gives glass a new
            // version.
            cover.id = ++m_nextCoverId;
            take(std::move(cover));
        });
    });
}

void ArtBackdrop::take(Cover cover)
{
    // A fade already running is left to finish with the new image in place of the old one.
    if (cover.slug == m_cover.slug && m_cover.id && cover.id) {
        // The same game from another source: no fade.
        m_cover = std::move(cover);
    } else if (cover.id || m_cover.id) {
        // The picture on screen now (at its fade's state) goes under the new one.
        if (!m_fadeStart || fadeProgress() >= 0.5 || !m_previous.id)
            m_previous = std::move(m_cover);
        // Whatever shows more stays underneath. If C arrives when A to B is at 0.3, A stays and B
        // is dropped; at 0.7 B moves under C. The fade then starts from 0.
        m_cover = std::move(cover);
        m_fadeStart = now();
    } else {
        // Field to field needs no fade, but slug and source are stored so that sync knows this
        // game has been dealt with.
        m_cover = std::move(cover);
    }
    // The widget may have been resized while the plate was being made.
    if (m_cover.id && m_cover.plateArea != deviceArea())
        remakePlates();
    // No real step is -1, so the next tick outside a fade repaints everything, glass included,
    // unless a paint has set the step by then.
    m_paintedGlassStep = -1;
    scheduleFrames();
    update();
}

void ArtBackdrop::remakePlates()
{
    const QSize area = deviceArea();
    if (area.isEmpty())
        return;
    for (Cover *cover : {&m_cover, &m_previous}) {
        // The field has no plate, and a plate that already fits is left alone.
        if (!cover->id || cover->picture.isNull() || cover->plateArea == area)
            continue;
        const quint64 id = cover->id;
        ++m_plateJobs;
        m_loader->makePlate(cover->picture, area, [this, id, area](QImage plate) {
            --m_plateJobs;
            // Looked up by id again, since by now the cover may have moved to m_previous or gone.
            // A plate for a size that is no longer current is ignored.
            for (Cover *c : {&m_cover, &m_previous}) {
                if (c->id == id && area == deviceArea() && !plate.isNull()) {
                    c->plate = plate;
                    c->plateArea = area;
                    m_paintedGlassStep = -1;
                    update();
                }
            }
        });
    }
}

int ArtBackdrop::zoomSteps() const
{
    const QSize area = deviceArea();
    // The longer side sets the number: 1920 × 1080 gives 192 steps, and small widgets still get
    // 16.
    return std::max(16, int(std::lround(0.1 * std::max(area.width(), area.height()))));
}

qreal ArtBackdrop::quantizedScale(qint64 ms) const
{
    const int steps = zoomSteps();
    // Equal steps give exactly equal values, which is why onFrameTick can compare scales with !=.
    // Halfway through the swing the scale is 1.065.
    return 1.04 + 0.05 * std::round(zoomAt(ms) * steps) / steps;
}

int ArtBackdrop::glassZoomStep(qint64 ms) const
{
    // Gives 0 to 8, so one swing takes glass through nine pictures at most.
    return int(std::lround(zoomAt(ms) * kGlassZoomSteps));
}

void ArtBackdrop::scheduleFrames()
{
    if (!isVisible() || !coverActive()) {
        m_frameTimer.stop();
        return;
    }
    const bool fading = m_fadeStart && fadeProgress() < 1;
    // Outside a fade one tick per zoom step is enough, as the scale does not change in between.
    const int interval = fading ? 16 : std::max(16, kZoomMs / zoomSteps());
    // An unchanged timer is left running, because starting it again would put off the next tick on
    // every call.
    if (!m_frameTimer.isActive() || m_frameTimer.interval() != interval)
        m_frameTimer.start(interval);
}

void ArtBackdrop::onFrameTick()
{
    if (!isVisible() || !coverActive()) {
        m_frameTimer.stop();
        return;
    }
    const qint64 at = now();
    if (m_fadeStart) {
        if (fadeProgress() >= 1) {
            // The order matters: with the start cleared and the old cover dropped, scheduleFrames
            // below changes to the slow interval, or stops the timer if the fade ended on the
            // field.
            m_fadeStart.reset();
            drop(m_previous);
            m_paintedGlassStep = -1;
        }
        // Glass above mixes the two ends: everything repaints.
        update();
        scheduleFrames();
        return;
    }
    const int glassStep = glassZoomStep(at);
    // A new glass step means a new picture behind the panels, so they have to repaint as well. The
    // painted step and scale are set in frameNow, so a tick whose repaint has not happened yet
    // asks again.
    if (glassStep != m_paintedGlassStep) {
        update();
    } else if (quantizedScale(at) != m_paintedScale) {
        // Only what glass leaves to be seen changes.
        update(QRegion(rect()) - hidden());
    }
}

void ArtBackdrop::drop(Cover &cover)
{
    // Releases the picture and plate and sets the cover back to the field.
    cover = Cover{};
}

void ArtBackdrop::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Time went on while hidden, so a fade that ran out in the meantime is finished by the first
    // tick.
    scheduleFrames();
}

void ArtBackdrop::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frameTimer.stop();
}

void ArtBackdrop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The plate and the number of zoom steps both depend on the size, so plates are remade and the
    // timer interval is worked out again.
    remakePlates();
    scheduleFrames();
}

const QImage &ArtBackdrop::shadeCoverage(qreal dpr)
{
    // The palette is left out of the key on purpose, so a theme blend does not remake the mask.
    const CoverageKey key{size(), dpr, m_shade};
    if (!(key == m_coverageKey) || m_coverage.isNull()) {
        // The shade's opacities do not depend on the palette: any will do.
        const PalettePtr palette = PaletteScope::of(this);
        // Only the alpha is kept; frameNow supplies the colour. The result is a separate image, so
        // it outlasts the layer's slot.
        m_coverage = layerFor({settled(palette), palette->isDark, size(), m_shade, Part::shade}, dpr)
                         .convertToFormat(QImage::Format_Alpha8);
        m_coverageKey = key;
    }
    return m_coverage;
}

CoverRaster::Frame ArtBackdrop::frameNow(const PalettePtr &pal, qreal dpr)
{
    const qint64 at = now();
    const qreal scale = quantizedScale(at);
    // Recorded for onFrameTick, which compares them to decide how much to repaint.
    m_paintedScale = scale;
    m_paintedGlassStep = glassZoomStep(at);
    const bool fading = m_fadeStart && fadeProgress() < 1;
    // Rounded to 256ths: 0.3 becomes 77/256. Without a fade it is 1.
    const qreal t = fading ? std::round(fadeProgress() * kFadeSteps) / kFadeSteps : 1;

    CoverRaster::Frame f;
    f.size = deviceArea();
    f.scale = scale;
    // Comes before the field is fetched, because it may call layerFor itself and could take over
    // the slot the field pointer refers to.
    f.shade = &shadeCoverage(dpr);
    // During a theme blend the palette holds the blend's colours.
    f.shadeColor = pal->background.rgb() | 0xFF000000u;

    // The picture: the plate, mixed over the plate under it during a fade
    // between two pictures (the same zoom applies to both), or laid at an
    // opacity over the field during a fade from or to the field.
    const QImage *plate = m_cover.plate.isNull() ? nullptr : &m_cover.plate;
    // Set only during a fade, so the branches below can take it as a sign of one.
    const QImage *under = fading && !m_previous.plate.isNull() ? &m_previous.plate : nullptr;
    // Inside a theme blend the field is drawn in the step's own colours; otherwise the settled
    // palette lets its layer be found again.
    const PalettePtr fieldPalette = blendOf(pal) ? pal : settled(pal);
    const auto field = [&] { return &layerFor({fieldPalette, pal->isDark, size(), m_shade, Part::field}, dpr); };
    // After a resize one plate may be ready before the other. With different sizes they are not
    // mixed, and the next branch fades the new one over the field.
    if (plate && under && plate->size() == under->size()) {
        f.plate = plate;
        f.under = under;
        f.mix = t;
    } else if (plate && fading) {
        f.plate = plate;
        f.field = field();
        f.opacity = t;
    } else if (under) {
        // The new cover has no plate, so the old picture fades away over the field: at t = 0.25 it
        // still has opacity 0.75.
        f.plate = under;
        f.field = field();
        f.opacity = 1 - t;
    } else {
        f.plate = plate;
    }
    return f;
}
