#pragma once

#include "core/iso/prim.h"
#include "core/item_kind.h"
#include "features/iso/iso_panel.h"

#include <vector>

class IsoCatalogueTile;
class IsoFloorView;
class QScrollArea;

// The floor view's catalogue in edit mode: the five device models, then the
// item kinds by category (walls and glass have tools of their own), each a
// tile that arms the place tool.
class IsoCatalogue : public IsoPanel
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 232;

    IsoCatalogue(IsoFloorView &view, QWidget *parent = nullptr);

    // Marks the armed tile.
    void refresh();
    const std::vector<IsoCatalogueTile *> &tiles() const { return m_tiles; }
    // The tile of a label, or null.
    IsoCatalogueTile *tile(const QString &label) const;
    QScrollArea *scrollArea() const { return m_scroll; }

    // The primitives of a kind's drawing.
    static Prims itemThumb(ItemKind kind);

private:
    IsoFloorView &m_view;
    QScrollArea *m_scroll = nullptr;
    std::vector<IsoCatalogueTile *> m_tiles;
};
