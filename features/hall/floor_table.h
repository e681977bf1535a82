#pragma once

#include "core/models.h"
#include "ui/kit/row_list_view.h"

#include <QDateTime>

#include <vector>

class AgentManager;
class FloorController;

// The table view of the floor page: one row per device given, in the given
// order, with its kind, name, live state, the customer of its open session,
// the played time and the amount so far, and a chevron. State, customer,
// time and amount follow the controller's clock every second; a tap on a row
// opens the device's dashboard. A row is read again at a new second only
// when it is painted or asked for, so a big hall costs only the rows on
// screen; at a new second only the cells on screen whose text changed are
// painted again, their digits from glyphs shaped once.
class FloorTable : public RowListView
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 56;
    static inline const QString guest = QStringLiteral("مهمان");
    static inline const QString noSession = QStringLiteral("—");

    // What a row shows now.
    struct Row
    {
        Device device;
        DeviceState state = DeviceState::free;
        QString customer;
        bool hasSession = false;
        QString time;   // H:MM:SS, Persian digits
        QString amount; // formatToman
    };

    FloorTable(FloorController &floor, AgentManager *agents, QWidget *parent = nullptr);

    // The devices to list (ids of the controller's devices, in order).
    void setDevices(const std::vector<qint64> &ids);
    // Reads the rows again (when painted or asked for next).
    void refresh();
    // The rows at the controller's now.
    const std::vector<Row> &rows() const;

    QSize sizeHint() const override;

protected:
    int rowCount() const override { return int(m_rows.size()); }
    void paintRow(QPainter &p, int index, const QRectF &row) override;
    void tapRow(int index, const QPoint &at) override;

private:
    // The cells of a row whose texts follow the clock.
    struct LiveCells
    {
        QRectF time, amount;
    };
    LiveCells liveCells(const QRectF &row) const;
    // A new second: repaints the cells on screen whose texts moved on.
    void onTick();
    // Reads row i again when it was read at another second.
    void freshen(std::size_t i) const;

    FloorController &m_floor;
    AgentManager *m_agents;
    mutable std::vector<Row> m_rows;
    // The clock's value each row was read at (invalid: to be read).
    mutable std::vector<QDateTime> m_readAt;
};
