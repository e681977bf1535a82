#pragma once

#include "core/models.h"
#include "ui/kit/color_ref.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class DeviceDashboardState;
class FlowLayout;
class IconButton;
class ModelPainter;
class Pill;
class PrimaryButton;
class TextView;

// The dashboard's header: the device's model in its state colour, its name,
// pills of state, group, model, agent and alert, and, in the wide layout, the
// start button or the running session's clock, amount and customer; a close
// button last. The agent and the group are looked up per build; the state,
// the clock and the amount follow every tick of the floor clock.
class DashHeader : public QWidget
{
    Q_OBJECT

public:
    explicit DashHeader(DeviceDashboardState &state, QWidget *parent = nullptr);

    // Per build of the dashboard.
    void rebuild(const Device &device, bool wide);
    // Per tick of the floor clock.
    void tick(const QDateTime &now);

    DeviceState deviceState() const { return m_deviceState; }
    QString clockText() const;
    QString amountText() const;
    QString customerText() const;
    QStringList pillLabels() const;
    bool showsStart() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DeviceDashboardState &m_state;
    std::optional<Device> m_device;
    bool m_wide = true;
    DeviceState m_deviceState = DeviceState::free;
    ColorRef::Role m_role = &LauncherPalette::success;

    ModelPainter *m_model;
    TextView *m_name;
    QWidget *m_pillBox;
    FlowLayout *m_pills;
    Pill *m_statePill;
    PrimaryButton *m_start;
    QWidget *m_live;
    TextView *m_clock;
    TextView *m_amount;
    TextView *m_customer;
    IconButton *m_close;
};
