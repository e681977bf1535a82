#pragma once

#include "core/models.h"

#include <QWidget>

class DeviceDashboardState;

// The body of one dashboard tab. The dashboard calls rebuild on every build
// while the tab is shown, with the device as the snapshot has it now and the
// width handed to the body; a body keeps its editors and their focus across
// rebuilds and makes the rest again.
class DashTabBody : public QWidget
{
    Q_OBJECT

public:
    explicit DashTabBody(DeviceDashboardState &state, QWidget *parent = nullptr);

    virtual void rebuild(const Device &device, int width) = 0;

protected:
    DeviceDashboardState &m_state;
};
