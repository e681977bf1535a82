#pragma once

#include "core/iso/depth_sort.h"
#include "core/iso/iso_scene.h"
#include "core/iso/prim.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <vector>

// A flat-faced drawing of primitives: every box face in one colour (top
// lighter, the +x face darker), no anti-aliasing.
class Sketch
{
public:
    static constexpr int width = 1280;
    static constexpr int height = 800;

    explicit Sketch(bool dark);

    QImage &image() { return m_image; }
    QPainter &painter() { return m_painter; }
    bool dark() const { return m_dark; }
    quint32 ink() const { return m_dark ? 0xFFE2E8F0 : 0xFF1F2937; }

    // Projects with the view's origin and scale.
    void setView(const QPointF &origin, double scale);
    // A view that fits the given prims (and floor rectangle) into the target.
    void fit(const QRectF &target, const std::vector<QPointF> &points, double maxScale = 1.5);
    QPointF at(double x, double y, double z) const;

    void drawPrim(const Prim &p, double alpha = 1);
    void drawPrims(const Prims &prims, double alpha = 1);
    // A flat quad on the floor (or at height z).
    void floorQuad(double x0, double y0, double x1, double y1, quint32 color, double z = 0);
    void floorLine(const std::vector<QPointF> &cells, quint32 color, double width);

    // Every projected corner of the prims, for fitting.
    static void collect(const Prims &prims, std::vector<QPointF> &out);
    static void collectRect(double x0, double y0, double x1, double y1, std::vector<QPointF> &out);

private:
    bool m_dark;
    QImage m_image;
    QPainter m_painter;
    QPointF m_origin;
    double m_scale = 1;
};

// One thing to draw in depth order with the scene: its floor box and prims.
struct SketchSolid
{
    IsoBox box;
    Prims prims;
    double alpha = 1;
};

// The scene with flat faces: city ground, zones, then every entry and the
// extra solids (guests, traffic) in one depth order.
void drawScene(Sketch &sketch, const IsoScene &scene, const std::vector<SketchSolid> &extra = {},
               bool hallFloor = true);
