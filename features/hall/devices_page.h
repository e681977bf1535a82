#pragma once

#include "core/models.h"

#include <QWidget>

#include <optional>

class FloorController;
class QScrollArea;
class QVBoxLayout;

// The devices page: the group cards and the device rows of the hall, each
// opening its editor, with the new group, new device and quick set-up
// actions. It redraws on every change of the controller.
class DevicesPage : public QWidget
{
    Q_OBJECT

public:
    explicit DevicesPage(FloorController &floor, QWidget *parent = nullptr);

    void editDevice(const std::optional<Device> &device);
    void editGroup(const std::optional<DeviceGroup> &group);
    void quickSetup();
    void rebuild();

    // The current content (replaced by every rebuild).
    QWidget *content() const { return m_content; }

private:
    QWidget *buildGroups();
    QWidget *buildDevices();

    FloorController &m_floor;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
};
