#pragma once

#include "core/adaptive_fps.h"
#include "core/launcher_palette.h"
#include "core/iso/npc_director.h"
#include "core/iso/person.h"
#include "core/iso/placement_rules.h"
#include "features/iso/iso_floor_view_state.h"
#include "features/iso/paint/device_visual.h"
#include "features/iso/paint/iso_ghost.h"
#include "features/iso/paint/iso_paint_cache.h"
#include "features/iso/paint/iso_painter.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AgentManager;
class BraxStore;
class FloorController;
class GlassPanel;
class IsoCanvas;
class IsoCatalogue;
class IsoEditSwitch;
class IsoEditToolbar;
class IsoInspector;
class IsoPanel;
class IsoViewToolbar;

// The hall as an isometric picture in the floor page: the devices, players
// and guests drawn by the painter, a click on a device opening its dashboard,
// and in edit mode the editor of the hall (walls, glass, LED strips, rooms,
// furniture and devices, with undo and redo). Every change goes through the
// floor controller's run; a refusal shows the store's text in a toast.
//
// It starts when first shown: it follows the controller, reads its switches,
// gives unplaced devices a cell, lays out a first hall once per gamenet and
// builds its scene. Hidden, it neither animates nor rebuilds; it catches up
// when shown again.
class IsoFloorView : public QWidget
{
    Q_OBJECT

public:
    using Tool = IsoFloorViewState::Tool;
    using Spec = IsoFloorViewState::Spec;
    using Action = std::function<void(BraxStore &)>;

    // Room kept free for the panels by the fit in edit mode.
    static constexpr double editSide = 250;
    static constexpr double editTop = 64;
    static constexpr double editBottom = 72;
    static constexpr double minZoom = 0.25;
    static constexpr double maxZoom = 3.0;
    // Pointer travel that makes a press a drag.
    static constexpr double dragThreshold = 4;

    IsoFloorView(FloorController &controller, AgentManager *agents, std::function<bool(const Device &)> dim,
                 std::function<void(const QString &)> onNavigate, QWidget *parent = nullptr);
    ~IsoFloorView() override;

    const IsoFloorViewState &state() const { return m_s; }
    FloorController &controller() const { return m_controller; }
    AgentManager *agents() const { return m_agents; }
    IsoPaintCache &paintCache() { return *m_paintCache; }
    // How many changes of the controller the view has followed.
    quint64 floorChanges() const { return m_floorChanges; }
    // How many scenes were built (tests, benchmarks).
    int sceneBuilds() const { return m_sceneBuilds; }

    // The parts on screen.
    IsoCanvas *canvas() const { return m_canvas; }
    IsoViewToolbar *viewToolbar() const { return m_viewToolbar; }
    IsoEditSwitch *editSwitch() const { return m_editSwitch; }
    IsoPanel *hint() const { return m_hint; }
    IsoCatalogue *catalogue() const { return m_catalogue; }
    IsoInspector *inspector() const { return m_inspector; }
    IsoEditToolbar *editToolbar() const { return m_editToolbar; }

    // ---- following the hall ----

    void onFloor();
    void reloadItems();
    void rebuildScene();
    // The text that identifies a scene's content (view, hall size, items with
    // their labels, devices); only ever compared with itself.
    static QString signature(const std::vector<FloorItem> &items, const std::vector<Device> &devices, int rot,
                             WallMode wallMode, const IsoArea &area);
    // The ticker's step: publishes the time once per frame budget.
    void tick(double elapsedSeconds);

    // ---- coordinates (view pixels, hall cells) ----

    QPointF viewOrigin() const;
    QPointF canvasToGrid(const QPointF &point) const;
    QPoint cellAt(const QPointF &point) const;
    // The view point over the middle of a hall cell (on the floor).
    QPointF pointOfCell(const QPointF &cell) const;
    void setHover(std::optional<QPoint> cell);
    std::optional<FloorItem> selectedItem(const std::optional<QString> &key) const;
    std::optional<Device> selectedDevice(const std::optional<QString> &key) const;

    // ---- editing and undo ----

    // Runs one store change through the controller; true when it was stored.
    bool runOp(const Action &action, bool undoable = true);
    void undoNow();
    void redoNow();
    void dropStaleSelection();
    void placeAt(int x, int y);
    QString newDeviceName(DeviceModel model) const;
    void finishMove();
    void finishDrawing();
    void nudge(int dx, int dy);
    void rotateSelected();
    void duplicateSelected();
    // Asks first for a device; acts only if the view is still there then.
    void deleteSelected();
    // The hall's size (not undoable); refits on success.
    void resizeHall(int w, int h);
    std::optional<FloorItem> lineFromDrag(ItemKind kind) const;
    // x, y, w, h of the room being drawn.
    QRect roomFromDrag() const;
    std::optional<IsoGhost> ghost();
    IsoGhost itemGhost(const FloorItem &item);
    bool moveValid();

    // ---- what the panels choose ----

    void setEdit(bool on);
    void chooseTool(Tool tool);
    void armSpec(const Spec &spec);
    void turnPlacement();

    // ---- view controls ----

    void fit();
    void zoomAt(const QPointF &point, double factor);
    void zoomBy(double factor);
    void rotateView(int step);
    void cycleWallMode();
    void toggleAnimation();
    void togglePixel();
    void toggleNpcs();
    void toggleLabels();

    // ---- what the painter is handed ----

    const NpcDirector *director();
    const QHash<qint64, std::vector<Person>> &people();
    DeviceVisual visual(qint64 deviceId);
    DeviceVisual buildVisual(qint64 deviceId);
    IsoPaintInput paintInput();

    // ---- input (view coordinates) ----

    // panOnly: a press that may only pan (the second press of a double click).
    void down(const QPointF &pos, Qt::MouseButtons buttons, bool panOnly = false);
    void move(const QPointF &pos);
    void up(const QPointF &pos);
    void hover(const QPointF &pos);
    // dy in pixels, positive when scrolling down.
    void wheel(const QPointF &pos, double dy);
    // True when the key was handled.
    bool key(int key, Qt::KeyboardModifiers modifiers);
    // The gesture lost the pointer: a move or a drawing snaps back, nothing
    // is stored.
    void cancelGesture();
    const IsoPlaced *hitTest(const QPointF &point) const;
    void endPointer();

    // Repaints the hall and refreshes the panels (after the current event).
    void rebuild();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class IsoCanvas;

    void startUp();
    void canvasResized(const QSize &size);
    void maybeFirstFit();
    void firstFitSoon();
    void refreshPanels();
    void placePanels();
    void updateTicker();
    void showError(const QString &message);
    void showInfo(const QString &message);
    // What pushing an undo entry changed, to put back after a refusal.
    struct UndoMark
    {
        std::optional<FloorSnapshot> dropped;
        std::vector<FloorSnapshot> redo;
    };
    UndoMark pushUndo();
    void popUndo(UndoMark mark);
    // The store's hall size; the last one read when the store fails.
    IsoArea hallArea() const;
    bool inHall(const CellRect &rect) const;
    // A check of the store; a failure of the store counts as its own refusal.
    std::optional<QString> check(const std::function<std::optional<QString>(BraxStore &)> &fn) const;
    // Undo and redo: from one stack to the other.
    void restoreFrom(std::vector<FloorSnapshot> &from, std::vector<FloorSnapshot> &to);
    std::optional<Device> deviceById(qint64 id) const;

    FloorController &m_controller;
    AgentManager *m_agents;
    std::function<bool(const Device &)> m_dim;
    std::function<void(const QString &)> m_onNavigate;

    IsoFloorViewState m_s;
    std::unique_ptr<IsoPaintCache> m_paintCache;
    AdaptiveFps m_fps;
    QTimer m_ticker;
    QElapsedTimer m_elapsed;
    bool m_started = false;
    // A change of the hall came while hidden.
    bool m_stale = false;
    mutable IsoArea m_area;

    quint64 m_floorChanges = 0;
    int m_sceneBuilds = 0;
    std::optional<NpcDirector> m_director;
    QHash<qint64, std::vector<Person>> m_people;
    std::optional<quint64> m_peopleAt;
    QHash<qint64, DeviceVisual> m_visuals;
    qint64 m_visualSecond = -1;
    std::optional<quint64> m_visualsAt;
    // The preview, made again after every change of state.
    std::optional<std::optional<IsoGhost>> m_ghost;

    GlassPanel *m_frame = nullptr;
    IsoCanvas *m_canvas = nullptr;
    IsoViewToolbar *m_viewToolbar = nullptr;
    IsoEditSwitch *m_editSwitch = nullptr;
    IsoPanel *m_hint = nullptr;
    IsoCatalogue *m_catalogue = nullptr;
    IsoInspector *m_inspector = nullptr;
    IsoEditToolbar *m_editToolbar = nullptr;
    bool m_panelsDue = false;
    bool m_firstFitDue = false;
    // The zoom and pan of the first fit, while the view shows it.
    std::optional<std::pair<double, QPointF>> m_firstFit;
    // The press under way was of the primary button.
    bool m_primaryPress = false;
    PalettePtr m_visualPalette;
};
