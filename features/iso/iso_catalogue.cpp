/*
 * Lists what can be added to the hall as tiles under section titles: first the device models, then
 * the item kinds by category. The tiles are made once, in the constructor, and collected in
 * m_tiles. A tap arms the tile's spec on the view, and refresh reads the view's state back to mark
 * the armed tile, so it has to run after the view's tool or spec changes for the mark to follow.
 */
#include "features/iso/iso_catalogue.h"

#include "core/iso/device_prims.h"
#include "core/iso/item_prims.h"
#include "features/iso/iso_catalogue_tile.h"
#include "features/iso/iso_floor_view.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

IsoCatalogue::IsoCatalogue(IsoFloorView &view, QWidget *parent) : IsoPanel(parent), m_view(view)
{
    setObjectName(QStringLiteral("isoCatalogue"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 8);
    m_scroll = newKitScrollArea(this);
    outer->addWidget(m_scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(8);
    column->addWidget(new TextView(QStringLiteral("افزودن به سالن"), TextRole::blockTitle()));
    auto *help = new TextView(QStringLiteral("یکی را انتخاب کن و روی نقشه کلیک کن. با R بچرخان."), TextRole::caption(),
                              &LauncherPalette::textMuted);
    help->setWrap(true);
    column->addWidget(help);

    // Tile callbacks outlive the constructor, so they hold this pointer and a copy of the spec
    // rather than references to locals. The view must outlive the tiles.
    IsoFloorView *v = &view;
    const auto section = [&](const QString &title, const std::vector<std::pair<IsoFloorView::Spec, Prims>> &tiles) {
        column->addSpacing(4);
        column->addWidget(new TextView(title, TextRole::smallLabel(), &LauncherPalette::textMuted));
        auto *wrap = new QWidget;
        auto *flow = new FlowLayout(wrap, 8, 8);
        for (const auto &[spec, prims] : tiles) {
            const IsoFloorView::Spec s = spec;
            auto *tile = new IsoCatalogueTile(spec, prims, [v, s] { v->armSpec(s); }, wrap);
            m_tiles.push_back(tile);
            flow->addWidget(tile);
        }
        column->addWidget(wrap);
    };

    std::vector<std::pair<IsoFloorView::Spec, Prims>> devices;
    for (const DeviceModel m :
         {DeviceModel::pc, DeviceModel::pcVip, DeviceModel::ps5, DeviceModel::xbox, DeviceModel::sim})
        devices.emplace_back(IsoFloorView::Spec::ofModel(m), deviceModelPrims(m, 0, 0, 0));
    section(QStringLiteral("دستگاهها"), devices);
    for (const ItemCategory c :
         {ItemCategory::structure, ItemCategory::furniture, ItemCategory::decor, ItemCategory::staff}) {
        std::vector<std::pair<IsoFloorView::Spec, Prims>> kinds;
        for (const ItemKind k : allItemKinds()) {
            // Walls and glass get no tile here; the rest appear in the order of allItemKinds.
            if (category(k) != c || k == ItemKind::wall || k == ItemKind::glass)
                continue;
            kinds.emplace_back(IsoFloorView::Spec::ofKind(k), itemThumb(k));
        }
        section(label(c), kinds);
    }
    column->addStretch(1);
    setKitScrollContent(m_scroll, content);
}

Prims IsoCatalogue::itemThumb(ItemKind kind)
{
    // A zone is drawn as two flat slabs: the lighter one, 2.6 by 1.6, lies on the 3 by 2 base with
    // a margin of 0.2 on each side.
    if (kind == ItemKind::zone)
        return {prim(0, 0, 0, 3, 2, 0.06, 0xFF3A2E5C), prim(0.2, 0.2, 0.06, 2.6, 1.6, 0.01, 0xFF5B4B8A)};
    FloorItem item;
    item.id = 0;
    item.kind = kind;
    // A thin kind is shown 3 wide and 1 deep, the others at their default size.
    item.w = thin(kind) ? 3 : defaultW(kind);
    item.d = thin(kind) ? 1 : defaultD(kind);
    IsoStyle style;
    style.wallHeight = IsoStyle::tallWall;
    return prims(item, style);
}

void IsoCatalogue::refresh()
{
    const IsoFloorViewState &s = m_view.state();
    // The spec is checked too, since the next line reads through it.
    const bool placing = s.tool == IsoFloorView::Tool::place && s.spec;
    const QString armed = placing ? s.spec->label() : QString();
    // Tiles are matched by label, so labels must differ between specs or several tiles would be
    // marked at once.
    for (IsoCatalogueTile *tile : m_tiles)
        tile->setArmed(placing && tile->label() == armed);
}

IsoCatalogueTile *IsoCatalogue::tile(const QString &label) const
{
    for (IsoCatalogueTile *t : m_tiles) {
        if (t->label() == label)
            return t;
    }
    // No tile bears the label, so callers must expect null.
    return nullptr;
}
