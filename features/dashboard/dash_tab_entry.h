#pragma once

#include "features/dashboard/dash_tab.h"
#include "ui/buttons/tap_area.h"

// One tab's row on the dashboard's side list: the tab's icon and label. The
// current tab's row is filled with accent at 18 % and outlined in accent,
// its icon in accent and its label in text, heavier; the others are bare,
// icon and label muted.
class DashTabEntry : public TapArea
{
    Q_OBJECT

public:
    DashTabEntry(DashTab tab, bool current, Action onTap, QWidget *parent = nullptr);

    DashTab tab() const { return m_tab; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    QSize sizeHint() const override { return QSize(204, 46); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DashTab m_tab;
    bool m_current;
};
