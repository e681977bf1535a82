#pragma once

#include "features/dashboard/dash_tab.h"

#include <QScrollArea>

#include <functional>
#include <vector>

class OptionChip;
class QHBoxLayout;

// The narrow dashboard's tabs: a row of choice chips 52 px high with icon
// and label that scrolls sideways; the current tab's chip is selected, a tap
// makes its tab current.
class DashTabChips : public QScrollArea
{
    Q_OBJECT

public:
    explicit DashTabChips(std::function<void(DashTab)> onTab, QWidget *parent = nullptr);

    // The chips are made again only when the offered tabs change.
    void show(const std::vector<DashTab> &tabs, DashTab current);
    const std::vector<DashTab> &tabs() const { return m_tabs; }

private:
    std::function<void(DashTab)> m_onTab;
    QWidget *m_row;
    QHBoxLayout *m_chipsLayout;
    std::vector<DashTab> m_tabs;
    std::vector<std::pair<DashTab, OptionChip *>> m_chips;
};
