#pragma once

#include "core/floor_item.h"
#include "core/floor_snapshot.h"
#include "core/iso/iso_scene.h"
#include "core/models.h"

#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// What the isometric floor view shows and edits: the view (rotation, zoom,
// pan, wall mode, switches), the editor (tool, what is being placed, the
// selection, undo and redo) and the gesture under way. Cells are hall cells
// (not turned by the view).
struct IsoFloorViewState
{
    // The editor's tools; the order counts (select, the four drawing tools,
    // then place).
    enum class Tool { select, wall, glass, led, room, place };

    // What the place tool puts down: an item kind or a device model.
    struct Spec
    {
        std::optional<ItemKind> kind;
        std::optional<DeviceModel> model;

        static Spec ofKind(ItemKind kind) { return {kind, std::nullopt}; }
        static Spec ofModel(DeviceModel model) { return {std::nullopt, model}; }
        // The kind's label, else the model's.
        QString label() const;

        bool operator==(const Spec &) const = default;
    };

    // Switches, read from and stored in the gamenet's meta table.
    bool animate = true;
    bool guests = true;
    bool pixel = false;

    // Animation time in seconds and the last time published.
    double time = 0;
    double lastTick = 0;

    std::vector<FloorItem> items;
    std::optional<IsoScene> scene;
    std::optional<QString> sceneSignature;

    QSizeF viewSize;
    int rot = 0;
    double zoom = 1.0;
    QPointF pan;
    bool needsFit = true;
    WallMode wallMode = WallMode::autoHeight;
    bool showLabels = true;

    bool edit = false;
    Tool tool = Tool::select;
    std::optional<Spec> spec;
    int placeRot = 0;
    std::optional<QString> selectedKey;
    std::optional<QPoint> hoverCell;

    // Newest last; the undo stack keeps at most maxUndo.
    static constexpr std::size_t maxUndo = 60;
    std::vector<FloorSnapshot> undoStack;
    std::vector<FloorSnapshot> redoStack;

    // The gesture from a press to its release.
    std::optional<QPointF> downPos;
    std::optional<QPointF> lastPos;
    bool dragged = false;
    bool panning = false;
    std::optional<QPoint> dragStart;
    std::optional<QPoint> dragEnd;
    std::optional<QString> movingKey;
    std::optional<QPoint> moveOrigin;
    std::optional<QPoint> movePreview;
    std::optional<QString> pressedDeviceKey;
    std::optional<ItemKind> pressedItemKind;
};
