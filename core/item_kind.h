#pragma once

#include <QString>

#include <array>
#include <optional>

// The kinds of floor item, stored by member name; declaration order is the
// index. Each kind carries a label, a category, a default size and two shape
// flags (see the accessors below).
enum class ItemKind {
    wall,
    glass,
    door,
    zone,
    table,
    chair,
    sofa,
    counter,
    tv,
    fridge,
    drinkFridge,
    plant,
    bin,
    ledStrip,
    painting,
    neon,
    cashier,
    office,
};

// The groups of the editor's catalogue.
enum class ItemCategory { structure, furniture, decor, staff };

inline constexpr int itemKindCount = 18;

// Every kind in index order.
const std::array<ItemKind, itemKindCount> &allItemKinds();

QString name(ItemKind kind);
QString label(ItemKind kind);
ItemCategory category(ItemKind kind);
// The size (w along x, d along y) of a new item when none is given.
int defaultW(ItemKind kind);
int defaultD(ItemKind kind);
// One cell thick: w or d must be 1.
bool thin(ItemKind kind);
// A rotation never swaps w and d.
bool fixedFootprint(ItemKind kind);
// Must lie on wall or glass cells (LED strips and paintings).
bool isWallMounted(ItemKind kind);
// The largest rotation value the kind takes (15 for wall-mounted kinds, whose
// rotation is read bit by bit, 3 for the others).
int maxRotation(ItemKind kind);

// The kind whose name equals the text exactly, or none.
std::optional<ItemKind> itemKindByName(const QString &text);

QString label(ItemCategory category);
