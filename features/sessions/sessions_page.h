#pragma once

#include "core/store.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class ChipChoice;
class DropDown;
class FloorController;
class KpiCard;
class QScrollArea;
class SessionList;

// The closed sessions of a period, of all devices or one, under three
// totals: how many, the play time and the money received. The totals cover
// the whole period; the list shows its newest 500. It reads the store when
// made and when a filter changes, and writes nothing.
class SessionsPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listLimit = 500;
    static inline const QString removedDevice = QStringLiteral("دستگاه حذفشده");

    explicit SessionsPage(FloorController &floor, QWidget *parent = nullptr);

    // 0 today, 1 the last 7 days, 2 the last 30 days, 3 all time.
    void setPeriod(int period);
    void setDevice(std::optional<qint64> deviceId);
    int period() const { return m_period; }
    std::optional<qint64> deviceId() const { return m_deviceId; }

    // Reads the rows and the totals of the filters.
    void load();
    // The start of a period counted from the local midnight of now; none
    // for all time.
    static std::optional<QDateTime> periodStart(int period, const QDateTime &now);
    // A device's name, or "دستگاه حذفشده" when the controller has none.
    QString nameOf(qint64 deviceId) const;

    const std::vector<SessionRow> &rows() const { return m_rows; }
    const BraxStore::SessionTotals &totals() const { return m_totals; }
    ChipChoice *periods() const { return m_periods; }
    DropDown *devices() const { return m_devices; }
    KpiCard *card(int index) const { return m_cards[std::size_t(index)]; }
    SessionList *list() const { return m_list; }
    QWidget *emptyState() const { return m_empty; }

private:
    void showRows();

    FloorController &m_floor;
    int m_period = 0;
    std::optional<qint64> m_deviceId;
    std::vector<SessionRow> m_rows;
    BraxStore::SessionTotals m_totals;
    // The drop-down's devices after its first entry.
    std::vector<qint64> m_deviceIds;

    ChipChoice *m_periods;
    DropDown *m_devices;
    std::array<KpiCard *, 3> m_cards{};
    QScrollArea *m_scroll;
    SessionList *m_list;
    QWidget *m_empty;
};
