#pragma once

#include "features/shell/shell_pages.h"

#include <QWidget>

class BraxApp;
class IconView;
class Pill;
class TextView;

// The head of the shell's content: the current page's icon and label and,
// while the gate runs on the saved gamenet without a fresh list, the offline
// pill at the far end.
class TopBar : public QWidget
{
    Q_OBJECT

public:
    TopBar(Page page, BraxApp &app, QWidget *parent = nullptr);

    void setPage(Page page);
    Page page() const { return m_page; }
    TextView *label() const { return m_label; }
    // The offline pill, shown while the gate is offline.
    Pill *offlinePill() const { return m_offline; }

private:
    void refreshOffline();

    Page m_page;
    BraxApp &m_app;
    IconView *m_icon;
    TextView *m_label;
    Pill *m_offline;
};
