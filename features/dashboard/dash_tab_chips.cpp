/*
 * Shows the offered tabs as a sideways scrolling row of chips and reports taps through m_onTab.
 * The tap handler sets no selection: the owner calls show again with the new current tab, and that
 * call marks its chip.
 */
#include "features/dashboard/dash_tab_chips.h"

#include "features/common/option_chip.h"

#include <QHBoxLayout>
#include <QScrollBar>

DashTabChips::DashTabChips(std::function<void(DashTab)> onTab, QWidget *parent)
    : QScrollArea(parent), m_onTab(std::move(onTab))
{
    setObjectName(QStringLiteral("dashTabChips"));
    setFixedHeight(52);
    setFrameShape(QFrame::NoFrame);
    // With no scroll bar the whole 52 px stay with the row, and margins of 8 above and below leave
    // 36 for a chip.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_chipsLayout = new QHBoxLayout(m_row);
    m_chipsLayout->setContentsMargins(14, 8, 14, 8);
    m_chipsLayout->setSpacing(8);
    // The stretch stays last, as chips go in before it at 0, 1, 2, so a short row keeps to the
    // leading edge.
    m_chipsLayout->addStretch(1);
    setWidget(m_row);
}

void DashTabChips::show(const std::vector<DashTab> &tabs, DashTab current)
{
    if (tabs != m_tabs) {
        for (auto &[tab, chip] : m_chips) {
            m_chipsLayout->removeWidget(chip);
            chip->hide();
            // Deletion waits for the event loop, so a chip whose tap led here is not destroyed
            // under its own handler.
            chip->deleteLater();
        }
        m_chips.clear();
        m_tabs = tabs;
        int at = 0;
        for (DashTab tab : tabs) {
            auto *chip = new OptionChip(dashTabLabel(tab), false, [this, tab] { m_onTab(tab); });
            chip->setObjectName(QStringLiteral("tab-") + dashTabName(tab));
            chip->setIcon(dashTabIcon(tab), &LauncherPalette::textMuted);
            m_chipsLayout->insertWidget(at++, chip);
            m_chips.emplace_back(tab, chip);
        }
    }
    for (auto &[tab, chip] : m_chips)
        chip->setSelected(tab == current);
}
