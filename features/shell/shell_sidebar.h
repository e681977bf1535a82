#pragma once

#include "features/shell/shell_pages.h"
#include "ui/glass/glass_panel.h"

#include <QPointer>

#include <functional>

class BraxApp;
class FloorController;
class NavItem;
class QScrollArea;
class TextView;

// The shell's sidebar: the brand and the open gamenet's name, a scrolling
// list of the pages and, kept at the bottom, the settings entry. The floor
// entry counts the open sessions; it follows the floor controller.
class Sidebar : public GlassPanel
{
    Q_OBJECT

public:
    static constexpr int sidebarWidth = 224;

    Sidebar(Page current, std::function<void(Page)> onSelect, BraxApp &app, FloorController &floor,
            QWidget *parent = nullptr);

    void setCurrent(Page page);
    NavItem *item(Page page) const;
    QScrollArea *list() const { return m_list; }
    TextView *gamenetName() const { return m_name; }

private:
    void refreshName();
    void refreshCount();

    BraxApp &m_app;
    QPointer<FloorController> m_floor;
    TextView *m_name;
    QScrollArea *m_list;
    std::vector<NavItem *> m_items;
};
