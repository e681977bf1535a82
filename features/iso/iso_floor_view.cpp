// The floor view's life: start-up when first shown, following the hall, the
// scene and its signature, the animation tick, the coordinates between the
// view and the hall grid, and the panels over the canvas.
#include "features/iso/iso_floor_view.h"

#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/iso/iso_canvas.h"
#include "features/iso/iso_catalogue.h"
#include "features/iso/iso_edit_switch.h"
#include "features/iso/iso_edit_toolbar.h"
#include "features/iso/iso_inspector.h"
#include "features/iso/iso_panel.h"
#include "features/iso/iso_view_toolbar.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kEdge = 12;

// Keys are a prefix and a number, such as "i:12" for an item and "d:5" for a device. ok tells only
// that the prefix matched: "i:x" still gives ok with "x", so callers check the number conversion
// too.
QString keyNumberAfter(const std::optional<QString> &key, QStringView prefix, bool &ok)
{
    ok = false;
    if (!key || !key->startsWith(prefix))
        return {};
    ok = true;
    return key->mid(prefix.size());
}

} // namespace

QString IsoFloorViewState::Spec::label() const
{
    // The kind goes before the model; a spec with neither has a null label.
    if (kind)
        return ::label(*kind);
    if (model)
        return ::label(*model);
    return {};
}

IsoFloorView::IsoFloorView(FloorController &controller, AgentManager *agents, std::function<bool(const Device &)> dim,
                           std::function<void(const QString &)> onNavigate, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_agents(agents), m_dim(std::move(dim)),
      m_onNavigate(std::move(onNavigate)), m_paintCache(std::make_unique<IsoPaintCache>())
{
    setObjectName(QStringLiteral("isoFloorView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new GlassPanel(this);
    m_frame->setRadius(26);
    m_frame->setNoBlur(true);
    m_frame->setPadding(QMargins(0, 0, 0, 0));
    column->addWidget(m_frame);
    m_canvas = new IsoCanvas(*this, m_frame);
    m_frame->contentLayout()->addWidget(m_canvas);
    // Nothing shows before the first scene.
    m_frame->hide();

    // The panels are children of the canvas but in no layout: placePanels() gives them their
    // geometry, and one created later lies above the earlier ones.
    m_viewToolbar = new IsoViewToolbar(*this, m_canvas);
    m_editSwitch = new IsoEditSwitch(*this, m_canvas);

    m_hint = new IsoPanel(m_canvas);
    m_hint->setObjectName(QStringLiteral("isoHint"));
    auto *hintRow = new QHBoxLayout(m_hint);
    hintRow->setContentsMargins(14, 8, 14, 8);
    hintRow->setSpacing(8);
    hintRow->addWidget(new IconView(QStringLiteral("mouse"), 18, &LauncherPalette::accent, m_hint));
    hintRow->addWidget(new TextView(QStringLiteral("روی دستگاه کلیک کن · نقشه را بکش تا جابهجا شود · چرخ ماوس = زوم"),
                                    TextRole::bodySmall(), &LauncherPalette::text, m_hint));

    m_catalogue = new IsoCatalogue(*this, m_canvas);
    m_inspector = new IsoInspector(*this, m_canvas);
    m_editToolbar = new IsoEditToolbar(*this, m_canvas);

    // A coarse timer may be off by 5 % of its interval, enough to fire before the frame budget has
    // passed and lose a frame in tick().
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        callSafely("IsoFloorView tick", [this] { tick(double(m_elapsed.elapsed()) / 1000.0); });
    });
    // The tags' clocks follow the controller's second.
    connect(&m_controller, &FloorController::nowChanged, this, [this] {
        if (m_started && isVisible())
            m_canvas->updateHall();
    });
    updateTicker();
}

IsoFloorView::~IsoFloorView()
{
    m_ticker.stop();
    m_fps.stop();
    m_paintCache->dispose();
}

// ---- life ----

void IsoFloorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    callSafely("IsoFloorView show", [this] {
        // The first show does the whole start-up. A later one reads the hall again only if
        // onFloor() noted a change while the view was hidden.
        if (!m_started) {
            startUp();
        } else if (m_stale) {
            m_stale = false;
            reloadItems();
        }
        m_fps.start();
        // The clock is never restarted once it runs: going back to zero would leave lastTick ahead
        // of it, and tick() would publish nothing until the clock had caught up.
        if (!m_elapsed.isValid())
            m_elapsed.start();
        m_ticker.start();
    });
}

void IsoFloorView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    callSafely("IsoFloorView hide", [this] {
        // The gesture is cancelled first, so a move or drawing under way is not left open in a
        // view that no longer shows it.
        cancelGesture();
        m_ticker.stop();
        m_fps.stop();
        // The pictures are made again when shown.
        m_paintCache->dispose();
    });
}

void IsoFloorView::startUp()
{
    // Set before the first layout is made, because onFloor() leaves early while this is false and
    // would ignore the change it brings.
    m_started = true;
    connect(&m_controller, &FloorController::changed, this,
            [this] { callSafely("IsoFloorView floor", [this] { onFloor(); }); });
    BraxStore &store = m_controller.store();
    try {
        // Animation and guests are on unless "0" is stored, while pixel needs an exact "1". If a
        // read throws, the switches after it keep their defaults.
        m_s.animate = store.getMeta(QStringLiteral("iso.anim")) != QStringLiteral("0");
        m_s.guests = store.getMeta(QStringLiteral("npc.on")) != QStringLiteral("0");
        m_s.pixel = store.getMeta(QStringLiteral("iso.pixel.v2")) == QStringLiteral("1");
    } catch (const std::exception &e) {
        qWarning("IsoFloorView: the switches could not be read: %s", e.what());
    }
    m_elapsed.start();
    // A failure here is only logged; the view still goes on to show whatever the store holds.
    if (const std::optional<QString> error = m_controller.run([&store] {
            store.autoPlaceDevices();
            store.seedFloor();
        }))
        qDebug("IsoFloorView: the first layout was not made: %s", qUtf8Printable(*error));
    // The run above may already have led to a scene through onFloor(), which then need not be
    // built twice.
    if (!m_s.scene)
        reloadItems();
}

void IsoFloorView::onFloor()
{
    // Counted ahead of the early returns, so changes that arrive while the view is hidden are
    // included.
    ++m_floorChanges;
    m_ghost.reset();
    if (!m_started)
        return;
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    // While something is being moved, the stored signature includes its preview position and
    // cannot be compared with the stored hall, so that case takes the full reload at the end.
    if (m_s.scene && !m_s.movingKey) {
        std::vector<FloorItem> items;
        try {
            items = m_controller.store().floorItems();
        } catch (const std::exception &e) {
            qWarning("IsoFloorView: the floor could not be read: %s", e.what());
            rebuild();
            return;
        }
        // With an equal signature the built scene still fits, so a change outside the signed
        // fields costs only a repaint and a panel refresh.
        if (signature(items, m_controller.devices(), m_s.rot, m_s.wallMode, hallArea()) == m_s.sceneSignature) {
            m_s.items = std::move(items);
            rebuild();
            return;
        }
        m_s.items = std::move(items);
        rebuildScene();
        return;
    }
    reloadItems();
}

void IsoFloorView::reloadItems()
{
    // When the read fails, the items of the last good read stay and the scene is built from them.
    try {
        m_s.items = m_controller.store().floorItems();
    } catch (const std::exception &e) {
        qWarning("IsoFloorView: the floor could not be read: %s", e.what());
    }
    rebuildScene();
}

void IsoFloorView::rebuildScene()
{
    m_director.reset();
    // Working on copies keeps the preview out of m_s.items: a cancelled move needs only another
    // build, with no position to put back.
    std::vector<FloorItem> items = m_s.items;
    std::vector<Device> devices = m_controller.devices();
    if (m_s.movingKey && m_s.movePreview) {
        bool ok = false;
        // The first two characters are the prefix: "d:7" gives 7. A key that does not start with
        // "i:" is taken as a device's, and a number that cannot be read moves nothing.
        const qint64 id = m_s.movingKey->mid(2).toLongLong(&ok);
        if (m_s.movingKey->startsWith(QStringLiteral("i:"))) {
            for (FloorItem &item : items) {
                if (ok && item.id == id) {
                    item.gx = m_s.movePreview->x();
                    item.gy = m_s.movePreview->y();
                }
            }
        } else {
            for (Device &device : devices) {
                if (ok && device.id == id) {
                    device.gx = m_s.movePreview->x();
                    device.gy = m_s.movePreview->y();
                }
            }
        }
    }
    const IsoArea area = hallArea();
    // Signed from the same copies the scene is built from, preview included, so the signature
    // describes what is on screen.
    m_s.sceneSignature = signature(items, devices, m_s.rot, m_s.wallMode, area);
    m_s.scene = IsoScene::build(area, devices, items, m_s.rot, {m_s.wallMode, false});
    ++m_sceneBuilds;
    m_ghost.reset();
    maybeFirstFit();
    rebuild();
}

// Joins as text the values that decide whether a scene must be built again. Each number ends in a
// comma, so 1 and 23 ("1,23,") differ from 12 and 3 ("12,3,"). A new field that changes the scene
// has to be added here too, or onFloor() will keep the old scene when only that field changes.
QString IsoFloorView::signature(const std::vector<FloorItem> &items, const std::vector<Device> &devices, int rot,
                                WallMode wallMode, const IsoArea &area)
{
    QString s;
    s.reserve(int(items.size() * 32 + devices.size() * 28 + 32));
    const auto num = [&s](qint64 v) {
        s += QString::number(v);
        s += u',';
    };
    num(rot);
    s += toText(wallMode);
    s += u'|';
    num(area.w());
    num(area.h());
    s += u'|';
    for (const FloorItem &it : items) {
        num(it.id);
        s += name(it.kind);
        s += u',';
        num(it.gx);
        num(it.gy);
        num(it.w);
        num(it.d);
        num(it.rot);
        num(it.color);
        // The label with its length, so no label can pass for another entry.
        if (it.label) {
            num(it.label->size());
            s += *it.label;
        } else {
            s += u'-';
        }
        s += u';';
    }
    s += u'|';
    // A device without a cell writes "-,", which keeps it apart from one standing at cell 0.
    const auto opt = [&](const std::optional<qint64> &v) {
        if (v)
            num(*v);
        else
            s += QStringLiteral("-,");
    };
    for (const Device &d : devices) {
        num(d.id);
        opt(d.gx);
        opt(d.gy);
        num(d.rot);
        s += d.model ? name(*d.model) : QStringLiteral("-");
        s += u',';
        s += name(d.kind);
        s += u';';
    }
    return s;
}

void IsoFloorView::tick(double elapsedSeconds)
{
    // Done even with animation off, so the interval keeps following a budget that can change over
    // time.
    updateTicker();
    if (!m_s.animate)
        return;
    if (elapsedSeconds - m_s.lastTick >= m_fps.frameBudget()) {
        m_s.lastTick = elapsedSeconds;
        m_s.time = elapsedSeconds;
        m_canvas->updateHall();
    }
}

// A budget of 1/60 s is 16.67 ms and becomes 17. At 16 a tick could come just short of the budget,
// be skipped, and leave the frame to the next one at 32 ms.
void IsoFloorView::updateTicker()
{
    // A step a little over the budget, so every step publishes.
    const int ms = int(std::ceil(m_fps.frameBudget() * 1000.0));
    // Setting the interval of a running timer starts its wait again, so it is touched only when
    // the value differs.
    if (m_ticker.interval() != ms)
        m_ticker.setInterval(ms);
}

// ---- coordinates ----

QPointF IsoFloorView::viewOrigin() const
{
    // An odd number of quarter turns swaps the hall's sides. The constants serve only until there
    // is a scene to ask.
    const bool odd = (m_s.rot & 1) != 0;
    const int gw = m_s.scene ? m_s.scene->gridW : (odd ? isoGridH : isoGridW);
    const int gh = m_s.scene ? m_s.scene->gridH : (odd ? isoGridW : isoGridH);
    // Subtracting the scaled centre puts the middle of the hall at the middle of the view when pan
    // is zero, at any zoom.
    const QPointF centre = isoProject(gw / 2.0, gh / 2.0, 0);
    return QPointF(m_s.viewSize.width() / 2, m_s.viewSize.height() / 2) + m_s.pan - centre * m_s.zoom;
}

QPointF IsoFloorView::canvasToGrid(const QPointF &point) const
{
    // Undoes the projection, in which a is x - y and b is x + y. With q at (32, 48), a is 1 and b
    // is 3, which gives the grid point (2, 1).
    const QPointF q = (point - viewOrigin()) / m_s.zoom;
    const double a = q.x() / 32;
    const double b = q.y() / 16;
    return QPointF((a + b) / 2, (b - a) / 2);
}

QPoint IsoFloorView::cellAt(const QPointF &point) const
{
    const QPointF g = canvasToGrid(point);
    double x = g.x();
    double y = g.y();
    const bool odd = (m_s.rot & 1) != 0;
    double w = odd ? isoGridH : isoGridW;
    double h = odd ? isoGridW : isoGridH;
    // The point is in the turned grid, so the turns missing to a full circle are added. On a 10 by
    // 6 hall at rot 1, the hall point (2, 1) appears at (5, 2); three more turns give (8, 5), (1,
    // 8) and (2, 1) again. The outer remainder makes rot 0 take no turn instead of four.
    for (int i = 0; i < (4 - (m_s.rot & 3)) % 4; ++i) {
        const double nx = h - y;
        y = x;
        x = nx;
        std::swap(w, h);
    }
    // Rounding down, not towards zero, sends -0.4 to cell -1; a point just outside the hall must
    // not count as cell 0. The result is not limited to the hall.
    return QPoint(int(std::floor(x)), int(std::floor(y)));
}

QPointF IsoFloorView::pointOfCell(const QPointF &cell) const
{
    double x = cell.x();
    double y = cell.y();
    double w = isoGridW;
    double h = isoGridH;
    // Turns the hall point forward, the opposite way to cellAt(), so both must keep the same
    // turning rule. h is the height before the turn, which is why the sides are swapped last.
    for (int i = 0; i < (m_s.rot & 3); ++i) {
        const double nx = h - y;
        y = x;
        x = nx;
        std::swap(w, h);
    }
    return viewOrigin() + isoProject(x, y, 0) * m_s.zoom;
}

void IsoFloorView::setHover(std::optional<QPoint> cell)
{
    // Outside edit mode the painter is not given the hover cell, so storing it is enough. In edit
    // mode the preview follows it, but only a change of cell is worth a rebuild.
    if (!m_s.edit) {
        m_s.hoverCell = cell;
        return;
    }
    if (m_s.hoverCell == cell)
        return;
    m_s.hoverCell = cell;
    m_ghost.reset();
    rebuild();
}

// Gives a copy of the item as stored, without any preview position. No key, a device's key, an
// unreadable number and an id no longer in the hall all give nothing.
std::optional<FloorItem> IsoFloorView::selectedItem(const std::optional<QString> &key) const
{
    bool prefixed = false;
    const QString number = keyNumberAfter(key, u"i:", prefixed);
    bool ok = false;
    const qint64 id = number.toLongLong(&ok);
    if (!prefixed || !ok)
        return std::nullopt;
    for (const FloorItem &item : m_s.items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

std::optional<Device> IsoFloorView::selectedDevice(const std::optional<QString> &key) const
{
    bool prefixed = false;
    const QString number = keyNumberAfter(key, u"d:", prefixed);
    bool ok = false;
    const qint64 id = number.toLongLong(&ok);
    if (!prefixed || !ok)
        return std::nullopt;
    return deviceById(id);
}

std::optional<Device> IsoFloorView::deviceById(qint64 id) const
{
    for (const Device &device : m_controller.devices()) {
        if (device.id == id)
            return device;
    }
    return std::nullopt;
}

IsoArea IsoFloorView::hallArea() const
{
    // The last good size is kept in a mutable member, so this const method can fall back on it;
    // before the first good read that is a default-made area.
    try {
        m_area = m_controller.store().floorArea();
    } catch (const std::exception &e) {
        qWarning("IsoFloorView: the hall size could not be read: %s", e.what());
    }
    return m_area;
}

// ---- the screen ----

void IsoFloorView::canvasResized(const QSize &size)
{
    if (QSizeF(size) != m_s.viewSize) {
        m_s.viewSize = QSizeF(size);
        // The test below can compare zoom and pan exactly, because m_firstFit holds plain copies
        // that stay equal until one of the two is changed.
        maybeFirstFit();
        // The first sizes of a page being laid out pass: until the view is
        // moved, the first fit follows the size.
        if (m_firstFit && m_firstFit->first == m_s.zoom && m_firstFit->second == m_s.pan)
            firstFitSoon();
    }
    placePanels();
}

void IsoFloorView::maybeFirstFit()
{
    // The fit needs both a scene and a size, and either may come first. Both rebuildScene() and
    // canvasResized() call this, so whichever comes last starts it, once.
    if (!m_s.needsFit || !m_s.scene || m_s.viewSize.isEmpty())
        return;
    m_s.needsFit = false;
    firstFitSoon();
}

void IsoFloorView::firstFitSoon()
{
    if (m_firstFitDue)
        return;
    // Requests made before the event loop runs again share one fit, which then sees the latest
    // size.
    m_firstFitDue = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared ahead of the fit, so an exception in it cannot block later requests.
        m_firstFitDue = false;
        callSafely("IsoFloorView fit", [this] {
            fit();
            m_firstFit = std::make_pair(m_s.zoom, m_s.pan);
        });
    });
}

// The canvas is asked to repaint at once, while the panels wait for the event loop and refresh
// once for several calls. The wait also matters for taps: refreshing the edit toolbar replaces the
// undo button's action, which may be the very one that led here.
void IsoFloorView::rebuild()
{
    m_ghost.reset();
    m_canvas->updateHall();
    if (m_panelsDue)
        return;
    m_panelsDue = true;
    QTimer::singleShot(0, this, [this] { callSafely("IsoFloorView panels", [this] { refreshPanels(); }); });
}

void IsoFloorView::refreshPanels()
{
    // Cleared first, so a rebuild() asked for during the refresh, or after one that threw, can
    // queue the next.
    m_panelsDue = false;
    const bool any = m_s.scene.has_value();
    // isHidden() tells whether the frame itself was hidden, whereas isVisible() is also false when
    // a parent is hidden. The two values being equal means the frame is in the wrong state.
    if (m_frame->isHidden() == any)
        m_frame->setVisible(any);
    if (!any)
        return;
    if (!m_s.edit)
        m_canvas->setCursor(Qt::OpenHandCursor);
    else
        m_canvas->setCursor(m_s.tool == Tool::select ? Qt::ArrowCursor : Qt::CrossCursor);
    m_viewToolbar->refresh();
    m_editSwitch->refresh();
    m_hint->setVisible(!m_s.edit);
    m_catalogue->setVisible(m_s.edit);
    m_inspector->setVisible(m_s.edit);
    m_editToolbar->setVisible(m_s.edit);
    if (m_s.edit) {
        m_catalogue->refresh();
        m_inspector->refresh();
        m_editToolbar->refresh();
    }
    // Comes after the refreshes because they change size hints: the edit switch, for one, grows or
    // shrinks with its label.
    placePanels();
}

void IsoFloorView::placePanels()
{
    const int w = m_canvas->width();
    const int h = m_canvas->height();
    // The start edge is the right one in a right-to-left layout: on a canvas 1000 wide, the 232
    // wide catalogue stands at 1000 - 12 - 232 = 756, and otherwise at 12.
    const bool rtl = isRightToLeft();
    // x of a panel of width pw standing at the start (or the end) edge.
    const auto atStart = [&](int pw) { return rtl ? w - kEdge - pw : kEdge; };
    const auto atEnd = [&](int pw) { return rtl ? kEdge : w - kEdge - pw; };

    const QSize tb = m_viewToolbar->sizeHint();
    m_viewToolbar->setGeometry(atStart(tb.width()), kEdge, tb.width(), tb.height());
    const QSize sw = m_editSwitch->sizeHint();
    // Centres the switch on the toolbar's height: beside a toolbar 50 high, a 40 high switch
    // starts at 12 + 5 = 17.
    m_editSwitch->setGeometry(atEnd(sw.width()), kEdge + (tb.height() - sw.height()) / 2, sw.width(), sw.height());
    const QSize hint = m_hint->sizeHint();
    m_hint->setGeometry(atStart(hint.width()), h - kEdge - hint.height(), hint.width(), hint.height());

    const int top = int(editTop);
    const int cw = IsoCatalogue::panelWidth;
    // On a canvas 60 high the remaining room would be 60 - 64 - 12 = -16, so it is held at 0.
    m_catalogue->setGeometry(atStart(cw), top, cw, std::max(0, h - top - kEdge));
    const QSize et = m_editToolbar->sizeHint();
    m_editToolbar->setGeometry((w - et.width()) / 2, h - kEdge - et.height(), et.width(), et.height());
    const int iw = IsoInspector::panelWidth;
    const int room = std::max(0, h - top - kEdge);
    // The inspector takes the height its content needs at this width, up to the room left above
    // the lower edge.
    const int ih = std::min(room, m_inspector->heightForWidth(iw));
    m_inspector->setGeometry(atEnd(iw), top, iw, ih);
}

void IsoFloorView::showError(const QString &message)
{
    Toast::show(this, message, ToastKind::error);
}

void IsoFloorView::showInfo(const QString &message)
{
    Toast::show(this, message, ToastKind::info);
}

// Collects what one painting of the hall needs. The scene and cache are handed over as bare
// pointers and the visual callback holds this view, so the result is for immediate use: the next
// rebuildScene() replaces the scene it points to.
IsoPaintInput IsoFloorView::paintInput()
{
    const PalettePtr palette = PaletteScope::of(this);
    IsoPaintInput in;
    in.accent = palette->accent;
    in.background = palette->background;
    in.ink = palette->text;
    in.animate = m_s.animate;
    in.cache = m_paintCache.get();
    in.dpr = devicePixelRatioF();
    in.time = m_s.time;
    in.zoom = m_s.zoom;
    in.pan = m_s.pan;
    in.pixel = m_s.pixel;
    in.scene = m_s.scene ? &*m_s.scene : nullptr;
    in.players = people();
    in.visual = [this](qint64 id) { return visual(id); };
    // Guests are handed over only while animation runs and the hall is not being edited; without a
    // director their count stays at its default.
    if (m_s.animate && m_s.guests && !m_s.edit) {
        if (const NpcDirector *d = director()) {
            in.director = d;
            in.guestCount = d->world().npcCount();
        }
    }
    in.showLabels = m_s.showLabels;
    in.edit = m_s.edit;
    // The state may still hold a selection and a hover cell outside edit mode, but they are
    // withheld from the painter there.
    if (m_s.edit) {
        in.selectedKey = m_s.selectedKey;
        in.hoverCell = m_s.hoverCell;
    }
    in.ghost = ghost();
    // The filter is optional. Its keys take the same "d:" form as the selection keys, so device 5
    // is dimmed as "d:5".
    if (m_dim) {
        for (const Device &device : m_controller.devices()) {
            if (m_dim(device))
                in.dimKeys.insert(QStringLiteral("d:") + QString::number(device.id));
        }
    }
    return in;
}
