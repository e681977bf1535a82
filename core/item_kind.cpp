/*
 * Holds the fixed properties of every item kind in one table and answers all questions about a
 * kind from it. The kind's enum value is the row index, so lookups are direct, and only the search
 * by name walks the rows. Rules that are not columns, such as wall mounting and the rotation
 * limit, are worked out by small functions.
 */
#include "core/item_kind.h"

#include <cstddef>

namespace {

struct KindInfo
{
    const char *name;
    const char *label;
    ItemCategory category;
    int defaultW;
    int defaultD;
    bool thin;
    bool fixedFootprint;
};

using C = ItemCategory;

// Rows must stand in the order of the ItemKind enum; a row out of place would give two kinds each
// other's properties. A new kind needs its row at the matching position.
const KindInfo kKinds[itemKindCount] = {
    {"wall", "دیوار", C::structure, 1, 1, true, false},
    {"glass", "پارتیشن شیشهای", C::structure, 1, 1, true, false},
    {"door", "درب", C::structure, 1, 1, false, false},
    {"zone", "کف و فرش اتاق", C::structure, 4, 3, false, true},
    {"table", "میز", C::furniture, 2, 1, false, false},
    {"chair", "صندلی", C::furniture, 1, 1, false, false},
    {"sofa", "مبل", C::furniture, 2, 1, false, false},
    {"counter", "پیشخوان", C::furniture, 3, 1, true, false},
    {"tv", "تلویزیون", C::furniture, 2, 1, false, false},
    {"fridge", "یخچال بوفه", C::furniture, 1, 1, false, false},
    {"drinkFridge", "یخچال نوشیدنی", C::furniture, 1, 1, false, false},
    {"plant", "گلدان", C::decor, 1, 1, false, false},
    {"bin", "سطل اشغال", C::decor, 1, 1, false, false},
    {"ledStrip", "ریسهٔ RGB", C::decor, 3, 1, true, false},
    {"painting", "تابلو", C::decor, 2, 1, true, false},
    {"neon", "چراغ نئونی", C::decor, 1, 1, false, false},
    {"cashier", "صندوق", C::staff, 2, 2, false, false},
    {"office", "مدیریت گیمنت", C::staff, 2, 2, false, false},
};

// Indexed by the ItemCategory value, so the order must follow that enum.
const char *const kCategoryLabels[] = {"ساختار", "مبلمان", "دکور", "بخشهای گیمنت"};

const KindInfo &info(ItemKind kind)
{
    return kKinds[static_cast<std::size_t>(kind)];
}

} // namespace

const std::array<ItemKind, itemKindCount> &allItemKinds()
{
    // Filled once on the first call and kept for the program's life, so the returned reference
    // stays valid.
    static const std::array<ItemKind, itemKindCount> kinds = [] {
        std::array<ItemKind, itemKindCount> all{};
        for (int i = 0; i < itemKindCount; ++i)
            all[static_cast<std::size_t>(i)] = static_cast<ItemKind>(i);
        return all;
    }();
    return kinds;
}

QString name(ItemKind kind)
{
    return QString::fromLatin1(info(kind).name);
}

QString label(ItemKind kind)
{
    return QString::fromUtf8(info(kind).label);
}

ItemCategory category(ItemKind kind)
{
    return info(kind).category;
}

int defaultW(ItemKind kind)
{
    return info(kind).defaultW;
}

int defaultD(ItemKind kind)
{
    return info(kind).defaultD;
}

bool thin(ItemKind kind)
{
    return info(kind).thin;
}

bool fixedFootprint(ItemKind kind)
{
    return info(kind).fixedFootprint;
}

bool isWallMounted(ItemKind kind)
{
    return kind == ItemKind::ledStrip || kind == ItemKind::painting;
}

// Wall decor may use four bits of rot: a painting keeps its side in bit 0 and its design in bits 1
// to 3, so design 7 on side 1 is 15. Other kinds have the values 0 to 3.
int maxRotation(ItemKind kind)
{
    return isWallMounted(kind) ? 15 : 3;
}

// The reverse of name(): the match is exact and case-sensitive, so "drinkFridge" is found, while
// "drinkfridge" or an empty text gives none.
std::optional<ItemKind> itemKindByName(const QString &text)
{
    for (int i = 0; i < itemKindCount; ++i) {
        if (text == QLatin1String(kKinds[i].name))
            return static_cast<ItemKind>(i);
    }
    return std::nullopt;
}

QString label(ItemCategory category)
{
    return QString::fromUtf8(kCategoryLabels[static_cast<std::size_t>(category)]);
}
