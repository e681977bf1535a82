#pragma once

#include "core/iso/iso_area.h"
#include "core/models.h"
#include "core/sql_database.h"
#include "core/store_exception.h"

#include <QDateTime>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// How BraxStore::open opens the file.
struct StoreOpenOptions
{
    // The TV wall's read-only connection: no migration, writes fail.
    bool queryOnly = false;
};

// The open gamenet's database: one SQLite file per gamenet. Every read and
// write of hall data goes through its operations, synchronously, on the UI
// thread. Refusals throw StoreException (a Persian message for the user);
// errors of SQLite (SqlError) and of the file system pass through unchanged.
//
// The operations are spread over part files, each defining members of this
// class: core/store.cpp (opening, schema, migration, meta, session queries),
// core/store_floor.cpp, core/store_commerce.cpp, core/store_games.cpp,
// core/store_agents.cpp and core/store_face.cpp. Each part file has its own
// section below; add declarations only inside your own section.
class BraxStore
{
public:
    // =====================================================================
    // Opening, schema and life cycle (core/store.cpp)
    // =====================================================================

    // The schema version this build creates and reads.
    static constexpr int schemaVersion = 10;

    using OpenOptions = StoreOpenOptions;

    // Opens the gamenet's file under appDataDirectory(), creating the folder.
    // The main mode creates and migrates the file; the query-only mode
    // refuses a missing file or one below the schema version.
    static std::unique_ptr<BraxStore> open(const QString &gamenetId, OpenOptions options = {});
    // The same on an explicit file path (tools, tests).
    static std::unique_ptr<BraxStore> openFile(const QString &path, OpenOptions options = {});
    // "brax-" + the id without any character outside [A-Za-z0-9_-] + ".db".
    static QString fileNameFor(const QString &gamenetId);
    // appDataDirectory() joined with fileNameFor(gamenetId).
    static QString pathFor(const QString &gamenetId);

    ~BraxStore();
    BraxStore(const BraxStore &) = delete;
    BraxStore &operator=(const BraxStore &) = delete;

    // Brings the file to schemaVersion in one transaction of its own; a
    // failing step rolls everything back and is rethrown.
    void migrate();

    // Runs fn inside one write transaction (BEGIN IMMEDIATE) and answers its
    // result. Any exception of fn or of the commit rolls back and is rethrown
    // unchanged. Transactions do not nest: fn uses plain statements only.
    template <typename Fn>
    auto transaction(Fn &&fn) -> std::invoke_result_t<Fn &>;

    // Closes the connection and drops the hooks; a second call does nothing.
    // A closed store takes no more calls.
    void close();
    bool isOpen() const;
    bool isQueryOnly() const { return m_queryOnly; }
    const QString &path() const { return m_path; }

    // The statement primitives every store operation is written on.
    SqlDatabase &db();

    // =====================================================================
    // Hooks, set by the application's services
    // =====================================================================

    // Called by the customer save with (name, phone, national id or none).
    std::function<void(const QString &name, const QString &phone, const std::optional<QString> &nationalId)>
        onCustomerSaved;
    // Called with a session id after a session's closing was committed.
    std::function<void(qint64 sessionId)> onSessionClosed;

    // =====================================================================
    // Row readers (core/store.cpp)
    // =====================================================================

    static Device deviceOf(const SqlRow &row);
    static Tariff tariffOf(const SqlRow &row);
    // Throws when tariff_json is not a readable snapshot.
    static SessionRow sessionOf(const SqlRow &row);

    // =====================================================================
    // Meta settings (core/store.cpp)
    // =====================================================================

    // The value of a key, or none when the key has no row.
    std::optional<QString> getMeta(const QString &key);
    // Writes or replaces the value of a key.
    void setMeta(const QString &key, const QString &value);

    // =====================================================================
    // Session queries (core/store.cpp)
    // =====================================================================

    // Active and paused sessions, oldest start first.
    std::vector<SessionRow> openSessions();
    // A session by id, whatever its status.
    std::optional<SessionRow> session(qint64 sessionId);
    std::optional<SessionRow> openSessionOfDevice(qint64 deviceId);
    // One open session of the customer (the first the engine returns).
    std::optional<SessionRow> openSessionOfCustomer(qint64 customerId);

    // =====================================================================
    // Devices, groups, tariffs, sessions and the floor (core/store_floor.cpp)
    // =====================================================================

    // =====================================================================
    // Customers, products, sales, payments and register (core/store_commerce.cpp)
    // =====================================================================

    // =====================================================================
    // Console games and game statistics (core/store_games.cpp)
    // =====================================================================

    // =====================================================================
    // Agents, agent events and live apps (core/store_agents.cpp)
    // =====================================================================

    // =====================================================================
    // Face data (core/store_face.cpp)
    // =====================================================================

private:
    BraxStore(std::unique_ptr<SqlDatabase> db, const QString &path, bool queryOnly);

    // Rolls back an open transaction after an error; errors of the rollback
    // itself are dropped so that the first error is the one rethrown.
    void rollbackAfterError() noexcept;
    std::optional<SessionRow> sessionOrNone(std::string_view sql, qint64 id);
    // A sessions row with its snapshot tariff already read.
    static SessionRow sessionWithTariff(const SqlRow &row, Tariff tariff);

    std::unique_ptr<SqlDatabase> m_db;
    QString m_path;
    bool m_queryOnly = false;

    // ---- private state of core/store_floor.cpp ----

    // The hall area, read from meta on first use (empty until then).
    std::optional<IsoArea> m_hallArea;

    // ---- private state of core/store_commerce.cpp ----

    // ---- private state of core/store_games.cpp ----

    // ---- private state of core/store_agents.cpp ----

    // ---- private state of core/store_face.cpp ----
};

// A groups row as a DeviceGroup.
DeviceGroup groupFromRow(const SqlRow &row);

// The local date-time of an epoch-millisecond value; throws std::out_of_range
// when it lies outside the range of a date-time.
QDateTime dateFromMillis(qint64 ms);

// The flat-map position (0..1, 0..1) of a device of the model and rotation
// standing on grid cell (gx, gy) of the hall.
QPointF cellToNormalized(qint64 gx, qint64 gy, DeviceModel model, int rot, const IsoArea &area = IsoArea());

template <typename Fn>
auto BraxStore::transaction(Fn &&fn) -> std::invoke_result_t<Fn &>
{
    using Result = std::invoke_result_t<Fn &>;
    SqlDatabase &d = db();
    d.exec("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<Result>) {
            std::invoke(fn);
            d.exec("COMMIT");
        } else {
            Result result = std::invoke(fn);
            d.exec("COMMIT");
            return result;
        }
    } catch (...) {
        rollbackAfterError();
        throw;
    }
}
