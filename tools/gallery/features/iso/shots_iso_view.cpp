// The isometric floor view: the hall in view mode with its toolbar and hint,
// the toolbars' active and disabled looks, the editor with every inspector
// card, an armed catalogue tile, a room being drawn, and an empty hall.
#include "tools/gallery/demo_hall.h"
#include "tools/gallery/gallery.h"

#include "core/floor_controller.h"
#include "core/iso/prim.h"
#include "core/store.h"
#include "features/iso/iso_floor_view.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

using gallery::DemoHall;

// Each shot first builds a DemoHall and an IsoFloorView in the host, then its act drives that view
// through the view's own calls: edit mode, resizing, store operations, presses and hovers. The
// acts get only the host, so they find the view again by the object name it was given when built.
// Cards that need a selection are reached by pressing a point that the view's own hit test
// confirms, not by setting the selection.
const QSize big(1280, 800);

IsoFloorView *viewIn(QWidget *host, DemoHall::Fill fill)
{
    // Owned by the host, so the floor it hands to the view is still there after this function
    // returns.
    auto *hall = new DemoHall(fill, host);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(16, 16, 16, 16);
    auto *view = new IsoFloorView(hall->floor(), nullptr, {}, {}, host);
    view->setObjectName(QStringLiteral("view"));
    column->addWidget(view);
    return view;
}

IsoFloorView *viewOf(QWidget *host)
{
    // The cast is unchecked: it relies on viewIn() having run and on no other widget being named
    // "view".
    return static_cast<IsoFloorView *>(gallery::child(host, "view"));
}

// The view in edit mode with the first item of a kind selected, pressed where
// a press finds it (on its floor or half way up, as a door in a wall).
void selectKind(QWidget *host, ItemKind kind)
{
    IsoFloorView *view = viewOf(host);
    view->setEdit(true);
    // Lets work queued by the switch to edit mode run before the scene is read. If there is still
    // no scene, nothing gets selected.
    QCoreApplication::processEvents();
    if (!view->state().scene)
        return;
    // Copied because the ground entries are appended; these come after the placed ones, so a
    // placed item of the kind is tried first.
    std::vector<IsoPlaced> entries = view->state().scene->placed;
    entries.insert(entries.end(), view->state().scene->ground.begin(), view->state().scene->ground.end());
    for (const IsoPlaced &e : entries) {
        if (e.kind != kind)
            continue;
        // Tries a grid of points a quarter cell apart, strictly inside the footprint. A 2 by 1
        // table from x 38 to 40 gives x 38.25 to 39.75 and three values of y. The floor level is
        // searched in full before half height.
        for (const double z : {0.0, e.height / 2}) {
            for (double x = e.x0 + 0.25; x < e.x1; x += 0.25) {
                for (double y = e.y0 + 0.25; y < e.y1; y += 0.25) {
                    const QPointF p = view->viewOrigin() + isoProject(x, y, z) * view->state().zoom;
                    const IsoPlaced *hit = view->hitTest(p);
                    // Another item may cover this point, so the key has to match. Press and
                    // release share one point, which makes it a click and not a drag. An item with
                    // no free point is passed over for the next of its kind.
                    if (hit && hit->key == e.key) {
                        view->down(p, Qt::LeftButton);
                        view->up(p);
                        return;
                    }
                }
            }
        }
    }
}

void addItem(QWidget *host, ItemKind kind, qint64 x, qint64 y, int w, int d, int rot = 0)
{
    FloorItemOptions o;
    o.w = w;
    o.d = d;
    o.rot = rot;
    IsoFloorView *view = viewOf(host);
    // The lambda refers to this function's locals, so it must run before runOp() returns.
    view->runOp([&](BraxStore &s) { s.addFloorItem(x, y, kind, o); });
}

gallery::Shot shot(const char *name, std::function<void(QWidget *)> act, DemoHall::Fill fill = DemoHall::Fill::hall)
{
    gallery::Shot s;
    s.name = QString::fromLatin1(name);
    s.size = big;
    s.build = [fill](QWidget *host) { viewIn(host, fill); };
    s.act = std::move(act);
    s.settleMs = 400;
    return s;
}

gallery::Register shots{
    shot("iso-view", [](QWidget *) {}),
    shot("iso-view-toolbar-states",
         [](QWidget *host) {
             IsoFloorView *view = viewOf(host);
             view->cycleWallMode();
             view->toggleLabels();
             view->togglePixel();
             view->toggleAnimation();
         }),
    shot("iso-edit-hall-card", [](QWidget *host) { viewOf(host)->setEdit(true); }),
    shot("iso-edit-device-card",
         [](QWidget *host) {
             IsoFloorView *view = viewOf(host);
             view->setEdit(true);
             // Needs at least one device, and the first must have a cell, as both coordinates are
             // read without a check. Adding 0.5 aims at the middle of the cell and not at its
             // corner. The point is worked out before the press, so the reference isn't needed
             // afterwards.
             const Device &d = view->controller().devices().front();
             const QPointF p = view->pointOfCell(QPointF(*d.gx + 0.5, *d.gy + 0.5));
             view->down(p, Qt::LeftButton);
             view->up(p);
         }),
    shot("iso-edit-room-card", [](QWidget *host) {
        IsoFloorView *view = viewOf(host);
        view->resizeHall(48, 30);
        view->runOp([](BraxStore &s) { s.addRoom(36, 4, 7, 6); });
        selectKind(host, ItemKind::zone);
    }),
    shot("iso-edit-painting-card",
         [](QWidget *host) {
             viewOf(host)->resizeHall(48, 30);
             // The wall goes in first and covers x 36 to 42 in row 14; the painting then takes x
             // 37 to 39 in the same row, within the wall.
             addItem(host, ItemKind::wall, 36, 14, 6, 1);
             addItem(host, ItemKind::painting, 37, 14, 2, 1, 4);
             selectKind(host, ItemKind::painting);
         }),
    shot("iso-edit-wall-card", [](QWidget *host) { selectKind(host, ItemKind::wall); }),
    shot("iso-edit-door-card", [](QWidget *host) { selectKind(host, ItemKind::door); }),
    shot("iso-edit-table-card",
         [](QWidget *host) {
             viewOf(host)->resizeHall(48, 30);
             addItem(host, ItemKind::table, 38, 20, 2, 1);
             selectKind(host, ItemKind::table);
         }),
    shot("iso-edit-armed-tile",
         [](QWidget *host) {
             IsoFloorView *view = viewOf(host);
             view->setEdit(true);
             view->armSpec(IsoFloorView::Spec::ofModel(DeviceModel::ps5));
             // Comes after arming, so the hover acts on the armed model; nothing is pressed, so
             // nothing is placed by this act.
             view->hover(view->pointOfCell(QPointF(24.5, 16.5)));
         }),
    shot("iso-edit-drawing-room",
         [](QWidget *host) {
             IsoFloorView *view = viewOf(host);
             view->setEdit(true);
             view->chooseTool(IsoFloorView::Tool::room);
             view->down(view->pointOfCell(QPointF(20.5, 3.5)), Qt::LeftButton);
             // There is no release on purpose: the drag from cell 20,3 to cell 26,8 stays open,
             // which is the state this shot shows.
             view->move(view->pointOfCell(QPointF(26.5, 8.5)));
         }),
    shot("iso-empty-hall", [](QWidget *) {}, DemoHall::Fill::empty),
    shot("iso-empty-hall-edit", [](QWidget *host) { viewOf(host)->setEdit(true); }, DemoHall::Fill::empty),
};

} // namespace
