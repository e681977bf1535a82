#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class BraxApp;
class FloorController;

// The shell's first page: on a hall without devices a welcome card that leads
// to the quick set-up or the devices page; otherwise, live, the day's key
// figures and the running sessions by nearest end.
class DashboardPage : public QWidget
{
    Q_OBJECT

public:
    DashboardPage(BraxApp &app, FloorController &floor, std::function<void(int)> onNavigate,
                  QWidget *parent = nullptr);

private:
    BraxApp &m_app;
    QPointer<FloorController> m_floor;
    std::function<void(int)> m_onNavigate;
};
