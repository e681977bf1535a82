#pragma once

#include "features/dashboard/dash_tab.h"

#include <QWidget>

#include <functional>
#include <vector>

class DashTabEntry;
class QVBoxLayout;

// The wide dashboard's list of its offered tabs, 204 px wide, one row each;
// a tap makes that tab current.
class DashSideList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listWidth = 204;

    explicit DashSideList(std::function<void(DashTab)> onTab, QWidget *parent = nullptr);

    // The rows are made again only when the offered tabs change.
    void show(const std::vector<DashTab> &tabs, DashTab current);
    const std::vector<DashTab> &tabs() const { return m_tabs; }

private:
    std::function<void(DashTab)> m_onTab;
    QVBoxLayout *m_rows;
    std::vector<DashTab> m_tabs;
    std::vector<DashTabEntry *> m_entries;
};
