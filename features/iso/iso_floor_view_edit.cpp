// The floor view's editing: every change runs through runOp (an undo entry,
// the store's operation through the controller, the refusal as a toast),
// undo and redo, placing, moving, drawing, nudging, turning, copying,
// deleting, the hall's size and the placement preview.
#include "features/iso/iso_floor_view.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/iso/device_prims.h"
#include "core/iso/item_prims.h"
#include "core/iso/placement_rules.h"
#include "core/iso/wall_net.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "core/store_exception.h"
#include "features/common/dialogs.h"

#include <QPointer>

#include <algorithm>
#include <tuple>

namespace {

const char *const kFailed = "عملیات انجام نشد؛ دوباره تلاش کن";

QString failed()
{
    return QString::fromUtf8(kFailed);
}

// Builds the keys used for selecting and moving: keyOf("d:", 12) gives "d:12". Prefixes must stay
// two characters long, since finishMove reads the id from the third on.
QString keyOf(const char *prefix, qint64 id)
{
    return QString::fromLatin1(prefix) + QString::number(id);
}

QString prefixOf(DeviceModel model)
{
    switch (model) {
    case DeviceModel::pc:
        return QStringLiteral("PC");
    case DeviceModel::pcVip:
        return QStringLiteral("VIP");
    case DeviceModel::ps5:
        return QStringLiteral("PS5");
    case DeviceModel::xbox:
        return QStringLiteral("Xbox");
    case DeviceModel::sim:
        return QStringLiteral("Sim");
    }
    return QStringLiteral("PC");
}

// The name has to contain the word placeAt looks for in group names. Otherwise the group made for
// the first simulator would not be found for the second, and another would be created.
const QString &simGroupName()
{
    static const QString name = QStringLiteral("شبیهساز رانندگی");
    return name;
}

// A hall-space rectangle and its primitives turned into view space.
IsoGhost toViewGhost(IsoGhost g, int rot)
{
    // Goes through a rectangle because a quarter turn can swap width and depth, so the corners
    // cannot be turned one by one and still be the lower and upper ones.
    const IsoRect v = toView(IsoRect{g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0}, rot);
    g.x0 = v.x;
    g.y0 = v.y;
    g.x1 = v.x + v.w;
    g.y1 = v.y + v.d;
    g.prims = rotatePrims(g.prims, rot, isoGridW, isoGridH);
    return g;
}

} // namespace

// ---- running a change ----

IsoFloorView::UndoMark IsoFloorView::pushUndo()
{
    // Read before either stack is touched, so if this throws both are still as they were.
    FloorSnapshot present = m_controller.store().floorSnapshot();
    UndoMark mark;
    // A full stack gives up its oldest entry. The mark holds on to it, so that popUndo can bring
    // it back.
    if (m_s.undoStack.size() >= IsoFloorViewState::maxUndo) {
        mark.dropped = std::move(m_s.undoStack.front());
        m_s.undoStack.erase(m_s.undoStack.begin());
    }
    m_s.undoStack.push_back(std::move(present));
    // A new change makes the redo entries invalid, but they are kept in the mark until the change
    // is known to have been accepted.
    mark.redo = std::move(m_s.redoStack);
    m_s.redoStack.clear();
    return mark;
}

// The exact reverse of pushUndo. It must be given the mark of the latest push, with nothing pushed
// in between, or it removes the wrong entry.
void IsoFloorView::popUndo(UndoMark mark)
{
    m_s.undoStack.pop_back();
    if (mark.dropped)
        m_s.undoStack.insert(m_s.undoStack.begin(), std::move(*mark.dropped));
    m_s.redoStack = std::move(mark.redo);
}

// Returns true once the change is stored; on a refusal it shows the reason, rebuilds and returns
// false. After a success the caller looks after the selection and any rebuild of its own. With
// undoable false the stacks are left alone, so a caller whose change outdates the snapshots has to
// clear them.
bool IsoFloorView::runOp(const Action &action, bool undoable)
{
    std::optional<UndoMark> mark;
    if (undoable) {
        // Without a snapshot the change could not be undone, so it is not even started.
        try {
            mark = pushUndo();
        } catch (const std::exception &e) {
            qWarning("IsoFloorView: the floor could not be read for undo: %s", e.what());
            showError(failed());
            return false;
        }
    }
    BraxStore &store = m_controller.store();
    // An empty result means the action went through; otherwise it holds the text to show.
    const std::optional<QString> error = m_controller.run([&] { action(store); });
    if (!error)
        return true;
    // A refused change leaves both stacks as they were.
    if (mark)
        popUndo(std::move(*mark));
    showError(*error);
    rebuild();
    return false;
}

void IsoFloorView::undoNow()
{
    // Undo and redo are the same step with the stacks exchanged. With undo entries A, B and the
    // present floor C, undo restores B, leaves A on the undo stack and puts C on the redo stack.
    restoreFrom(m_s.undoStack, m_s.redoStack);
}

void IsoFloorView::redoNow()
{
    restoreFrom(m_s.redoStack, m_s.undoStack);
}

void IsoFloorView::restoreFrom(std::vector<FloorSnapshot> &from, std::vector<FloorSnapshot> &to)
{
    if (from.empty())
        return;
    FloorSnapshot present;
    try {
        // The present floor has to be captured before the restore overwrites it, since it becomes
        // the entry for going back the other way.
        present = m_controller.store().floorSnapshot();
    } catch (const std::exception &e) {
        qWarning("IsoFloorView: the floor could not be read for undo: %s", e.what());
        showError(failed());
        return;
    }
    FloorSnapshot entry = std::move(from.back());
    from.pop_back();
    to.push_back(std::move(present));
    std::optional<FloorSnapshot> dropped;
    // The receiving stack obeys the same limit. Its oldest entry is set aside until the restore
    // has succeeded.
    if (to.size() > IsoFloorViewState::maxUndo) {
        dropped = std::move(to.front());
        to.erase(to.begin());
    }
    BraxStore &store = m_controller.store();
    const std::optional<QString> error = m_controller.run([&] { store.restoreFloorSnapshot(entry); });
    if (error) {
        // The entry stays where it was and the copy of the present goes.
        to.pop_back();
        if (dropped)
            to.insert(to.begin(), std::move(*dropped));
        from.push_back(std::move(entry));
        showError(*error);
        rebuild();
        return;
    }
    // The restored floor may lack the piece that was selected.
    dropStaleSelection();
    rebuild();
}

void IsoFloorView::dropStaleSelection()
{
    if (!m_s.selectedKey)
        return;
    // Without a scene the key cannot be confirmed, so the selection goes in that case as well.
    if (m_s.scene && m_s.scene->byKey(*m_s.selectedKey))
        return;
    m_s.selectedKey.reset();
    rebuild();
}

// Asks the store a question without changing anything through runOp. An empty result means
// allowed, which is why callers negate it. A StoreException supplies its own text, other
// exceptions the general one, so a check that fails to run counts as a refusal.
std::optional<QString> IsoFloorView::check(const std::function<std::optional<QString>(BraxStore &)> &fn) const
{
    try {
        return fn(m_controller.store());
    } catch (const StoreException &e) {
        return e.message;
    } catch (const std::exception &e) {
        qWarning("IsoFloorView: a spot check failed: %s", e.what());
        return failed();
    }
}

bool IsoFloorView::inHall(const CellRect &rect) const
{
    return rect.inside(hallArea());
}

// ---- placing ----

namespace {

// The size a new item of the kind takes at a cell: its own, wall decor along
// the wall under it.
std::pair<int, int> placeSize(ItemKind kind, const std::optional<bool> &horizontal)
{
    if (!isWallMounted(kind))
        return {defaultW(kind), defaultD(kind)};
    // Wall decor uses its longer default side along the wall and is one cell deep: a default of 3
    // by 1 becomes 3 by 1 on a wall along x and 1 by 3 on the other. An unknown direction is
    // treated as along x.
    const int m = std::max(defaultW(kind), defaultD(kind));
    return horizontal.value_or(true) ? std::pair{m, 1} : std::pair{1, m};
}

// Kinds that are thin or have a fixed footprint are stored unturned, whatever rotation is armed;
// rotateSelected leaves the same kinds alone.
int placeRotation(ItemKind kind, int placeRot)
{
    return thin(kind) || fixedFootprint(kind) ? 0 : placeRot;
}

} // namespace

void IsoFloorView::placeAt(int x, int y)
{
    if (!m_s.spec)
        return;
    if (m_s.spec->kind) {
        const ItemKind kind = *m_s.spec->kind;
        // Doors are asked about first, so a refusal comes before any undo snapshot is taken.
        if (kind == ItemKind::door) {
            if (const std::optional<QString> error = check([&](BraxStore &s) { return s.doorError(x, y); })) {
                showError(*error);
                return;
            }
        }
        // If the wall cannot be read this stays empty, and placeSize falls back to the x
        // direction.
        std::optional<bool> horizontal;
        if (isWallMounted(kind)) {
            try {
                horizontal = m_controller.store().wallRunsHorizontally(x, y);
            } catch (const std::exception &e) {
                qWarning("IsoFloorView: the wall could not be read: %s", e.what());
            }
        }
        const auto [w, d] = placeSize(kind, horizontal);
        FloorItemOptions options;
        options.w = w;
        options.d = d;
        options.rot = placeRotation(kind, m_s.placeRot);
        // Filled in by the action, so it means something only when runOp returned true.
        qint64 id = 0;
        if (runOp([&](BraxStore &s) { id = s.addFloorItem(x, y, kind, options); })) {
            m_s.selectedKey = keyOf("i:", id);
            rebuild();
        }
        return;
    }
    // A spec without a kind must carry a model; it is read here without a test.
    const DeviceModel model = *m_s.spec->model;
    const int rot = m_s.placeRot;
    if (const std::optional<QString> error =
            check([&](BraxStore &s) { return s.deviceSpotError(x, y, model, rot); })) {
        showError(*error);
        return;
    }
    const DeviceKind kind = multiplayer(model) ? DeviceKind::console : DeviceKind::pc;
    const bool sim = model == DeviceModel::sim;
    std::optional<qint64> groupId;
    std::optional<qint64> pcTariff;
    bool pcTariffFound = false;
    // Takes the first group of the right kind whose name mentions a simulator exactly when the
    // model is one, so ordinary PCs do not land in the simulator group.
    for (const DeviceGroup &g : m_controller.groups()) {
        if (!groupId && g.kind == kind && g.name.contains(QStringLiteral("شبیه")) == sim)
            groupId = g.id;
        // The flag is separate from the tariff because the first PC group may have none. That
        // empty value still counts as the answer, and later groups do not replace it.
        if (!pcTariffFound && g.kind == DeviceKind::pc) {
            pcTariff = g.tariffId;
            pcTariffFound = true;
        }
    }
    const QString deviceName = newDeviceName(model);
    qint64 id = 0;
    // Group, device and placement are one change: a refusal leaves none of them.
    const bool stored = runOp(
        [&](BraxStore &s) {
            s.transaction([&] {
                std::optional<qint64> group = groupId;
                // A missing group is created only for a simulator. Other devices are then saved
                // without one.
                if (!group && sim)
                    group = s.saveGroup(simGroupName(), DeviceKind::pc, pcTariff, 2);
                id = s.saveDevice(deviceName, kind, group);
                s.placeDevice(id, x, y, model, rot);
            });
        },
        false);
    if (!stored)
        return;
    // The snapshots do not know the new device.
    m_s.undoStack.clear();
    m_s.redoStack.clear();
    m_s.selectedKey = keyOf("d:", id);
    rebuild();
}

// Finds the lowest free number for the model's prefix. With "PC ۱" and "pc 2" taken, the next PC
// becomes "PC 3".
QString IsoFloorView::newDeviceName(DeviceModel model) const
{
    const QString prefix = prefixOf(model);
    // Names read alike in any digit script ("PC ۱" of the quick set-up).
    QStringList names;
    for (const Device &d : m_controller.devices())
        names << toLatinDigits(d.name);
    for (int n = 1; n <= 999; ++n) {
        const QString candidate = prefix + u' ' + QString::number(n);
        // Letter case is ignored, so two names cannot differ by that alone.
        const bool taken = names.contains(candidate, Qt::CaseInsensitive);
        if (!taken)
            return candidate;
    }
    // With all 999 numbers taken the bare prefix is returned, which may itself be in use.
    return prefix;
}

// ---- moving and drawing ----

void IsoFloorView::finishMove()
{
    const std::optional<QPoint> preview = m_s.movePreview;
    // Must be worked out before the resets below, because moveValid reads the preview and the
    // moving key. A press without a drag, or a drag back to the start, stores nothing and costs no
    // undo entry.
    const bool ok = preview && m_s.dragged && preview != m_s.moveOrigin && moveValid();
    const QString key = m_s.movingKey.value_or(QString());
    m_s.movingKey.reset();
    m_s.movePreview.reset();
    m_s.moveOrigin.reset();
    m_s.dragStart.reset();
    bool stored = false;
    if (ok) {
        // Skips the two-character prefix that keyOf put in front.
        const qint64 id = key.mid(2).toLongLong();
        const QPoint at = *preview;
        if (key.startsWith(QStringLiteral("d:"))) {
            // Model and rotation are left out, as only the cell changes here.
            stored = runOp([&](BraxStore &s) { s.placeDevice(id, at.x(), at.y()); });
        } else {
            FloorItemEdit edit;
            edit.gx = at.x();
            edit.gy = at.y();
            stored = runOp([&](BraxStore &s) { s.updateFloorItem(id, edit); });
        }
    }
    // No change was stored, so the scene is built again here, now without the move preview.
    if (!stored)
        rebuildScene();
}

// Tells whether the piece being moved may stand at the preview cell. ghost() uses it for the
// preview and finishMove before storing, so both judge alike.
bool IsoFloorView::moveValid()
{
    if (!m_s.movePreview || !m_s.movingKey)
        return false;
    const QPoint at = *m_s.movePreview;
    if (const std::optional<Device> device = selectedDevice(m_s.movingKey)) {
        const DeviceModel model = device->effectiveModel();
        const qint64 id = device->id;
        const int rot = device->rot;
        // The device's own id goes along with the question, unlike in placeAt, where the device
        // does not exist yet.
        return !check([&](BraxStore &s) { return s.deviceSpotError(at.x(), at.y(), model, rot, id); });
    }
    const std::optional<FloorItem> item = selectedItem(m_s.movingKey);
    // The key matches neither a device nor an item, so there is nothing to drop.
    if (!item)
        return false;
    if (item->kind == ItemKind::door) {
        const qint64 id = item->id;
        return !check([&](BraxStore &s) { return s.doorError(at.x(), at.y(), id); });
    }
    // Other items are only tested against the hall's bounds here. The store can still refuse the
    // move in finishMove.
    const auto [fw, fd] = item->footprint();
    return inHall(CellRect{at.x(), at.y(), fw, fd});
}

void IsoFloorView::finishDrawing()
{
    if (!m_s.dragStart || !m_s.dragEnd)
        return;
    if (m_s.tool == Tool::room) {
        const QRect r = roomFromDrag();
        // Both sides count: a drag covering 4 by 2 cells gets the hint and nothing is stored.
        if (r.width() < 3 || r.height() < 3) {
            showInfo(QStringLiteral("اتاق باید حداقل ۳ در ۳ خانه باشد؛ بیشتر بکش"));
        } else {
            std::vector<qint64> ids;
            // The first of the returned ids stands for the new room in the selection.
            if (runOp([&](BraxStore &s) { ids = s.addRoom(r.x(), r.y(), r.width(), r.height()); }) && !ids.empty())
                m_s.selectedKey = keyOf("i:", ids.front());
        }
    } else {
        // With wall, glass and room ruled out, whatever tool is left draws a strip.
        const ItemKind kind = m_s.tool == Tool::wall    ? ItemKind::wall
                              : m_s.tool == Tool::glass ? ItemKind::glass
                                                        : ItemKind::ledStrip;
        if (const std::optional<FloorItem> line = lineFromDrag(kind)) {
            FloorItemOptions options;
            options.w = line->w;
            options.d = line->d;
            qint64 id = 0;
            if (runOp([&](BraxStore &s) { id = s.addFloorItem(line->gx, line->gy, kind, options); }))
                m_s.selectedKey = keyOf("i:", id);
        }
    }
    // The drag ends whether or not something was stored, and the rebuild comes after that so it no
    // longer sees the drag.
    m_s.dragStart.reset();
    m_s.dragEnd.reset();
    rebuild();
}

QRect IsoFloorView::roomFromDrag() const
{
    if (!m_s.dragStart || !m_s.dragEnd)
        return {};
    const QPoint a = *m_s.dragStart;
    const QPoint b = *m_s.dragEnd;
    // Both end cells belong to the room, hence the added one: from column 5 back to column 2 gives
    // x 2 and width 4. Taking the minimum makes the drag's direction irrelevant.
    return QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()) + 1,
                 std::abs(a.y() - b.y()) + 1);
}

std::optional<FloorItem> IsoFloorView::lineFromDrag(ItemKind kind) const
{
    if (!m_s.dragStart || !m_s.dragEnd)
        return std::nullopt;
    const QPoint s = *m_s.dragStart;
    const QPoint e = *m_s.dragEnd;
    const int dx = std::abs(e.x() - s.x());
    const int dy = std::abs(e.y() - s.y());
    FloorItem item;
    item.kind = kind;
    // The line follows the longer direction and stays in the row or column where the drag began; a
    // tie runs along x. From (2, 3) to (6, 4) it starts at (2, 3) with w 5 and d 1, and a single
    // cell gives 1 by 1.
    if (dx < dy) {
        item.gx = s.x();
        item.gy = std::min(s.y(), e.y());
        item.w = 1;
        item.d = dy + 1;
    } else {
        item.gx = std::min(s.x(), e.x());
        item.gy = s.y();
        item.w = dx + 1;
        item.d = 1;
    }
    return item;
}

// ---- changes of the selection ----

void IsoFloorView::nudge(int dx, int dy)
{
    if (const std::optional<Device> device = selectedDevice(m_s.selectedKey)) {
        // A device that has not been placed has no cell to move from.
        if (!device->gx || !device->gy)
            return;
        const qint64 id = device->id;
        const qint64 x = *device->gx + dx;
        const qint64 y = *device->gy + dy;
        // No spot check comes first: a step onto a bad cell is refused by the store, and runOp
        // shows the reason and removes the undo entry.
        runOp([&](BraxStore &s) { s.placeDevice(id, x, y); });
        return;
    }
    if (const std::optional<FloorItem> item = selectedItem(m_s.selectedKey)) {
        FloorItemEdit edit;
        edit.gx = item->gx + dx;
        edit.gy = item->gy + dy;
        const qint64 id = item->id;
        runOp([&](BraxStore &s) { s.updateFloorItem(id, edit); });
    }
}

void IsoFloorView::rotateSelected()
{
    if (const std::optional<Device> device = selectedDevice(m_s.selectedKey)) {
        if (!device->gx || !device->gy)
            return;
        const qint64 id = device->id;
        const qint64 x = *device->gx;
        const qint64 y = *device->gy;
        const int rot = (device->rot + 1) % 4;
        // The cell is passed unchanged and the model left empty, so that the rotation is the one
        // new value.
        runOp([&](BraxStore &s) { s.placeDevice(id, x, y, std::nullopt, rot); });
        return;
    }
    if (const std::optional<FloorItem> item = selectedItem(m_s.selectedKey)) {
        if (thin(item->kind) || fixedFootprint(item->kind))
            return;
        FloorItemEdit edit;
        edit.rot = (item->rot + 1) % 4;
        const qint64 id = item->id;
        runOp([&](BraxStore &s) { s.updateFloorItem(id, edit); });
    }
}

void IsoFloorView::duplicateSelected()
{
    // Only floor items can be copied; with a device selected this finds nothing and returns.
    const std::optional<FloorItem> item = selectedItem(m_s.selectedKey);
    if (!item)
        return;
    // A thin item is copied sideways, not along its own length, where the copy would overlap it. A
    // 5 by 1 wall at (2, 3) gets its copy at (2, 4), a 1 by 5 one at (3, 3). Items that are not
    // thin move one cell along x.
    const bool alongX = thin(item->kind) && item->w >= item->d;
    const IsoArea area = hallArea();
    // Keeps the starting cell inside the hall. In a hall 20 wide an item at 19 would go to 20 and
    // is held at 19. The item's extent is not considered here.
    const qint64 x = std::clamp<qint64>(item->gx + (alongX ? 0 : 1), 0, area.w() - 1);
    const qint64 y = std::clamp<qint64>(item->gy + (alongX ? 1 : 0), 0, area.h() - 1);
    FloorItemOptions options;
    options.w = item->w;
    options.d = item->d;
    options.rot = item->rot;
    options.color = item->color;
    options.label = item->label;
    const ItemKind kind = item->kind;
    qint64 id = 0;
    if (runOp([&](BraxStore &s) { id = s.addFloorItem(x, y, kind, options); })) {
        m_s.selectedKey = keyOf("i:", id);
        rebuild();
    }
}

void IsoFloorView::deleteSelected()
{
    if (const std::optional<FloorItem> item = selectedItem(m_s.selectedKey)) {
        const qint64 id = item->id;
        if (runOp([&](BraxStore &s) { s.deleteFloorItem(id); })) {
            // The key would otherwise point to an item that no longer exists.
            m_s.selectedKey.reset();
            rebuild();
        }
        return;
    }
    const std::optional<Device> device = selectedDevice(m_s.selectedKey);
    if (!device)
        return;
    // An open session still needs its device, so the deletion stops before the question is even
    // asked.
    if (m_controller.sessionOf(device->id)) {
        showError(QStringLiteral("این دستگاه نشست باز دارد؛ اول نشست را ببند"));
        return;
    }
    // The answer arrives later, so the callback gets the id by value and a guarded pointer, in
    // case the view is destroyed while the dialog is open.
    const qint64 id = device->id;
    QPointer<IsoFloorView> self(this);
    showConfirmDialog(
        this, QStringLiteral("حذف «") + device->name + QStringLiteral("»؟"),
        QStringLiteral("دستگاه از سالن حذف میشود. سوابق نشستهای قبلی آن در گزارشها میماند."), QStringLiteral("حذف"),
        [self, id](bool confirmed) {
            if (!confirmed || !self)
                return;
            callSafely("IsoFloorView delete", [&] {
                // The device is archived, not erased, and without an undo entry.
                if (!self->runOp([id](BraxStore &s) { s.archiveDevice(id); }, false))
                    return;
                // The snapshots hold the device that is gone.
                self->m_s.undoStack.clear();
                self->m_s.redoStack.clear();
                // The selection may have changed while the dialog was open; another piece chosen
                // meanwhile stays selected.
                if (self->m_s.selectedKey == keyOf("d:", id))
                    self->m_s.selectedKey.reset();
                self->rebuild();
            });
        },
        true);
}

void IsoFloorView::resizeHall(int w, int h)
{
    if (!runOp([w, h](BraxStore &s) { s.resizeHall(w, h); }, false))
        return;
    // The scene has to take on the new size before fit measures it.
    rebuildScene();
    fit();
}

// ---- the placement preview ----

std::optional<IsoGhost> IsoFloorView::ghost()
{
    // An outline that was already worked out is reused, which spares the store the spot checks
    // below.
    if (m_ghost)
        return *m_ghost;
    std::optional<IsoGhost> g;
    if (m_s.edit && m_s.scene) {
        if (m_s.tool == Tool::place && m_s.spec && m_s.hoverCell) {
            const QPoint c = *m_s.hoverCell;
            if (m_s.spec->kind) {
                const ItemKind kind = *m_s.spec->kind;
                std::optional<bool> horizontal;
                if (isWallMounted(kind)) {
                    try {
                        horizontal = m_controller.store().wallRunsHorizontally(c.x(), c.y());
                    } catch (const std::exception &) {
                        // Read as a wall along x.
                    }
                }
                // Put together with the same placeSize and placeRotation as in placeAt, so the
                // preview has the size and rotation that a click would store.
                FloorItem item;
                item.kind = kind;
                item.gx = c.x();
                item.gy = c.y();
                std::tie(item.w, item.d) = placeSize(kind, horizontal);
                item.rot = placeRotation(kind, m_s.placeRot);
                // Outlines are worked out and tested in hall cells and turned to the view's
                // rotation only at the end. The store knows nothing of that rotation.
                g = toViewGhost(itemGhost(item), m_s.rot);
            } else {
                const DeviceModel model = *m_s.spec->model;
                const int rot = m_s.placeRot;
                const auto [fw, fd] = footprint(model, rot);
                IsoGhost hall;
                hall.x0 = c.x();
                hall.y0 = c.y();
                hall.x1 = c.x() + fw;
                hall.y1 = c.y() + fd;
                hall.prims = deviceModelPrims(model, c.x(), c.y(), rot);
                // The same question placeAt asks before it stores a device.
                hall.valid = !check([&](BraxStore &s) { return s.deviceSpotError(c.x(), c.y(), model, rot); });
                g = toViewGhost(hall, m_s.rot);
            }
        } else if ((m_s.tool == Tool::wall || m_s.tool == Tool::glass || m_s.tool == Tool::led) && m_s.dragStart &&
                   m_s.dragEnd) {
            const ItemKind kind = m_s.tool == Tool::wall    ? ItemKind::wall
                                  : m_s.tool == Tool::glass ? ItemKind::glass
                                                            : ItemKind::ledStrip;
            if (const std::optional<FloorItem> line = lineFromDrag(kind))
                g = toViewGhost(itemGhost(*line), m_s.rot);
        } else if (m_s.tool == Tool::room && m_s.dragStart && m_s.dragEnd) {
            const QRect r = roomFromDrag();
            IsoGhost hall;
            hall.x0 = r.x();
            hall.y0 = r.y();
            hall.x1 = r.x() + r.width();
            hall.y1 = r.y() + r.height();
            // Repeats the minimum from finishDrawing; the two must change together or the preview
            // would promise a room that is then refused. The room's outline has no primitives.
            hall.valid = r.width() >= 3 && r.height() >= 3;
            g = toViewGhost(hall, m_s.rot);
        } else if (m_s.movingKey && m_s.movePreview) {
            // The scene's own coordinates are already those of the turned view, as fit projects
            // them directly, so toViewGhost must not be applied again. Validity still comes from
            // the hall cell in moveValid.
            if (const IsoPlaced *e = m_s.scene->byKey(*m_s.movingKey)) {
                IsoGhost view;
                view.x0 = e->x0;
                view.y0 = e->y0;
                view.x1 = e->x1;
                view.y1 = e->y1;
                view.valid = moveValid();
                g = view;
            }
        }
    }
    m_ghost = g;
    return g;
}

// Builds the preview of one item in hall cells. It is valid when the footprint lies in the hall
// and the rules for its kind raise no objection.
IsoGhost IsoFloorView::itemGhost(const FloorItem &item)
{
    const auto [fw, fd] = item.footprint();
    IsoGhost g;
    g.x0 = double(item.gx);
    g.y0 = double(item.gy);
    g.x1 = double(item.gx + fw);
    g.y1 = double(item.gy + fd);
    const bool inBounds = inHall(CellRect{item.gx, item.gy, fw, fd});
    // A zone is previewed by its rectangle alone.
    if (item.kind != ItemKind::zone) {
        WallNet net = WallNet::fromItems(m_s.items);
        // The net is a local one made of the present items plus this one, so the preview can join
        // up with its neighbours while m_s.items stays untouched.
        net.add(item);
        IsoStyle style;
        // Automatic wall height is previewed as tall; only the low mode draws it low.
        style.wallHeight = m_s.wallMode == WallMode::low ? IsoStyle::lowWall : IsoStyle::tallWall;
        g.prims = prims(item, style, net);
    }
    bool passes = true;
    if (item.kind == ItemKind::door) {
        // An id of 0 marks an item not stored yet, which has no entry of its own to ignore.
        const std::optional<qint64> ignore = item.id != 0 ? std::optional<qint64>(item.id) : std::nullopt;
        passes = !check([&](BraxStore &s) { return s.doorError(item.gx, item.gy, ignore); });
    }
    // Asked only if nothing has failed so far, which saves a needless question to the store.
    if (passes && isWallMounted(item.kind))
        passes = !check([&](BraxStore &s) { return s.wallMountError(item.gx, item.gy, fw, fd); });
    g.valid = inBounds && passes;
    return g;
}

// ---- what the panels choose ----

void IsoFloorView::setEdit(bool on)
{
    // Comes first, so that no half-finished drag survives into the other mode.
    cancelGesture();
    m_s.edit = on;
    m_s.tool = Tool::select;
    m_s.spec.reset();
    m_s.selectedKey.reset();
    rebuild();
    // Refit around (or between) the panels once they stand.
    QTimer::singleShot(0, this, [this] { callSafely("IsoFloorView fit", [this] { fit(); }); });
}

void IsoFloorView::chooseTool(Tool tool)
{
    m_s.tool = tool;
    // A spec belongs to the placing tool and a selection to the select tool, so changing tools
    // drops whichever no longer applies.
    if (tool != Tool::place)
        m_s.spec.reset();
    if (tool != Tool::select)
        m_s.selectedKey.reset();
    rebuild();
}

void IsoFloorView::armSpec(const Spec &spec)
{
    m_s.tool = Tool::place;
    m_s.spec = spec;
    // Each newly armed piece starts unturned, whatever rotation the last one had.
    m_s.placeRot = 0;
    m_s.selectedKey.reset();
    rebuild();
}

void IsoFloorView::turnPlacement()
{
    // Four turns come back to 0. Kinds that placeRotation holds at 0 do not show the turn, but it
    // is still counted.
    m_s.placeRot = (m_s.placeRot + 1) % 4;
    rebuild();
}
