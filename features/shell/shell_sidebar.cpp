/*
 * Builds the navigation column once and then updates it in place. The handler given to an entry
 * just calls onSelect; the highlight moves when setCurrent is called with the new page. Two change
 * signals keep the rest up to date: the app's for the gamenet name and the floor controller's for
 * the session count.
 */
#include "features/shell/shell_sidebar.h"

#include "core/brax_app.h"
#include "core/floor_controller.h"
#include "core/gamenet_gate.h"
#include "features/shell/nav_item.h"
#include "ui/brand/brand_lockup.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

Sidebar::Sidebar(Page current, std::function<void(Page)> onSelect, BraxApp &app, FloorController &floor,
                 QWidget *parent)
    : GlassPanel(parent), m_app(app), m_floor(&floor)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(sidebarWidth);
    setPadding(QMargins(12, 18, 12, 12));
    QVBoxLayout *column = contentLayout();

    auto *brand = new BrandLockup(40, this);
    column->addWidget(brand, 0, Qt::AlignLeading);
    column->addSpacing(10);
    m_name = new TextView(QString(), TextRole::smallLabel().withHeight(1.5), &LauncherPalette::textMuted,
                          this);
    m_name->setWrap(true);
    m_name->setMaxLines(2);
    // Qt mirrors a plain AlignRight in right-to-left layouts; AlignAbsolute keeps the name on the
    // right in whichever direction refreshName sets.
    m_name->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    m_name->setObjectName(QStringLiteral("gamenet-name"));
    column->addWidget(m_name);
    column->addSpacing(14);

    auto *listBody = new QWidget;
    listBody->setAutoFillBackground(false);
    auto *entries = new QVBoxLayout(listBody);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(4);
    // Serves both the scrolling list and the settings entry below it, so m_items covers settings
    // too and setCurrent and item() reach it. Each entry keeps its own copy of onSelect, because
    // the parameter is gone by the time of a click.
    const auto add = [&](Page page, QVBoxLayout *into) {
        auto *item = new NavItem(page, page == current, [onSelect, page] { onSelect(page); });
        m_items.push_back(item);
        into->addWidget(item);
    };
    for (const PageEntry &entry : shellPages())
        if (entry.page != Page::settings)
            add(entry.page, entries);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    entries->addStretch(1);
    m_list = newKitScrollArea(this);
    m_list->setObjectName(QStringLiteral("sidebar-list"));
    setKitScrollContent(m_list, listBody);
    column->addWidget(m_list, 1);
    column->addSpacing(8);
    add(Page::settings, column);

    connect(&floor, &FloorController::changed, this, &Sidebar::refreshCount);
    connect(&app, &BraxApp::changed, this, &Sidebar::refreshName);
    // The signals report later changes only, so the first values are filled in here. refreshCount
    // looks up the floor entry and must run after the entries have been added.
    refreshName();
    refreshCount();
}

void Sidebar::setCurrent(Page page)
{
    for (NavItem *item : m_items)
        item->setSelected(item->page() == page);
}

NavItem *Sidebar::item(Page page) const
{
    for (NavItem *item : m_items)
        if (item->page() == page)
            return item;
    return nullptr;
}

void Sidebar::refreshName()
{
    const auto &selected = m_app.gate().selected();
    const QString name = selected ? selected->name : QString();
    // Qt does not count an empty string as right-to-left, so the empty name is tested separately.
    m_name->setDirection(name.isRightToLeft() || name.isEmpty() ? Qt::RightToLeft : Qt::LeftToRight);
    m_name->setText(name);
}

void Sidebar::refreshCount()
{
    // The QPointer becomes null once the controller is destroyed; the last count then stays on the
    // entry.
    if (!m_floor)
        return;
    item(Page::floor)->setCount(int(m_floor->sessions().size()));
}
