/*
 * Turns QPainter calls into a list of operations that can be drawn again later. The engine follows
 * the painter's state and, when a shape arrives, stores that state and its clip in the current
 * list's tables if they changed, then adds an op that refers to them by index. Opening a layer
 * sends the following shapes to a nested list, and closing it joins that list's bounds to the
 * parent. Because indices belong to one list, each switch of list makes the engine store its state
 * and clip again. Layers must be closed before take(), which hands over the root list.
 */
#include "features/iso/paint/iso_recorder.h"

#include <QPaintEngine>

// Qt makes and keeps a path's vector form on first use (exported by QtGui).
class QVectorPath;
Q_GUI_EXPORT const QVectorPath &qtVectorPathForPath(const QPainterPath &path);

// Keeps the painter's state and each shape drawn into the recorder's list.
class IsoRecorderEngine : public QPaintEngine
{
public:
    explicit IsoRecorderEngine(IsoRecorder *device) : QPaintEngine(AllFeatures), m_device(device) {}

    bool begin(QPaintDevice *) override
    {
        m_state = IsoDisplayList::State();
        m_clipPath = QPainterPath();
        m_clipOn = false;
        m_index = -1;
        setActive(true);
        return true;
    }
    bool end() override
    {
        setActive(false);
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    // Copies just the fields flagged as changed, so m_state keeps the earlier values of the rest.
    // The transform has to be taken over before the clip below, which is mapped with it.
    void updateState(const QPaintEngineState &st) override
    {
        const DirtyFlags f = st.state();
        if (f & DirtyPen)
            m_state.pen = st.pen();
        if (f & DirtyBrush)
            m_state.brush = st.brush();
        if (f & DirtyTransform)
            m_state.transform = st.transform();
        if (f & DirtyHints) {
            m_state.antialias = st.renderHints().testFlag(QPainter::Antialiasing);
            m_state.smoothPixmaps = st.renderHints().testFlag(QPainter::SmoothPixmapTransform);
        }
        if (f & DirtyOpacity)
            m_state.opacity = st.opacity();
        if (f & (DirtyClipPath | DirtyClipRegion)) {
            QPainterPath path;
            if (f & DirtyClipPath)
                path = st.clipPath();
            else
                path.addRegion(st.clipRegion());
            // Stores the clip in device units, so a later change of transform doesn't move it.
            path = m_state.transform.map(path);
            switch (st.clipOperation()) {
            case Qt::NoClip:
                m_clipOn = false;
                m_clipPath = QPainterPath();
                break;
            case Qt::ReplaceClip:
                m_clipOn = true;
                m_clipPath = path;
                break;
            case Qt::IntersectClip:
                // With no clip in force there is nothing to intersect with, and the new path alone
                // becomes the clip.
                m_clipPath = m_clipOn ? m_clipPath.intersected(path) : path;
                m_clipOn = true;
                break;
            }
            m_clipDirty = true;
        }
        if (f & DirtyClipEnabled) {
            // Switching clipping off leaves m_clipPath as it was, so switching it on again brings
            // the same clip back.
            m_clipOn = st.isClipEnabled() && !m_clipPath.isEmpty();
            m_clipDirty = true;
        }
        // The next shape stores a new state; shapes drawn with no change between them share one.
        m_index = -1;
    }

    void drawPath(const QPainterPath &path) override
    {
        IsoDisplayList::Op op;
        op.kind = IsoDisplayList::Kind::path;
        op.path = path;
        primeVectorForm(op.path);
        // The control point rectangle always encloses the curve and is cheaper than its exact
        // bounds, though it can be larger.
        add(std::move(op), path.controlPointRect());
    }
    void drawPolygon(const QPointF *points, int n, PolygonDrawMode mode) override
    {
        IsoDisplayList::Op op;
        op.polygon = QPolygonF(QList<QPointF>(points, points + n));
        // Only WindingMode fills by winding; the other modes get the odd-even rule, which fills a
        // convex polygon just the same.
        op.kind = mode == PolylineMode ? IsoDisplayList::Kind::polyline : IsoDisplayList::Kind::polygon;
        op.fillRule = mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill;
        const QRectF b = op.polygon.boundingRect();
        add(std::move(op), b);
    }
    void drawRects(const QRectF *rects, int n) override
    {
        // One op for each rectangle, so each has its own tight bounds.
        for (int i = 0; i < n; ++i) {
            IsoDisplayList::Op op;
            op.kind = IsoDisplayList::Kind::rects;
            op.rect = rects[i];
            add(std::move(op), rects[i]);
        }
    }
    void drawEllipse(const QRectF &r) override
    {
        IsoDisplayList::Op op;
        op.kind = IsoDisplayList::Kind::ellipse;
        op.rect = r;
        add(std::move(op), r);
    }
    void drawLines(const QLineF *lines, int n) override
    {
        for (int i = 0; i < n; ++i) {
            IsoDisplayList::Op op;
            op.kind = IsoDisplayList::Kind::polyline;
            op.polygon = QPolygonF({lines[i].p1(), lines[i].p2()});
            const QRectF b = op.polygon.boundingRect();
            add(std::move(op), b);
        }
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        // Qt ties a QPixmap to the GUI thread, while a QImage can be drawn on the pool threads
        // that replay the list.
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        IsoDisplayList::Op op;
        op.kind = IsoDisplayList::Kind::image;
        op.rect = r;
        op.image = image;
        op.source = sr;
        add(std::move(op), r);
    }

    // Forgets the state index of the list being written (a layer opened or
    // closed).
    void switchedList()
    {
        m_index = -1;
        // The clip index points into the old list's m_clips, so the clip has to be pushed again
        // into the new one.
        m_clipDirty = true;
    }

private:
    // Finishes an op and appends it to the current list. The clip is settled first, since the
    // state holds its index, then the state, since the op holds the state's index. local is the
    // shape's extent in painter units, without the pen.
    void add(IsoDisplayList::Op &&op, const QRectF &local)
    {
        IsoDisplayList &list = m_device->current();
        // Clips are stored only once a shape needs them, so a clip set and replaced with nothing
        // drawn between leaves no entry.
        if (m_clipDirty) {
            if (m_clipOn) {
                list.m_clips.push_back(m_clipPath);
                primeVectorForm(list.m_clips.back());
                m_clipIndex = static_cast<int>(list.m_clips.size()) - 1;
            } else {
                m_clipIndex = -1;
            }
            m_clipDirty = false;
            m_index = -1;
        }
        if (m_index < 0) {
            m_state.clip = m_clipIndex;
            list.m_states.push_back(m_state);
            m_index = static_cast<int>(list.m_states.size()) - 1;
        }
        op.state = m_index;
        // One unit for soft edges plus the whole pen width, added before the mapping so that it
        // scales with the shape. With a pen of 3, a box from 0 to 10 grows to -4..14.
        qreal margin = 1;
        if (m_state.pen.style() != Qt::NoPen)
            margin += m_state.pen.widthF();
        QRectF b = m_state.transform.mapRect(local.adjusted(-margin, -margin, margin, margin));
        // Both rectangles are in device units here. The clip's control point rectangle may exceed
        // the clip, so the bounds can be too large but don't lose visible parts.
        if (m_clipOn)
            b = b.intersected(m_clipPath.controlPointRect());
        op.bounds = b;
        // Null bounds mean nothing has been added yet, so the first op's bounds are taken as they
        // are.
        list.m_bounds = list.m_bounds.isNull() ? b : list.m_bounds.united(b);
        list.m_ops.push_back(std::move(op));
    }

    // A path keeps the vector form a painter makes of it on first use, made
    // without a lock; a list is drawn by several pool threads at once, so
    // the form is made here, while recording.
    static void primeVectorForm(const QPainterPath &path)
    {
        if (!path.isEmpty())
            qtVectorPathForPath(path);
    }

    IsoRecorder *m_device;
    IsoDisplayList::State m_state;
    QPainterPath m_clipPath;
    bool m_clipOn = false;
    bool m_clipDirty = true;
    int m_clipIndex = -1;
    int m_index = -1;
};

// The engine keeps a bare pointer to this recorder, which stays valid because the recorder owns
// the engine and can't be copied.
IsoRecorder::IsoRecorder() : m_engine(std::make_unique<IsoRecorderEngine>(this))
{
}

// Defined here because destroying the unique_ptr needs the full IsoRecorderEngine type, which the
// header only declares.
IsoRecorder::~IsoRecorder() = default;

QPaintEngine *IsoRecorder::paintEngine() const
{
    return m_engine.get();
}

// The recording has no real size, so it reports a huge one, 1048576 each way, to give drawing
// room. The fixed 96 dpi keeps fonts sized in points the same on every screen.
int IsoRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
    case PdmWidthMM:
    case PdmHeightMM:
        return 1 << 20;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

IsoDisplayList &IsoRecorder::current()
{
    return m_layers.empty() ? m_root : *m_layers.back();
}

// Close open layers first: their bounds reach the parent only in endLayer(). The engine is told as
// well, since its indices refer to the list just handed out.
IsoDisplayList IsoRecorder::take()
{
    IsoDisplayList out = std::move(m_root);
    m_root = IsoDisplayList();
    m_layers.clear();
    m_engine->switchedList();
    return out;
}

// The parent's op and m_layers share one list, so shapes drawn from now on appear inside the op
// already in place. The op's bounds stay unset until endLayer(), when the layer's extent is known.
void IsoRecorder::beginLayer(qreal opacity)
{
    IsoDisplayList &parent = current();
    IsoDisplayList::Op op;
    op.kind = IsoDisplayList::Kind::layer;
    op.layerOpacity = opacity;
    op.layer = std::make_shared<IsoDisplayList>();
    parent.m_ops.push_back(op);
    m_layers.push_back(op.layer);
    m_engine->switchedList();
}

// A call with no open layer does nothing. The layer is popped before current() is asked, so that
// it returns the parent.
void IsoRecorder::endLayer()
{
    if (m_layers.empty())
        return;
    const std::shared_ptr<IsoDisplayList> layer = m_layers.back();
    m_layers.pop_back();
    IsoDisplayList &parent = current();
    // The layer op is the parent's last layer op that holds this list.
    for (auto it = parent.m_ops.rbegin(); it != parent.m_ops.rend(); ++it) {
        if (it->layer == layer) {
            it->bounds = layer->m_bounds;
            // An empty layer leaves the parent's bounds alone.
            if (!layer->m_bounds.isNull())
                parent.m_bounds = parent.m_bounds.isNull() ? layer->m_bounds : parent.m_bounds.united(layer->m_bounds);
            break;
        }
    }
    m_engine->switchedList();
}
