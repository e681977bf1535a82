// The isometric painter: primitive shapes in both styles, a busy hall with
// players, guests and a bubble, dimmed devices, pixel style, labels off,
// every rotation and wall mode, hover and selection, both ghosts, an empty
// hall, weather over a city.
#include "tools/gallery/gallery.h"

#include "core/iso/device_prims.h"
#include "core/iso/item_prims.h"
#include "features/iso/paint/iso_draw.h"
#include "features/iso/paint/iso_paint_cache.h"
#include "features/iso/paint/iso_painter.h"
#include "tools/gallery/features/iso/iso_demo_scene.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using gallery::IsoDemo;

// The hall shots run from a Setup through hallShot() into an IsoShot widget, which builds its demo
// and scene once and then fills a new IsoPaintInput for every paint. The defaults go in first,
// then the fitted zoom and pan, and the shot's tweak comes last, so a tweak can replace any of
// them. Scene, cache and director stay in the widget because the input only points at them.
// ShapesShot takes a shorter path: it hands primitives straight to IsoDraw without a scene or an
// IsoPainter.
struct Setup
{
    int rot = 0;
    WallMode walls = WallMode::autoHeight;
    bool city = false;
    bool empty = false;
    // Called at every paint, after the defaults and fitScene(), with the scene read-only. Whatever
    // shapes the scene itself (rotation, walls, city, empty) has to be set in the fields above,
    // since the scene is already built by then. It may be left empty.
    std::function<void(IsoPaintInput &, const IsoDemo &, const IsoScene &)> tweak;
};

// Paints one frame of a demo scene with the theme's colours.
class IsoShot : public QWidget
{
public:
    IsoShot(Setup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
    {
        // The demo has to exist before the scene, which is made from it. Both are made here and
        // not in paintEvent, so repaints show the same hall and can reuse the cache.
        m_demo = IsoDemo::make(m_setup.empty);
        m_scene = m_demo.scene(m_setup.rot, m_setup.walls, m_setup.city);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto pal = PaletteScope::of(this);
        IsoPaintInput in;
        in.accent = pal->accent;
        in.background = pal->background;
        in.ink = pal->text;
        // Cache, scene and director are lent as raw pointers. They belong to this widget and so
        // outlive the painter below; the cache also keeps its content from one paint to the next,
        // while the input is made afresh.
        in.cache = &m_cache;
        in.scene = &m_scene;
        in.dpr = devicePixelRatioF();
        // A fixed time instead of a running clock makes each run paint the same moment, one with a
        // guest in mid-line. The guest count of 8 further down matches the guests 0..7 that
        // speakingTime() is declared for.
        in.time = m_demo.speakingTime();
        in.director = m_demo.director.get();
        in.guestCount = 8;
        in.players = m_demo.players;
        const auto looks = m_demo.looks;
        // The lambda holds its own copy of the table, so it doesn't depend on a local of this
        // function. An id without an entry gets the grey look instead of failing.
        in.visual = [looks](qint64 id) { return looks.value(id, DeviceVisual::grey()); };
        // Writes zoom and pan into the input, so it needs the final widget size and runs before
        // the tweak, which may still change the view.
        gallery::fitScene(m_scene, size(), in);
        if (m_setup.tweak)
            m_setup.tweak(in, m_demo, m_scene);
        QPainter p(this);
        IsoPainter(in).paint(p, size());
    }

private:
    Setup m_setup;
    IsoDemo m_demo;
    IsoScene m_scene;
    // Lives as long as the widget, because a cache made inside paintEvent would start empty at
    // every paint.
    IsoPaintCache m_cache;
};

gallery::Shot hallShot(const QString &name, Setup setup, QSize size = {1280, 800})
{
    // The setup is captured by value, as the lambda runs long after this function has returned.
    // Each host gets its own IsoShot, which it owns as the parent. The widget takes the host's
    // size at build time and has no layout to follow later changes.
    return {name, size, [setup](QWidget *host) {
                auto *w = new IsoShot(setup, host);
                w->setGeometry(0, 0, host->width(), host->height());
            }};
}

// Every shape and role in both styles.
class ShapesShot : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto pal = PaletteScope::of(this);
        QPainter p(this);
        p.fillRect(rect(), pal->background);
        Prim screen = prim(0, 0, 0, 1, 0.2, 0.8, 0xFF1F2937, PrimRole::screen);
        screen.fy = 1;
        Prim screenRight = prim(0, 0, 0, 0.2, 1, 0.8, 0xFF1F2937, PrimRole::screen);
        screenRight.fx = 1;
        screenRight.fy = 0;
        const std::vector<std::pair<QString, Prims>> shapes = {
            {QStringLiteral("box"), {prim(0, 0, 0, 1, 1, 1, 0xFF7C5CFF)}},
            {QStringLiteral("low box"), {prim(0, 0, 0, 1, 1, 0.4, 0xFF34D399)}},
            {QStringLiteral("glass"), {prim(0, 0, 0, 1, 0.2, 1, 0xFF93C5FD, PrimRole::glass)}},
            {QStringLiteral("led"), {prim(0, 0, 0, 1, 0.2, 0.2, 0xFFEC4899, PrimRole::led)}},
            {QStringLiteral("screen"), {screen}},
            {QStringLiteral("screen right"), {screenRight}},
            {QStringLiteral("cylinder"), {prim(0, 0, 0, 1, 1, 1.2, 0xFFF59E0B, PrimRole::normal, PrimShape::cyl)}},
            {QStringLiteral("sphere"), {prim(0, 0, 0, 1, 1, 1, 0xFF22D3EE, PrimRole::normal, PrimShape::sphere)}},
            {QStringLiteral("pc"), deviceModelPrims(DeviceModel::pc, 0, 0, 0)},
            {QStringLiteral("ps5"), deviceModelPrims(DeviceModel::ps5, 0, 0, 0)},
            {QStringLiteral("sim"), deviceModelPrims(DeviceModel::sim, 0, 0, 0)},
        };
        // The 11 shapes fit the shot's width of 1230: the last starts at 10 + 10 * 110 = 1110 and
        // its 100 pixel drawing ends at 1210. A twelfth would start at 1220 and be cut off, so
        // widen the shot when adding one. The second row starts at 170 and its labels end at 292,
        // inside the height of 320.
        const int cell = 110;
        for (int style = 0; style < 2; ++style) {
            IsoDrawContext ctx;
            ctx.pixelMode = style == 1;
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                // Saved and restored around each shape, otherwise the offsets would add up from
                // one cell to the next.
                p.save();
                p.translate(10 + static_cast<int>(i) * cell, 20 + style * 150);
                if (ctx.pixelMode) {
                    // Pixel style: drawn at a quarter and blown up without smoothing.
                    QImage low(cell / 3, cell / 3, QImage::Format_ARGB32_Premultiplied);
                    // A new QImage holds undefined pixels, so it's cleared before anything is
                    // drawn with transparency.
                    low.fill(Qt::transparent);
                    QPainter q(&low);
                    q.scale(1.0 / 3, 1.0 / 3);
                    ctx.pixelLine = 3 * 100.0 / cell;
                    IsoDraw::drawModel(q, QSizeF(cell - 10, cell - 10), shapes[i].second, ctx);
                    // Drawing into the image is finished before it's used as a source. The integer
                    // division 110 / 3 gives 36 pixels a side, shown at 108, so each small pixel
                    // becomes a 3 by 3 block.
                    q.end();
                    p.drawImage(QRect(0, 0, low.width() * 3, low.height() * 3), low);
                } else {
                    IsoDraw::drawModel(p, QSizeF(cell - 10, cell - 10), shapes[i].second, ctx, 0xFF3B82F6);
                }
                p.setPen(pal->textMuted);
                p.drawText(QRectF(0, cell - 6, cell - 10, 18), Qt::AlignCenter, shapes[i].first);
                p.restore();
            }
        }
    }
};

const QString kCityShot = QStringLiteral("iso-weather");

// Returned as an optional so that it can be assigned to the input's env directly. The third
// argument goes into rain whatever the sky is: sky(Sky::snow, 0.8, 0.7) gives daylight 0.8, rain
// 0.7 and the default cloud of 0.6.
std::optional<IsoEnv> sky(Sky s, double daylight, double rain = 0.6, double cloud = 0.6)
{
    IsoEnv e;
    e.sky = s;
    e.daylight = daylight;
    e.rain = rain;
    e.cloud = cloud;
    return e;
}

// A namespace-scope object, so the shots are registered during static initialisation; the scenes
// are built later, when a shot's build function runs. Designated initialisers must keep the field
// order of Setup, for example city before tweak.
gallery::Register shots({
    {QStringLiteral("iso-draw-shapes"), {1230, 320},
     [](QWidget *host) {
         auto *w = new ShapesShot(host);
         w->setGeometry(0, 0, host->width(), host->height());
     }},
    hallShot(QStringLiteral("iso-hall-busy"), {}),
    hallShot(QStringLiteral("iso-hall-dimmed"),
             {.tweak = [](IsoPaintInput &in, const IsoDemo &, const IsoScene &) {
                  in.dimKeys = {QStringLiteral("d:1"), QStringLiteral("d:3"), QStringLiteral("d:6")};
              }}),
    hallShot(QStringLiteral("iso-hall-pixel"), {.tweak = [](IsoPaintInput &in, const IsoDemo &, const IsoScene &) {
                                                    in.pixel = true;
                                                }}),
    hallShot(QStringLiteral("iso-hall-labels-off"),
             {.tweak = [](IsoPaintInput &in, const IsoDemo &, const IsoScene &) { in.showLabels = false; }}),
    hallShot(QStringLiteral("iso-hall-rot1"), {.rot = 1}),
    hallShot(QStringLiteral("iso-hall-rot2"), {.rot = 2}),
    hallShot(QStringLiteral("iso-hall-rot3"), {.rot = 3}),
    hallShot(QStringLiteral("iso-hall-walls-tall"), {.walls = WallMode::tall}),
    hallShot(QStringLiteral("iso-hall-walls-low"), {.walls = WallMode::low}),
    hallShot(QStringLiteral("iso-hall-edit-hover-select"),
             {.tweak = [](IsoPaintInput &in, const IsoDemo &, const IsoScene &) {
                  in.edit = true;
                  // The defaults have already put in a director and 8 guests, so both are taken
                  // out again here.
                  in.director = nullptr;
                  in.guestCount = 0;
                  in.hoverCell = QPoint(10, 6);
                  in.selectedKey = QStringLiteral("d:3");
              }}),
    hallShot(QStringLiteral("iso-hall-ghost-valid"),
             {.tweak = [](IsoPaintInput &in, const IsoDemo &, const IsoScene &s) {
                  in.edit = true;
                  in.director = nullptr;
                  IsoGhost g;
                  // The ghost's shapes are turned by the scene's own rotation to line up with it.
                  // The corners are set by hand from the same origin: 10,5 to 12,7 is 2 by 2
                  // cells, so move both together.
                  g.prims = rotatePrims(deviceModelPrims(DeviceModel::pc, 10, 5, 0), s.rot, isoGridW, isoGridH);
                  g.x0 = 10;
                  g.y0 = 5;
                  g.x1 = 12;
                  g.y1 = 7;
                  g.valid = true;
                  in.ghost = g;
              }}),
    hallShot(QStringLiteral("iso-hall-ghost-invalid"),
             {.tweak = [](IsoPaintInput &in, const IsoDemo &, const IsoScene &s) {
                  in.edit = true;
                  in.director = nullptr;
                  IsoGhost g;
                  g.prims = rotatePrims(deviceModelPrims(DeviceModel::ps5, 5, 3, 0), s.rot, isoGridW, isoGridH);
                  g.x0 = 5;
                  g.y0 = 3;
                  g.x1 = 8;
                  g.y1 = 5;
                  // Set by hand to get the invalid look; nothing here checks whether the place is
                  // taken.
                  g.valid = false;
                  in.ghost = g;
              }}),
    hallShot(QStringLiteral("iso-hall-empty"), {.empty = true}),
    hallShot(QStringLiteral("iso-weather-rain-night"),
             {.city = true, .tweak = [](IsoPaintInput &in, const IsoDemo &, const IsoScene &) {
                  in.env = sky(Sky::rain, 0.1, 0.8);
                  // Replaces the speaking time set before the tweak.
                  in.time = 30;
              }}),
    hallShot(QStringLiteral("iso-weather-snow"), {.city = true, .tweak = [](IsoPaintInput &in, const IsoDemo &, const IsoScene &) {
                                                      in.env = sky(Sky::snow, 0.8, 0.7);
                                                  }}),
    hallShot(QStringLiteral("iso-weather-clear-day"),
             {.city = true, .tweak = [](IsoPaintInput &in, const IsoDemo &, const IsoScene &) {
                  in.env = sky(Sky::clear, 1.0, 0, 0.1);
              }}),
    hallShot(QStringLiteral("iso-weather-fog"), {.city = true, .tweak = [](IsoPaintInput &in, const IsoDemo &, const IsoScene &) {
                                                     in.env = sky(Sky::fog, 0.6);
                                                 }}),
});

} // namespace
