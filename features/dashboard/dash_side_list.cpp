/*
 * Keeps a row for each offered tab and marks the current one. A tap only calls onTab; the mark
 * moves when show is next called with the new current tab.
 */
#include "features/dashboard/dash_side_list.h"

#include "features/dashboard/dash_tab_entry.h"

#include <QVBoxLayout>

DashSideList::DashSideList(std::function<void(DashTab)> onTab, QWidget *parent)
    : QWidget(parent), m_onTab(std::move(onTab))
{
    setObjectName(QStringLiteral("dashSideList"));
    setFixedWidth(listWidth);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(12, 14, 12, 14);
    m_rows->setSpacing(6);
    m_rows->addStretch(1);
}

void DashSideList::show(const std::vector<DashTab> &tabs, DashTab current)
{
    if (tabs != m_tabs) {
        for (DashTabEntry *entry : m_entries) {
            m_rows->removeWidget(entry);
            entry->hide();
            entry->deleteLater();
        }
        m_entries.clear();
        m_tabs = tabs;
        int at = 0;
        for (DashTab tab : tabs) {
            auto *entry = new DashTabEntry(tab, false, [this, tab] { m_onTab(tab); }, this);
            // Inserting from index 0 keeps the rows in order and above the stretch added in the
            // constructor.
            m_rows->insertWidget(at++, entry);
            m_entries.push_back(entry);
        }
    }
    // Runs on every call, since the current tab can change while the rows stay.
    for (DashTabEntry *entry : m_entries)
        entry->setCurrent(entry->tab() == current);
}
