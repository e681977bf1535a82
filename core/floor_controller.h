#pragma once

#include "core/models.h"

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class BraxStore;

// A notice for the operator: a time-up or five-minute warning of a session,
// or one of the agent link's health and connection notices.
struct FloorNotice
{
    QString text;
    bool urgent = false;

    bool operator==(const FloorNotice &) const = default;
};
Q_DECLARE_METATYPE(FloorNotice)

// The live picture of the open gamenet that every screen reads and writes
// through: a snapshot of the hall loaded from the store, a one-second clock,
// the stream of notices and run(), the one guarded way to change hall data.
//
// changed() follows every reload; nowChanged() follows every tick (and only
// the tick). notices() delivers each notice from the event loop, after the
// call that raised it.
class FloorController : public QObject
{
    Q_OBJECT

public:
    // Loads the snapshot at once (a store error propagates) and starts the
    // one-second clock; with autoReloadMs it also reloads at that period.
    explicit FloorController(BraxStore &store, std::optional<int> autoReloadMs = std::nullopt,
                             QObject *parent = nullptr);
    ~FloorController() override;
    FloorController(const FloorController &) = delete;
    FloorController &operator=(const FloorController &) = delete;

    BraxStore &store() const { return m_store; }

    // The clock's value at construction and at the last tick.
    const QDateTime &now() const { return m_now; }

    // The snapshot, each list replaced whole on every reload. Pointers and
    // references into it are valid until the next reload.
    const std::vector<Device> &devices() const { return m_devices; }
    const std::vector<DeviceGroup> &groups() const { return m_groups; }
    const std::vector<Tariff> &tariffs() const { return m_tariffs; }
    // Open sessions, oldest start first.
    const std::vector<SessionRow> &sessions() const { return m_sessions; }
    const std::vector<Product> &products() const { return m_products; }
    const std::vector<Customer> &customers() const { return m_customers; }

    // Devices whose agent program is connected; written by the agent link.
    const QSet<qint64> &onlineDevices() const { return m_onlineDevices; }
    void setOnlineDevices(QSet<qint64> devices);
    // Device id -> the labels of its PC's active health alerts joined by "، ";
    // written by the agent link.
    const QHash<qint64, QString> &deviceAlerts() const { return m_deviceAlerts; }
    void setDeviceAlerts(QHash<qint64, QString> alerts);
    // Puts a notice of another service on the stream; dropped after dispose().
    void addNotice(const FloorNotice &notice);
    // Tells the listeners without a reload: the agent link after it changed
    // the online devices or the alerts.
    void notifyChanged();

    // Brings all six lists up to the database and tells the listeners. Only
    // lists whose table changed since their last read are read again. A list
    // that cannot be read keeps its old value; the first error is rethrown
    // after the others were read and the listeners told of what changed.
    void reload();
    // Runs one store operation and reloads: answers none on success, else the
    // text to show. A failure leaves the snapshot alone unless the operation
    // had committed a change before it failed.
    std::optional<QString> run(const std::function<void()> &action);

    // The clock's step: updates now, then checks the sessions' limits.
    void tick();
    // Raises each session's five-minute warning and time-up notice once per
    // approach to its limit.
    void checkLimits();

    // The device's open session in the snapshot, or null.
    const SessionRow *sessionOf(qint64 deviceId) const;
    // The device's group in the snapshot, or null.
    const DeviceGroup *groupOf(const Device &device) const;
    // The tariff to offer for a new session: the group's, else the first one.
    const Tariff *tariffFor(const Device &device) const;
    // What the open sessions cost at now, buffet lines included.
    qint64 liveTotal() const;
    // Devices that are free at now.
    int freeCount() const;

    // Stops the clock and the reload timer and closes the notice stream; the
    // store may be closed afterwards.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();
    void nowChanged(const QDateTime &now);
    void notices(const FloorNotice &notice);

private:
    void deliver(const FloorNotice &notice);
    void indexSnapshot();
    // The customer list with the given rows read again.
    std::vector<Customer> withCustomers(const std::vector<qint64> &ids) const;

    BraxStore &m_store;
    QDateTime m_now;
    std::vector<Device> m_devices;
    std::vector<DeviceGroup> m_groups;
    std::vector<Tariff> m_tariffs;
    std::vector<SessionRow> m_sessions;
    std::vector<Product> m_products;
    std::vector<Customer> m_customers;
    // Lookups over the snapshot, rebuilt on every reload.
    QHash<qint64, qsizetype> m_deviceAt;
    QHash<qint64, qsizetype> m_sessionOfDevice;
    QSet<qint64> m_openSessionIds;

    QSet<qint64> m_warned;
    QSet<qint64> m_timeUp;
    QSet<qint64> m_onlineDevices;
    QHash<qint64, QString> m_deviceAlerts;

    // What each list was read at: the table's change count on the store's
    // connection and its change stamp in the file (none when unknown), with
    // the file's data version, which tells when another connection wrote.
    enum class Table { devices, groups, tariffs, sessions, products, customers, count };
    struct Stamp
    {
        bool read = false;
        quint64 changes = 0;
        std::optional<qint64> shared;
    };
    std::array<Stamp, static_cast<std::size_t>(Table::count)> m_stamps{};
    std::optional<qint64> m_dataVersion;

    QTimer m_tick;
    QTimer m_autoReload;
    bool m_disposed = false;
};
