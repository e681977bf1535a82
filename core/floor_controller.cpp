/*
 * Holds a snapshot of the store's lists in memory and answers the floor's questions from it. A
 * write goes through run(), which performs the action and then calls reload(); that reads again
 * the lists whose tables changed, rebuilds the indexes and emits changed(). A one-second timer
 * moves m_now and compares running sessions with their limits, and notices leave through the event
 * loop. The indexes hold positions in the lists, so a replaced list needs indexSnapshot() before
 * anyone looks something up.
 */
#include "core/floor_controller.h"

#include "base/clock.h"
#include "core/money.h"
#include "core/pricing.h"
#include "core/store.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <string>
#include <string_view>

namespace {

const char *const kFailed = "عملیات انجام نشد؛ دوباره تلاش کن";
// The warning's text names 5 minutes, so the two must change together.
constexpr int kWarnSeconds = 300;
// The stores' table of each list, in the order of FloorController::Table.
constexpr std::array<const char *, 6> kTableNames = {"devices",  "groups",   "tariffs",
                                                     "sessions", "products", "customers"};
constexpr std::size_t kTableCount = kTableNames.size();

} // namespace

FloorController::FloorController(BraxStore &store, std::optional<int> autoReloadMs, QObject *parent)
    : QObject(parent), m_store(store)
{
    // Nothing catches an error here: if the first read fails, construction fails and no timer is
    // started.
    reload();
    m_now = Clock::now();

    m_tick.setInterval(1000);
    // An exception must not travel out of a slot into Qt's event loop, so both timer handlers stop
    // it here.
    connect(&m_tick, &QTimer::timeout, this, [this] {
        try {
            tick();
        } catch (...) {
            // The next tick tries again.
        }
    });
    m_tick.start();

    if (autoReloadMs) {
        m_autoReload.setInterval(*autoReloadMs);
        connect(&m_autoReload, &QTimer::timeout, this, [this] {
            try {
                reload();
            } catch (...) {
                // The snapshot stays as it was; the next period tries again.
            }
        });
        m_autoReload.start();
    }
}

FloorController::~FloorController()
{
    dispose();
}

// Replacing the set emits nothing by itself; notifyChanged() is the separate step that announces
// it.
void FloorController::setOnlineDevices(QSet<qint64> devices)
{
    m_onlineDevices = std::move(devices);
}

void FloorController::setDeviceAlerts(QHash<qint64, QString> alerts)
{
    m_deviceAlerts = std::move(alerts);
}

void FloorController::addNotice(const FloorNotice &notice)
{
    deliver(notice);
}

void FloorController::notifyChanged()
{
    if (!m_disposed)
        emit changed();
}

void FloorController::deliver(const FloorNotice &notice)
{
    if (m_disposed)
        return;
    // The queued call runs after the current code has returned to the event loop, so a receiver
    // cannot re-enter a half-finished operation. The notice is captured by value because the
    // caller's object may be gone by then. The flag is tested again since dispose() may come in
    // between, and Qt drops the call if this object is destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, notice] {
            if (!m_disposed)
                emit notices(notice);
        },
        Qt::QueuedConnection);
}

void FloorController::reload()
{
    // One failing list does not stop the others: the first error is kept and thrown at the end,
    // after the lists that did load have been indexed and announced.
    std::exception_ptr first;
    bool replaced = false;
    // One read transaction: the data version, the stamps and the lists all
    // see the same state of the file.
    m_store.reading([&] {
        // A list is read again when its table may have changed since its last
        // read: a row change on the store's connection, or a commit of another
        // connection (the TV process reads what the main process writes) that
        // moved the table's change stamp.
        std::optional<qint64> version;
        try {
            version = m_store.dataVersion();
        } catch (...) {
            // Read everything; the reads report the error.
        }
        // An unknown version on either side counts as a foreign write. That is the case on the
        // first reload and after one that failed.
        const bool otherWrote = !version || !m_dataVersion || *version != *m_dataVersion;

        std::array<quint64, kTableCount> own{};
        bool ownChanged = false;
        for (std::size_t i = 0; i < kTableCount; ++i) {
            // The counters are taken before the lists are read, so a list is never stamped with a
            // count newer than its contents.
            own[i] = m_store.tableChanges(kTableNames[i]);
            ownChanged = ownChanged || !m_stamps[i].read || m_stamps[i].changes != own[i];
        }
        std::optional<std::map<std::string, qint64, std::less<>>> shared;
        // When neither side wrote, every list is current and the stamps need no query.
        if (otherWrote || ownChanged) {
            try {
                shared = m_store.changeStamps();
            } catch (...) {
                // Without stamps every table counts as changed by others.
            }
        }
        const auto sharedOf = [&](Table which) -> std::optional<qint64> {
            if (!shared)
                return std::nullopt;
            const auto it = shared->find(std::string_view(kTableNames[static_cast<std::size_t>(which)]));
            return it == shared->end() ? std::nullopt : std::optional<qint64>(it->second);
        };
        const auto changedByOthers = [&](Table which) {
            const Stamp &stamp = m_stamps[static_cast<std::size_t>(which)];
            // With a kept stamp of 7, a table now at 7 is unchanged and one at 8 is read again. A
            // missing stamp on either side also leads to a read.
            return otherWrote && (!stamp.shared || sharedOf(which) != stamp.shared);
        };
        const auto current = [&](Table which) {
            const Stamp &stamp = m_stamps[static_cast<std::size_t>(which)];
            return stamp.read && stamp.changes == own[static_cast<std::size_t>(which)] && !changedByOthers(which);
        };

        // The list is assigned only once read() has returned, so a failed read leaves the old
        // contents in place. Clearing stamp.read then makes the next reload try that list again,
        // whatever its counters say.
        auto load = [&](Table which, auto &list, auto read) {
            if (current(which))
                return;
            Stamp &stamp = m_stamps[static_cast<std::size_t>(which)];
            try {
                list = read();
                stamp = {true, own[static_cast<std::size_t>(which)], sharedOf(which)};
                replaced = true;
            } catch (...) {
                stamp.read = false;
                if (!first)
                    first = std::current_exception();
            }
        };
        load(Table::devices, m_devices, [this] { return m_store.devices(); });
        load(Table::groups, m_groups, [this] { return m_store.groups(); });
        load(Table::tariffs, m_tariffs, [this] { return m_store.tariffs(); });
        load(Table::sessions, m_sessions, [this] { return m_store.openSessions(); });
        load(Table::products, m_products, [this] { return m_store.products(); });
        // Customers are many and change a few at a time: when only this
        // connection changed them, only the changed rows are read again while
        // the store still knows which they are.
        const Stamp &customers = m_stamps[static_cast<std::size_t>(Table::customers)];
        std::optional<std::vector<qint64>> changedCustomers;
        if (customers.read && !changedByOthers(Table::customers) &&
            customers.changes != own[static_cast<std::size_t>(Table::customers)])
            changedCustomers = m_store.changedRows("customers", customers.changes);
        if (changedCustomers) {
            // withCustomers() builds its result from the old m_customers, which load() replaces
            // only when the new list is complete.
            load(Table::customers, m_customers, [&] { return withCustomers(*changedCustomers); });
        } else {
            load(Table::customers, m_customers, [this] { return m_store.customers(); });
        }
        // Forgetting the version after a failure makes the next reload compare the shared stamps
        // again instead of trusting that nothing was written.
        m_dataVersion = first ? std::nullopt : version;
    });
    // Indexing comes before the signal because receivers may call sessionOf(), which would
    // otherwise use positions from the old lists.
    if (replaced)
        indexSnapshot();
    // A reload that found nothing new still emits; only one that failed without replacing a list
    // stays silent.
    if (replaced || !first)
        emit changed();
    if (first)
        std::rethrow_exception(first);
}

// Takes the changed customers out of the old list and inserts those the store still returns as
// active. With customers 1, 2, 3, changed ids 2 and 3 and only 2 returned, the result holds 1 and
// 2. The old list must already be in the order of the comparison below, since the insertion uses a
// binary search.
std::vector<Customer> FloorController::withCustomers(const std::vector<qint64> &ids) const
{
    QSet<qint64> changed;
    for (qint64 id : ids)
        changed.insert(id);
    std::vector<Customer> fresh = m_store.activeCustomers(ids);
    std::vector<Customer> list;
    list.reserve(m_customers.size() + fresh.size());
    for (const Customer &c : m_customers) {
        if (!changed.contains(c.id))
            list.push_back(c);
    }
    // The store lists customers by name in the database's binary text order
    // (that of code points); equal names go by id.
    const auto before = [](const Customer &a, const Customer &b) {
        // Comparing QStrings directly goes by UTF-16 units, which differs beyond U+FFFF: U+1F600
        // starts with the unit D83D and would sort before U+FF01, though its code point is
        // greater.
        const QList<uint> x = a.name.toUcs4();
        const QList<uint> y = b.name.toUcs4();
        if (x != y)
            return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
        return a.id < b.id;
    };
    for (Customer &c : fresh)
        list.insert(std::upper_bound(list.begin(), list.end(), c, before), std::move(c));
    return list;
}

void FloorController::indexSnapshot()
{
    m_deviceAt.clear();
    m_deviceAt.reserve(static_cast<qsizetype>(m_devices.size()));
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_devices.size()); ++i)
        m_deviceAt.insert(m_devices[static_cast<std::size_t>(i)].id, i);
    m_sessionOfDevice.clear();
    m_openSessionIds.clear();
    m_sessionOfDevice.reserve(static_cast<qsizetype>(m_sessions.size()));
    m_openSessionIds.reserve(static_cast<qsizetype>(m_sessions.size()));
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_sessions.size()); ++i) {
        const SessionRow &s = m_sessions[static_cast<std::size_t>(i)];
        // If a device has several open sessions, the first in the store's order is the one
        // sessionOf() returns; the id set still holds them all.
        if (!m_sessionOfDevice.contains(s.deviceId))
            m_sessionOfDevice.insert(s.deviceId, i);
        m_openSessionIds.insert(s.id);
    }
}

// Returns none on success, else a text to show: the store's own message for a StoreException, the
// general one for other errors.
std::optional<QString> FloorController::run(const std::function<void()> &action)
{
    const quint64 before = m_store.commits();
    std::optional<QString> failure;
    try {
        action();
    } catch (const StoreException &e) {
        failure = e.message;
    } catch (...) {
        failure = QString::fromUtf8(kFailed);
    }
    if (failure) {
        // The operation may have committed before it failed (a hook after
        // its write, say): then the screens must still see the new state.
        if (m_store.commits() != before) {
            try {
                reload();
            } catch (...) {
                // The operation's own error is the one to show.
            }
        }
        return failure;
    }
    // A failure from here on concerns the refresh alone; the action has already finished.
    try {
        reload();
    } catch (const StoreException &e) {
        return e.message;
    } catch (...) {
        return QString::fromUtf8(kFailed);
    }
    return std::nullopt;
}

void FloorController::tick()
{
    // m_now moves before the signal, so a receiver that asks for liveTotal() gets the figure for
    // the new second.
    m_now = Clock::now();
    emit nowChanged(m_now);
    checkLimits();
}

// Raises each notice once per session by remembering its id in m_warned or m_timeUp. Paused
// sessions are skipped but keep their ids, so resuming does not repeat a notice.
void FloorController::checkLimits()
{
    const QDateTime t = Clock::now();
    std::vector<FloorNotice> raised;
    for (const SessionRow &s : m_sessions) {
        if (!s.limitMinutes || s.status == SessionStatus::paused)
            continue;
        // Seconds left: with a limit of 60 minutes, 3350 played seconds leave 250, which warns,
        // and 3600 leave 0, which is time up.
        const qint64 r = *s.limitMinutes * 60 - s.playedSeconds(t);
        const auto at = m_deviceAt.constFind(s.deviceId);
        const QString name = at != m_deviceAt.constEnd() ? m_devices[static_cast<std::size_t>(*at)].name
                                                         : QStringLiteral("دستگاه");
        // Tested before the warning range, so a session first seen past its limit gets only the
        // time-up notice.
        if (r < 1) {
            if (!m_timeUp.contains(s.id)) {
                m_timeUp.insert(s.id);
                raised.push_back({QStringLiteral("زمان «") + name + QStringLiteral("» تمام شد"), true});
            }
        } else if (r <= kWarnSeconds) {
            if (!m_warned.contains(s.id)) {
                m_warned.insert(s.id);
                raised.push_back(
                    {QStringLiteral("کمتر از ۵ دقیقه به پایان زمان «") + name + QStringLiteral("» مانده"), false});
            }
        } else {
            // Extended again: it warns again before its new end.
            m_warned.remove(s.id);
            m_timeUp.remove(s.id);
        }
    }
    // Ids of sessions no longer open are dropped, which keeps both sets from growing.
    m_warned.removeIf([this](qint64 id) { return !m_openSessionIds.contains(id); });
    m_timeUp.removeIf([this](qint64 id) { return !m_openSessionIds.contains(id); });
    for (const FloorNotice &notice : raised)
        deliver(notice);
}

// The pointer leads into m_sessions and is valid only until a reload replaces that list; do not
// keep it. The same holds for groupOf() and tariffFor() with their lists.
const SessionRow *FloorController::sessionOf(qint64 deviceId) const
{
    const auto at = m_sessionOfDevice.constFind(deviceId);
    return at == m_sessionOfDevice.constEnd() ? nullptr : &m_sessions[static_cast<std::size_t>(*at)];
}

const DeviceGroup *FloorController::groupOf(const Device &device) const
{
    if (!device.groupId)
        return nullptr;
    for (const DeviceGroup &g : m_groups) {
        if (g.id == *device.groupId)
            return &g;
    }
    return nullptr;
}

// The group's tariff comes first. A device without a group, a group without a tariff, or a tariff
// id not in the list falls back to the first tariff, and null means there are no tariffs.
const Tariff *FloorController::tariffFor(const Device &device) const
{
    if (const DeviceGroup *g = groupOf(device); g && g->tariffId) {
        for (const Tariff &t : m_tariffs) {
            if (t.id == *g->tariffId)
                return &t;
        }
    }
    return m_tariffs.empty() ? nullptr : &m_tariffs.front();
}

qint64 FloorController::liveTotal() const
{
    // A sum past 64 bits stays at the greatest amount.
    qint64 total = 0;
    for (const SessionRow &s : m_sessions) {
        const qint64 amount = s.amountAt(m_now);
        // The sign of the added amount tells which end was passed. Adding goes on from that bound,
        // so a later amount of the opposite sign still moves the total.
        total = addMoney(total, amount)
                    .value_or(amount < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max());
    }
    return total;
}

int FloorController::freeCount() const
{
    int free = 0;
    for (const Device &d : m_devices) {
        // Uses m_now, as liveTotal() does, so both figures describe the same second.
        if (deviceStateOf(d, sessionOf(d.id), m_now) == DeviceState::free)
            ++free;
    }
    return free;
}

void FloorController::dispose()
{
    // The destructor calls this too, so after an explicit dispose() the second call does nothing.
    if (m_disposed)
        return;
    // From here on, notices already queued are discarded when their turn comes.
    m_disposed = true;
    m_tick.stop();
    m_autoReload.stop();
}
