#pragma once

#include "core/models.h"
#include "core/telemetry_book.h"
#include "tavrin_lan/update_progress.h"

#include <QWidget>

#include <functional>
#include <optional>

class IconButton;
class QVBoxLayout;
class TapArea;
class TelemetryStrip;
class TextView;
class UpdateBar;

// One paired PC on the agents page: a dot (online or not), its name and
// status line, the device it is bound to (a menu), the actions menu, and
// under them its update progress and, while online, its health strip. The
// page keeps one per agent and hands it what changed.
class AgentRowView : public QWidget
{
    Q_OBJECT

public:
    struct Data
    {
        AgentRow row;
        bool online = false;
        std::optional<QString> version;
        std::optional<UpdateProgress> progress;
        QList<AgentTelemetry> history;
        QList<TelemetryAlert> alerts;
        // The bound device's name when it is in the floor's list.
        std::optional<QString> deviceName;
    };

    // onDeviceMenu and onActions get the row and the button to open at.
    AgentRowView(std::function<void(AgentRowView *, QWidget *)> onDeviceMenu,
                 std::function<void(AgentRowView *, QWidget *)> onActions, QWidget *parent = nullptr);

    void setData(const Data &data);
    const Data &data() const { return m_data; }
    QString agentId() const { return m_data.row.id; }

    // «آنلاین، نسخه ۱.۴.۲», «هنوز وصل نشده», «آخرین اتصال ۵ آذر، ۰۹:۰۵».
    static QString statusText(const Data &data);

    TextView *nameView() const { return m_name; }
    TextView *statusView() const { return m_status; }
    TapArea *deviceButton() const { return m_device; }
    IconButton *actionsButton() const { return m_actions; }
    UpdateBar *updateBar() const { return m_updateBar; }
    TelemetryStrip *strip() const { return m_strip; }
    // The device menu's text: the device's name, or the hint.
    QString deviceText() const;

private:
    Data m_data;
    bool m_first = true;
    QWidget *m_dot;
    TextView *m_name;
    TextView *m_status;
    TapArea *m_device;
    IconButton *m_actions;
    QWidget *m_below;
    QVBoxLayout *m_belowColumn;
    UpdateBar *m_updateBar = nullptr;
    TelemetryStrip *m_strip = nullptr;
};
