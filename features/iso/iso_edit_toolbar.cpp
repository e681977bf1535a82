/*
 * Lays out the tool buttons with undo and redo after them, and brings the view's state back onto
 * them in refresh(). Taps go straight to the view; the toolbar itself remembers no tool. Buttons
 * are known by position: 0 to 4 are the tools, 5 is undo and 6 is redo.
 */
#include "features/iso/iso_edit_toolbar.h"

#include "features/iso/iso_floor_view.h"
#include "features/iso/iso_tool_button.h"

#include <QHBoxLayout>

IsoEditToolbar::IsoEditToolbar(IsoFloorView &view, QWidget *parent) : IsoPanel(parent), m_view(view)
{
    setObjectName(QStringLiteral("isoEditToolbar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(2);
    IsoFloorView *v = &view;
    using Tool = IsoFloorView::Tool;
    const struct
    {
        const char *icon;
        const char *tooltip;
        Tool tool;
    } tools[] = {
        {"near_me", "انتخاب و جابهجایی", Tool::select},
        {"horizontal_rule", "کشیدن دیوار (کلیک و بکش)", Tool::wall},
        {"border_vertical", "پارتیشن شیشهای", Tool::glass},
        {"lightbulb", "ریسهٔ RGB: روی دیوار بکش", Tool::led},
        {"meeting_room", "ساخت اتاق (VIP): یک مستطیل بکش", Tool::room},
    };
    std::size_t i = 0;
    for (const auto &t : tools) {
        // Copied out of the local table because the button's action outlives both the loop and the
        // table.
        const Tool tool = t.tool;
        m_buttons[i] = new IsoToolButton(QString::fromLatin1(t.icon), QString::fromUtf8(t.tooltip),
                                         [v, tool] { v->chooseTool(tool); }, false, this);
        row->addWidget(m_buttons[i]);
        ++i;
    }
    row->addSpacing(10);
    // Undo and redo start without an action; the refresh() at the end of the constructor gives
    // them one if their stack holds something.
    m_buttons[5] = new IsoToolButton(QStringLiteral("undo"), QStringLiteral("برگشت (Ctrl+Z)"), {}, false, this);
    m_buttons[6] = new IsoToolButton(QStringLiteral("redo"), QStringLiteral("جلو (Ctrl+Y)"), {}, false, this);
    row->addWidget(m_buttons[5]);
    row->addWidget(m_buttons[6]);
    refresh();
}

void IsoEditToolbar::refresh()
{
    const IsoFloorViewState &s = m_view.state();
    IsoFloorView *v = &m_view;
    // The order has to match the constructor's table, or choosing one tool would mark another
    // tool's button as active.
    const IsoFloorView::Tool tools[] = {IsoFloorView::Tool::select, IsoFloorView::Tool::wall,
                                        IsoFloorView::Tool::glass, IsoFloorView::Tool::led,
                                        IsoFloorView::Tool::room};
    for (std::size_t i = 0; i < 5; ++i)
        m_buttons[i]->setActive(s.tool == tools[i]);
    // An empty stack gives the button an empty action, so this has to run again whenever either
    // stack changes.
    m_buttons[5]->setOnTap(s.undoStack.empty() ? TapArea::Action() : TapArea::Action([v] { v->undoNow(); }));
    m_buttons[6]->setOnTap(s.redoStack.empty() ? TapArea::Action() : TapArea::Action([v] { v->redoNow(); }));
}
