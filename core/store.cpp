// Opening, migration and life cycle, row readers, change tracking, the meta
// settings, session queries, devices, groups and tariffs, and play sessions.
#include "core/store.h"

#include "base/clock.h"
#include "core/app_data.h"
#include "core/epoch_millis.h"
#include "core/game_name.h"
#include "core/pricing.h"
#include "core/sql_error.h"
#include "core/store_checkpointer.h"
#include "core/store_row_readers.h"
#include "core/store_schema.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

namespace {

const QString kMissingFile = QStringLiteral("دیتابیس این گیمنت پیدا نشد؛ اول Brax اصلی را باز کن");
const QString kOldVersion = QStringLiteral("نسخهٔ دیتابیس قدیمی است؛ اول Brax اصلی را باز کن تا بهروز شود");

} // namespace

// ---- opening, migration and life cycle ----

QString BraxStore::fileNameFor(const QString &gamenetId)
{
    // Only ASCII letters, digits, "_" and "-" are kept, so the id cannot bring a path separator or
    // a dot into the name: "a/b.1" gives "brax-ab1.db".
    QString cleaned;
    cleaned.reserve(gamenetId.size());
    for (const QChar c : gamenetId) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-')
            cleaned.append(c);
    }
    return QStringLiteral("brax-") + cleaned + QStringLiteral(".db");
}

QString BraxStore::pathFor(const QString &gamenetId)
{
    return QDir::toNativeSeparators(QDir(appDataDirectory()).filePath(fileNameFor(gamenetId)));
}

std::unique_ptr<BraxStore> BraxStore::open(const QString &gamenetId, OpenOptions options)
{
    // The engine is the system's libsqlite3, linked at build time: there is
    // nothing to bind at run time on this platform.
    const QString folder = appDataDirectory();
    // A folder that already exists is no error. It is made for query-only opens too, before
    // openFile() looks for the file.
    std::error_code ec;
    const std::filesystem::path folderPath(folder.toStdU16String());
    std::filesystem::create_directories(folderPath, ec);
    if (ec)
        throw std::filesystem::filesystem_error("cannot create the data folder", folderPath, ec);
    return openFile(pathFor(gamenetId), options);
}

std::unique_ptr<BraxStore> BraxStore::openFile(const QString &path, OpenOptions options)
{
    // The connection below opens with readWriteCreate, which would make a new database for a
    // missing file; a query-only store must find one that is already there.
    if (options.queryOnly && !QFileInfo::exists(path))
        throw StoreException(kMissingFile);

    auto db = std::make_unique<SqlDatabase>(path, SqlDatabase::OpenMode::readWriteCreate);
    if (!options.queryOnly) {
        // A write-protected file opens read-only without complaint; the main
        // process must write, so this fails now rather than at the first write.
        if (db->isReadOnly())
            throw SqlError(SQLITE_READONLY, QStringLiteral("attempt to write a readonly database"));
        const bool wal = db->queryOne("PRAGMA journal_mode = WAL")->text(0) == QLatin1String("wal");
        db->exec("PRAGMA foreign_keys = ON");
        // In WAL mode NORMAL syncs at checkpoints rather than at each commit: a power loss may
        // drop the latest commits but does not corrupt the file.
        db->exec("PRAGMA synchronous = NORMAL");
        // From here the store owns the connection, and its destructor closes it if a later step
        // throws. The constructor's hooks are in place before migrate(), so row changes made by
        // the migration are counted as well.
        std::unique_ptr<BraxStore> store(new BraxStore(std::move(db), path, false));
        store->migrate();
        StoreSchema::ensureReadIndexes(store->db());
        StoreSchema::ensureChangeStamps(store->db());
        if (wal)
            store->checkpointOffThread();
        return store;
    }

    const qint64 version = db->queryOne("PRAGMA user_version")->integer(0);
    // A query-only store never migrates, so a file older than schemaVersion is refused; a newer
    // one is accepted.
    if (version < schemaVersion) {
        db->close();
        throw StoreException(kOldVersion);
    }
    // Blocks writes through this connection from here on, though the file was opened for reading
    // and writing.
    db->exec("PRAGMA query_only = ON");
    db->exec("PRAGMA foreign_keys = ON");
    return std::unique_ptr<BraxStore>(new BraxStore(std::move(db), path, true));
}

BraxStore::BraxStore(std::unique_ptr<SqlDatabase> db, const QString &path, bool queryOnly)
    : m_db(std::move(db)), m_path(path), m_queryOnly(queryOnly)
{
    // The hook runs while a statement changes rows, before the commit, so changes that are rolled
    // back later are counted too. SQLite forbids changing the connection from inside it, so it
    // only notes the row. It holds a raw pointer to the store, which must therefore keep its
    // address while the connection is open.
    sqlite3_update_hook(
        m_db->handle(),
        [](void *store, int op, const char *database, const char *table, sqlite3_int64 rowid) {
            rowChanged(store, op, database, table, rowid);
        },
        this);
    sqlite3_commit_hook(
        m_db->handle(),
        [](void *store) {
            // Called as a commit is about to happen; 0 lets it go on, anything else would turn it
            // into a rollback.
            ++static_cast<BraxStore *>(store)->m_commits;
            return 0;
        },
        this);
}

BraxStore::~BraxStore()
{
    close();
}

void BraxStore::checkpointOffThread()
{
    try {
        m_checkpointer = std::make_unique<StoreCheckpointer>(m_path);
    } catch (const std::exception &e) {
        // The connection keeps checkpointing itself.
        qWarning("The log is checkpointed on the store's own thread: %s", e.what());
        return;
    }
    // Replaces the connection's automatic checkpoints.
    sqlite3_wal_autocheckpoint(m_db->handle(), 0);
    // Must follow the autocheckpoint call, which uses the same hook slot and would drop this one.
    // SQLite calls the hook after a commit to the log, with the log's length in pages. It holds a
    // raw pointer to the checkpointer, so close() removes it before freeing the object.
    sqlite3_wal_hook(
        m_db->handle(),
        [](void *checkpointer, sqlite3 *, const char *, int pages) {
            static_cast<StoreCheckpointer *>(checkpointer)->logGrew(pages);
            // Any other code would be reported as an error of the statement that committed.
            return SQLITE_OK;
        },
        m_checkpointer.get());
}

std::optional<quint64> BraxStore::workerCheckpoints() const
{
    // No value means that no worker is running: the store is query-only, the connection
    // checkpoints itself, or close() has been called.
    if (!m_checkpointer)
        return std::nullopt;
    return m_checkpointer->checkpoints();
}

void BraxStore::migrate()
{
    SqlDatabase &d = db();
    // Read once, so each step is judged against the version the file had at the start: a file at 3
    // runs the steps numbered above 3, in the order steps() gives them.
    const qint64 v = d.queryOne("PRAGMA user_version")->integer(0);
    if (v >= schemaVersion)
        return;

    // The steps and the new version number share one transaction, and user_version is rolled back
    // with the rest. The file thus either stays at its old version or reaches the new one, never a
    // point between.
    d.exec("BEGIN");
    try {
        for (const StoreSchema::Step &step : StoreSchema::steps()) {
            if (v < step.version)
                step.run(d);
        }
        d.execBatch("PRAGMA user_version = " + std::to_string(schemaVersion));
        d.exec("COMMIT");
    } catch (...) {
        rollbackAfterError();
        throw;
    }
}

void BraxStore::rollbackAfterError() noexcept
{
    try {
        // After some errors, such as a full disk, SQLite may already have rolled back by itself; a
        // ROLLBACK would then fail for want of a transaction, so inTransaction() is asked first.
        if (m_db && m_db->isOpen() && m_db->inTransaction())
            m_db->exec("ROLLBACK");
    } catch (...) {
        // The first error is the one the caller sees.
    }
}

void BraxStore::close()
{
    // Emptied first, so that notifySessionClosed() finds nothing to call from here on.
    onCustomerSaved = nullptr;
    onSessionClosed = nullptr;
    if (m_checkpointer) {
        // The worker is stopped, then the hook that points at the checkpointer is removed, and
        // only then is the object freed; in another order a commit could call into freed memory.
        // The destructor calls close() again, and by then the pointer is empty and this block is
        // passed over.
        m_checkpointer->stop();
        if (m_db && m_db->isOpen())
            sqlite3_wal_hook(m_db->handle(), nullptr, nullptr);
        m_checkpointer.reset();
    }
    if (m_db)
        m_db->close();
}

bool BraxStore::isOpen() const
{
    return m_db && m_db->isOpen();
}

SqlDatabase &BraxStore::db()
{
    return *m_db;
}

// ---- row readers ----

using namespace store_rows;

namespace {

const std::string kSelectDevices = selectOf<DeviceColumns>("devices WHERE archived = 0 ORDER BY id");
// Archived devices are left out, so device() answers empty for them, and they can neither start a
// session nor take one over.
const std::string kSelectDevice = selectOf<DeviceColumns>("devices WHERE id = ? AND archived = 0");
const std::string kSelectGroups = selectOf<GroupColumns>("groups WHERE archived = 0 ORDER BY id");
const std::string kSelectTariffs = selectOf<TariffColumns>("tariffs WHERE archived = 0 ORDER BY id");
// The partial index holds only the open sessions: read through it rather
// than walking every session in start order.
const std::string kSelectOpenSessions = selectOf<SessionColumns>(
    "sessions INDEXED BY one_open_session_per_device WHERE status IN ('active','paused') ORDER BY started_at");
// There is no filter on status: closed sessions are found too, so methods that change a session
// test its status themselves.
const std::string kSelectSession = selectOf<SessionColumns>("sessions WHERE id = ?");
const std::string kSelectOpenSessionOfDevice =
    selectOf<SessionColumns>("sessions WHERE device_id = ? AND status IN ('active','paused')");
// A customer may have sessions open on several devices; without an ORDER BY, which of them comes
// back is up to SQLite.
const std::string kSelectOpenSessionOfCustomer =
    selectOf<SessionColumns>("sessions WHERE customer_id = ? AND status IN ('active','paused') LIMIT 1");

// Snapshots kept read at most; past it the store starts afresh.
constexpr std::size_t kMaxSnapshots = 64;

} // namespace

Device BraxStore::deviceOf(const SqlRow &row)
{
    // Reads a copied SqlRow through Named, while the list methods give a cursor straight to the
    // same readDevice().
    return readDevice(Named<DeviceColumns>(row));
}

DeviceGroup groupFromRow(const SqlRow &row)
{
    return readGroup(Named<GroupColumns>(row));
}

Tariff BraxStore::tariffOf(const SqlRow &row)
{
    return readTariff(Named<TariffColumns>(row));
}

SessionRow BraxStore::sessionOf(const SqlRow &row)
{
    // Parses the tariff afresh for each row; only the cursor path, sessionAt(), goes through the
    // m_snapshots cache.
    return readSession(Named<SessionColumns>(row), Tariff::fromJson(row.text("tariff_json")));
}

Tariff BraxStore::snapshotTariff(const SqlCursor &row, int column)
{
    // Parsed tariffs are kept under the exact bytes of their JSON, so an entry cannot go stale:
    // changed text is another key. Rows with equal text are parsed once for as long as the entry
    // lasts.
    const std::optional<std::string_view> bytes = row.utf8(column);
    // Without a direct view of the bytes, the column is read as text and parsed without the cache.
    if (!bytes)
        return Tariff::fromJson(row.text(column));
    // Looked up by the view itself, so a hit builds no string.
    if (const auto it = m_snapshots.find(*bytes); it != m_snapshots.end())
        return it->second;
    Tariff tariff = Tariff::fromJson(QString::fromUtf8(bytes->data(), qsizetype(bytes->size())));
    // At 64 entries the map is emptied before the new one goes in, so it never holds more than 64.
    // Tariffs are returned by value, so a caller's copy outlives the clearing.
    if (m_snapshots.size() >= kMaxSnapshots)
        m_snapshots.clear();
    m_snapshots.emplace(std::string(*bytes), tariff);
    return tariff;
}

SessionRow BraxStore::sessionAt(const SqlCursor &row)
{
    return readSession(row, snapshotTariff(row, SessionColumns::tariffJson));
}

// ---- change tracking ----

namespace {

// How many row ids of the latest changes each table keeps.
constexpr std::size_t kRecentChanges = 64;

} // namespace

void BraxStore::rowChanged(void *store, int, const char *database, const char *table, qint64 rowid)
{
    // Attached and temporary databases are not tracked. SQLite itself skips the hook for WITHOUT
    // ROWID tables, and may skip it for a DELETE without WHERE that empties a table, so such
    // changes never reach the counts.
    if (!table || !database || std::strcmp(database, "main") != 0)
        return;
    auto &tables = static_cast<BraxStore *>(store)->m_tableChanges;
    auto it = std::find_if(tables.begin(), tables.end(), [&](const TableChanges &t) { return t.table == table; });
    // A table gets its entry at its first change, so one without an entry has had no counted
    // change since the store opened.
    if (it == tables.end()) {
        tables.push_back({table, 0, {}});
        it = std::prev(tables.end());
    }
    ++it->count;
    // count only ever grows, while recent keeps the last 64 ids, oldest first. A row changed twice
    // is listed twice.
    it->recent.push_back(rowid);
    if (it->recent.size() > kRecentChanges)
        it->recent.pop_front();
}

quint64 BraxStore::tableChanges(std::string_view table) const
{
    for (const TableChanges &t : m_tableChanges) {
        if (t.table == table)
            return t.count;
    }
    return 0;
}

std::optional<std::vector<qint64>> BraxStore::changedRows(std::string_view table, quint64 since) const
{
    for (const TableChanges &t : m_tableChanges) {
        if (t.table != table)
            continue;
        // since is a count taken earlier from tableChanges(). With a count of 100, recent holds
        // the ids of changes 37 to 100: since 90 gives the last ten, since 36 gives all 64, and
        // since 35 would need 65, so the answer is empty. A since beyond the count is answered the
        // same way, and one equal to it gives an empty list.
        if (since > t.count || t.count - since > t.recent.size())
            return std::nullopt;
        return std::vector<qint64>(t.recent.end() - static_cast<std::ptrdiff_t>(t.count - since), t.recent.end());
    }
    // An untouched table has a known, empty list of changes since 0; any other count was never
    // reached here, so nothing can be said about it.
    if (since == 0)
        return std::vector<qint64>();
    return std::nullopt;
}

qint64 BraxStore::dataVersion()
{
    // Changes when another connection commits to the file, but not for this connection's own
    // commits; those show in tableChanges().
    return db().queryOne("PRAGMA data_version")->integer(0);
}

std::optional<std::map<std::string, qint64, std::less<>>> BraxStore::changeStamps()
{
    SqlDatabase &d = db();
    const qint64 schema = d.queryOne("PRAGMA schema_version")->integer(0);
    // A table can only come or go with a schema change, which moves schema_version, so the look
    // for the stamp table is repeated only then.
    if (m_stampsCheckedAt != schema) {
        m_hasStamps = StoreSchema::hasChangeStamps(d);
        m_stampsCheckedAt = schema;
    }
    if (!m_hasStamps)
        return std::nullopt;
    // Through the table's key: the rows of the stamped tables only.
    static const std::string sql = [] {
        // Built once, on the first call that gets this far, as a quoted list in the form 'a', 'b'.
        std::string tables;
        for (const char *table : StoreSchema::stampedTables())
            tables += (tables.empty() ? "'" : ", '") + std::string(table) + "'";
        return std::string("SELECT tbl, changes FROM ") + StoreSchema::stampTable + " WHERE tbl IN (" + tables + ")";
    }();
    std::map<std::string, qint64, std::less<>> stamps;
    d.each(sql, {}, [&](const SqlCursor &row) {
        // A table without a stamp row is absent from the map rather than present with 0.
        if (const std::optional<std::string_view> table = row.utf8(0))
            stamps.emplace(std::string(*table), row.integer(1));
    });
    return stamps;
}

// ---- meta settings ----

std::optional<QString> BraxStore::getMeta(const QString &key)
{
    // Empty only when the key has no row; a stored NULL makes text() throw.
    const std::optional<SqlRow> row = db().queryOne("SELECT v FROM meta WHERE k = ?", {key});
    if (!row)
        return std::nullopt;
    return row->text("v");
}

void BraxStore::setMeta(const QString &key, const QString &value)
{
    // ON CONFLICT(k) needs a primary key or unique constraint on k; excluded.v is the value that
    // the insert tried to store.
    db().exec("INSERT INTO meta(k, v) VALUES(?, ?) ON CONFLICT(k) DO UPDATE SET v = excluded.v", {key, value});
}

// ---- session queries ----

std::vector<SessionRow> BraxStore::openSessions()
{
    std::vector<SessionRow> sessions;
    // Each row is read in place while the statement is still running, so the callback must not run
    // this same query again; sessionAt() only reads and parses.
    db().each(kSelectOpenSessions, {}, [&](const SqlCursor &row) { sessions.push_back(sessionAt(row)); });
    return sessions;
}

std::optional<SessionRow> BraxStore::sessionOrNone(std::string_view sql, qint64 id)
{
    std::optional<SessionRow> found;
    // sql must take exactly one parameter, the id. Further rows would be stepped over, since only
    // the first is kept.
    db().each(sql, {id}, [&](const SqlCursor &row) {
        if (!found)
            found = sessionAt(row);
    });
    return found;
}

std::optional<SessionRow> BraxStore::session(qint64 sessionId)
{
    return sessionOrNone(kSelectSession, sessionId);
}

std::optional<SessionRow> BraxStore::openSessionOfDevice(qint64 deviceId)
{
    return sessionOrNone(kSelectOpenSessionOfDevice, deviceId);
}

std::optional<SessionRow> BraxStore::openSessionOfCustomer(qint64 customerId)
{
    return sessionOrNone(kSelectOpenSessionOfCustomer, customerId);
}

// ---- devices, groups and tariffs ----

namespace {

const char *const kDeviceOpenSession = "این دستگاه نشست باز دارد؛ اول نشست را ببند";

QString quoted(const QString &name)
{
    return QStringLiteral("«") + name + QStringLiteral("»");
}

} // namespace

std::vector<Device> BraxStore::devices()
{
    std::vector<Device> list;
    db().each(kSelectDevices, {}, [&](const SqlCursor &row) { list.push_back(readDevice(row)); });
    return list;
}

std::vector<DeviceGroup> BraxStore::groups()
{
    std::vector<DeviceGroup> list;
    db().each(kSelectGroups, {}, [&](const SqlCursor &row) { list.push_back(readGroup(row)); });
    return list;
}

std::vector<Tariff> BraxStore::tariffs()
{
    std::vector<Tariff> list;
    db().each(kSelectTariffs, {}, [&](const SqlCursor &row) { list.push_back(readTariff(row)); });
    return list;
}

std::optional<Device> BraxStore::device(qint64 id)
{
    std::optional<Device> found;
    db().each(kSelectDevice, {id}, [&](const SqlCursor &row) {
        if (!found)
            found = readDevice(row);
    });
    return found;
}

qint64 BraxStore::saveDevice(const QString &name, DeviceKind kind, std::optional<qint64> groupId,
                             const DeviceFields &fields)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw StoreException(QStringLiteral("نام دستگاه را وارد کن"));
    SqlDatabase &d = db();
    // Two devices in use may not share a name, whatever the case; SQLite's built-in lower() folds
    // ASCII letters only. An edited device's own row is left out of the search, and for a new
    // device the -1 matches no id that SQLite numbers by itself.
    if (d.queryOne("SELECT id FROM devices WHERE archived = 0 AND lower(name) = lower(?) AND id != ?",
                   {trimmed, fields.id.value_or(-1)}))
        throw StoreException(QStringLiteral("دستگاهی با نام ") + quoted(trimmed) + QStringLiteral(" از قبل هست"));

    if (fields.id) {
        // ::name is the free function that gives the text of the enum; the parameter called name
        // hides it here. An edit leaves the place on the map, x and y, as it was.
        d.exec("UPDATE devices SET name=?, kind=?, group_id=?, zone=?, note=? WHERE id=?",
               {trimmed, ::name(kind), groupId, fields.zone, fields.note, *fields.id});
        return *fields.id;
    }
    // New devices fill rows of six on the flat map.
    const qint64 c = d.queryOne("SELECT COUNT(*) c FROM devices WHERE archived = 0")->integer("c");
    // With 8 devices in use the new one gets column 2 of row 1, both counted from 0: x = 2 * 0.185
    // + 0.03 = 0.40 and y = 1 * 0.27 + 0.05 = 0.32. Archived devices are not in the count.
    const double x = double(c % 6) * 0.185 + 0.03;
    const double y = double(c / 6) * 0.27 + 0.05;
    d.exec("INSERT INTO devices(name, kind, group_id, zone, x, y, note, created_at) VALUES(?,?,?,?,?,?,?,?)",
           {trimmed, ::name(kind), groupId, fields.zone, x, y, fields.note, Clock::nowMs()});
    return d.lastInsertId();
}

qint64 BraxStore::saveGroup(const QString &name, DeviceKind kind, std::optional<qint64> tariffId, int color,
                            std::optional<qint64> id)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw StoreException(QStringLiteral("نام گروه را وارد کن"));
    SqlDatabase &d = db();
    if (id) {
        // An empty tariffId binds as NULL, so saving an existing group without one takes its
        // tariff away.
        d.exec("UPDATE groups SET name=?, kind=?, tariff_id=?, color=? WHERE id=?",
               {trimmed, ::name(kind), tariffId, color, *id});
        return *id;
    }
    d.exec("INSERT INTO groups(name, kind, tariff_id, color) VALUES(?,?,?,?)", {trimmed, ::name(kind), tariffId, color});
    return d.lastInsertId();
}

qint64 BraxStore::saveTariff(const QString &name, TariffMode mode, qint64 ratePerHour, qint64 roundMinutes,
                             const TariffFields &fields)
{
    // A rate for a single controller is refused, so the rates stored cover counts from 2 to 8. The
    // check runs for package tariffs as well, although their rates are dropped right after it.
    for (const auto &[count, rate] : fields.controllerRates) {
        if (count < 2 || count > 8)
            throw StoreException(QStringLiteral("تعداد دسته باید بین ۲ تا ۸ باشد"));
        if (rate <= 0)
            throw StoreException(QStringLiteral("قیمت هر تعداد دسته باید بیشتر از صفر باشد"));
    }
    // Package tariffs are priced without controller rates.
    const ControllerRates rates = mode == TariffMode::package ? ControllerRates() : fields.controllerRates;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw StoreException(QStringLiteral("نام تعرفه را وارد کن"));
    if (ratePerHour < 0 || fields.packagePrice < 0)
        throw StoreException(QStringLiteral("مبلغ نمیتواند منفی باشد"));
    // A package needs both a length and a price but may have an hourly rate of 0; the other modes
    // need a rate above 0.
    if (mode == TariffMode::package) {
        if (fields.packageMinutes <= 0 || fields.packagePrice <= 0)
            throw StoreException(QStringLiteral("برای تعرفهٔ بستهای مدت و قیمت بسته را وارد کن"));
    } else if (ratePerHour <= 0) {
        throw StoreException(QStringLiteral("نرخ هر ساعت را وارد کن"));
    }

    SqlDatabase &d = db();
    const std::optional<QString> encoded = encodeControllerRates(rates);
    if (fields.id) {
        // Sessions already started keep their prices, because startSession() stores a copy of the
        // tariff in each session's row.
        d.exec("UPDATE tariffs SET name=?, mode=?, rate_per_hour=?, package_minutes=?, package_price=?,"
               " round_minutes=?, minimum_minutes=?, controller_rates=? WHERE id=?",
               {trimmed, ::name(mode), ratePerHour, fields.packageMinutes, fields.packagePrice, roundMinutes,
                fields.minimumMinutes, encoded, *fields.id});
        return *fields.id;
    }
    d.exec("INSERT INTO tariffs(name, mode, rate_per_hour, package_minutes, package_price, round_minutes,"
           " minimum_minutes, controller_rates) VALUES(?,?,?,?,?,?,?,?)",
           {trimmed, ::name(mode), ratePerHour, fields.packageMinutes, fields.packagePrice, roundMinutes,
            fields.minimumMinutes, encoded});
    return d.lastInsertId();
}

void BraxStore::archiveDevice(qint64 id)
{
    // The row is only flagged, not deleted, so past sessions still point at an existing device. A
    // device in play is refused, since device() would stop finding it while its session is still
    // open.
    if (openSessionOfDevice(id))
        throw StoreException(QString::fromUtf8(kDeviceOpenSession));
    db().exec("UPDATE devices SET archived = 1 WHERE id = ?", {id});
}

void BraxStore::setMaintenance(qint64 id, bool on)
{
    // Only switching maintenance on is refused during an open session; switching it off is not.
    if (on && openSessionOfDevice(id))
        throw StoreException(QString::fromUtf8(kDeviceOpenSession));
    db().exec("UPDATE devices SET maintenance = ? WHERE id = ?", {on ? 1 : 0, id});
}

void BraxStore::archiveGroup(qint64 id)
{
    transaction([&] {
        // The group's row stays, so no foreign key action would clear group_id in its devices. It
        // is done by hand, in the same transaction as the flag.
        db().exec("UPDATE devices SET group_id = NULL WHERE group_id = ?", {id});
        db().exec("UPDATE groups SET archived = 1 WHERE id = ?", {id});
    });
}

void BraxStore::archiveTariff(qint64 id)
{
    transaction([&] {
        db().exec("UPDATE tariffs SET archived = 1 WHERE id = ?", {id});
        // Groups let go of the tariff by hand, as devices do of an archived group. Sessions need
        // no such step, as they carry their own copy.
        db().exec("UPDATE groups SET tariff_id = NULL WHERE tariff_id = ?", {id});
    });
}

// ---- play sessions ----

namespace {

const char *const kSessionNotOpen = "این نشست باز نیست";
const char *const kControllerCount = "تعداد دسته باید بین ۱ تا ۸ باشد";
const char *const kNoControllerRates = "این تعرفه قیمت جدا برای تعداد دسته ندارد";
const char *const kAlreadyClosed = "این نشست قبلاً بسته شده";

std::optional<QString> trimmedOrNone(const QString &text)
{
    // Blank text becomes an empty optional, which is stored as NULL rather than as an empty
    // string.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

} // namespace

std::vector<SessionRow> BraxStore::closedSessions(std::optional<qint64> deviceId, int limit,
                                                  const std::optional<QDateTime> &from)
{
    // The parameters are positional, so each condition and its value are added together: with both
    // filters the values run from, deviceId, limit, offset.
    std::string sql = selectOf<SessionColumns>("sessions WHERE status = 'closed'");
    SqlParams params;
    if (from) {
        sql += " AND started_at >= ?";
        params.emplace_back(from->toMSecsSinceEpoch());
    }
    if (deviceId) {
        sql += " AND device_id = ?";
        params.emplace_back(*deviceId);
    }
    // The newest start comes first. SQLite takes a negative limit as no limit.
    sql += " ORDER BY started_at DESC LIMIT ? OFFSET ?";
    params.emplace_back(limit);
    params.emplace_back(0);
    std::vector<SessionRow> list;
    db().each(sql, params, [&](const SqlCursor &row) { list.push_back(sessionAt(row)); });
    return list;
}

BraxStore::SessionTotals BraxStore::closedSessionTotals(std::optional<qint64> deviceId,
                                                       const std::optional<QDateTime> &from, const QDateTime &now)
{
    const StoreSessionTotalsCache::Key key{deviceId,
                                           from ? std::optional<qint64>(from->toMSecsSinceEpoch()) : std::nullopt};
    // dataVersion() moves with commits of other connections and tableChanges() with this store's
    // own changes, so the pair covers both sources of change to the sessions. The callback lets
    // the cache ask which rows this store has changed since a given count.
    const StoreSessionTotalsCache::Stamp stamp{dataVersion(), tableChanges("sessions")};
    return m_sessionTotals.totals(db(), key, now.toMSecsSinceEpoch(), stamp,
                                  [this](quint64 since) { return changedRows("sessions", since); });
}

DayStats BraxStore::dayStats(const QDateTime &from, const QDateTime &to)
{
    // from is included and to is not, so back-to-back ranges share no session. A session belongs
    // to the range it started in, even when it ended after it.
    const qint64 a = from.toMSecsSinceEpoch();
    const qint64 b = to.toMSecsSinceEpoch();
    SqlDatabase &d = db();
    // An aggregate without GROUP BY always gives one row, so the optional is read without a test.
    // COALESCE turns the NULL sum of an empty range into 0, because integer() throws on NULL.
    const SqlRow s = *d.queryOne("SELECT COUNT(*) c, COALESCE(SUM(amount),0) rev,"
                                 " COALESCE(SUM(ended_at - started_at),0) ms, COALESCE(SUM(paused_total_sec),0) p"
                                 " FROM sessions WHERE status='closed' AND started_at >= ? AND started_at < ?",
                                 {a, b});
    const SqlRow t = *d.queryOne("SELECT COALESCE(SUM(total),0) t FROM sales WHERE created_at >= ? AND created_at < ?",
                                 {a, b});
    DayStats stats;
    stats.sessions = s.integer("c");
    // Rounding is done once on the sums, not per session: 7,290,000 ms with 600 paused seconds
    // give 7290 - 600 = 6690 s, so 111 minutes. max() holds the result at 0 when the pauses exceed
    // the time.
    stats.minutes = std::max<qint64>(s.integer("ms") / 1000 - s.integer("p"), 0) / 60;
    stats.revenue = s.integer("rev") + t.integer("t");
    return stats;
}

qint64 BraxStore::playedMinutes(const QDateTime &from, const QDateTime &to, const QDateTime &now)
{
    // dayStats' minutes, without its sales total.
    const SqlRow s = *db().queryOne("SELECT COALESCE(SUM(ended_at - started_at),0) ms,"
                                    " COALESCE(SUM(paused_total_sec),0) p"
                                    " FROM sessions WHERE status='closed' AND started_at >= ? AND started_at < ?",
                                    {from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch()});
    const qint64 closed = std::max<qint64>(s.integer("ms") / 1000 - s.integer("p"), 0) / 60;
    // Open sessions are added up here rather than in SQL, because the end to use differs from row
    // to row.
    const std::vector<SqlRow> rows =
        db().query("SELECT started_at, ended_at, paused_at, paused_total_sec, status FROM sessions"
                   " WHERE status IN ('active','paused') AND started_at >= ? AND started_at < ?",
                   {from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch()});
    const qint64 nowMs = now.toMSecsSinceEpoch();
    qint64 seconds = 0;
    for (const SqlRow &row : rows) {
        // An active session runs to now, a paused one only to paused_at, as the pause in progress
        // is not in paused_total_sec until resumeSession() adds it. A session paused 600 s after
        // its start, with 120 s of earlier pauses, counts 480 s however late now is.
        qint64 end = nowMs;
        if (const auto ended = row.optInteger("ended_at"))
            end = *ended;
        else if (row.optText("status") == QStringLiteral("paused"))
            end = row.optInteger("paused_at").value_or(nowMs);
        const qint64 whole = (end - row.integer("started_at")) / 1000;
        // Held at 0 for each session, so one that starts after now takes nothing from the others.
        seconds += std::max<qint64>(whole - row.integer("paused_total_sec"), 0);
    }
    // Closed and open time are cut to whole minutes separately, so 30 s left over on each side do
    // not make another minute.
    return closed + seconds / 60;
}

qint64 BraxStore::startSession(std::optional<qint64> customerId, qint64 deviceId, std::optional<qint64> limitMinutes,
                               const Tariff &tariff, const StartSessionFields &fields)
{
    // device() leaves out archived devices, so these are reported as not found.
    const std::optional<Device> d = device(deviceId);
    if (!d)
        throw StoreException(QStringLiteral("دستگاه پیدا نشد"));
    if (d->maintenance)
        throw StoreException(quoted(d->name) + QStringLiteral(" در حال تعمیر است"));
    if (openSessionOfDevice(deviceId))
        throw StoreException(QStringLiteral("روی ") + quoted(d->name) + QStringLiteral(" الان نشست باز هست"));
    // Leaving the limit out is allowed; a limit of 0 is not.
    if (limitMinutes && *limitMinutes <= 0)
        throw StoreException(QStringLiteral("سقف زمان باید بیشتر از صفر باشد"));
    if (fields.controllers < 1 || fields.controllers > 8)
        throw StoreException(QString::fromUtf8(kControllerCount));
    // One controller works with any tariff; more than one needs a tariff with controller rates.
    if (fields.controllers > 1 && !tariff.hasControllerRates())
        throw StoreException(QString::fromUtf8(kNoControllerRates));
    // When normalizing leaves no name, no game is recorded and the device may be of any kind.
    const QString game = normalizeGameName(fields.game.value_or(QString()));
    if (!game.isEmpty() && d->kind != DeviceKind::console)
        throw StoreException(QStringLiteral("ثبت بازی فقط برای کنسول است"));

    // The session, its game and whatever withinStart writes through this store share one
    // transaction, so they are committed together.
    return transaction([&] {
        // A name given by the caller wins over the customer's own; with neither, NULL is stored.
        QString name = fields.customer.value_or(QString()).trimmed();
        if (customerId) {
            const std::optional<Customer> c = customer(*customerId);
            if (!c)
                throw StoreException(QStringLiteral("مشتری پیدا نشد"));
            if (name.isEmpty())
                name = c->name;
        }
        const qint64 startedAt = fields.now ? fields.now->toMSecsSinceEpoch() : Clock::nowMs();
        // The tariff goes in as a snapshot, so editing or archiving the tariff later leaves this
        // session's copy alone.
        db().exec("INSERT INTO sessions(device_id, tariff_json, customer, customer_id, started_at, limit_minutes,"
                  " agent_id, controllers, status) VALUES(?,?,?,?,?,?,?,?, 'active')",
                  {deviceId, tariff.toSnapshot(), name.isEmpty() ? std::nullopt : std::optional<QString>(name),
                   customerId, startedAt, limitMinutes, fields.agentId, fields.controllers});
        // Read at once, because a further insert on this connection, for instance by withinStart,
        // would change it.
        const qint64 id = db().lastInsertId();
        if (!game.isEmpty())
            writeGamePlay(id, game, 0, Clock::nowMs());
        if (fields.withinStart)
            fields.withinStart(id);
        return id;
    });
}

void BraxStore::pauseSession(qint64 sessionId)
{
    const std::optional<SessionRow> s = session(sessionId);
    if (!s || s->status != SessionStatus::active)
        throw StoreException(QStringLiteral("این نشست فعال نیست"));
    // paused_at marks the start of the pause in progress; resumeSession() turns it into seconds
    // and clears it.
    db().exec("UPDATE sessions SET status='paused', paused_at=? WHERE id=?", {Clock::nowMs(), sessionId});
}

void BraxStore::resumeSession(qint64 sessionId, const std::optional<QDateTime> &now)
{
    const std::optional<SessionRow> s = session(sessionId);
    if (!s || s->status != SessionStatus::paused || !s->pausedAt)
        throw StoreException(QStringLiteral("این نشست متوقف نیست"));
    const qint64 at = now ? now->toMSecsSinceEpoch() : Clock::nowMs();
    // Whole seconds only: paused at 10,000 ms and resumed at 75,500 ms gives 65. If the clock went
    // back in between, the result is 0, so the paused total never shrinks.
    const qint64 pause = std::clamp<qint64>((at - s->pausedAt->toMSecsSinceEpoch()) / 1000, 0, 2147483648LL);
    db().exec("UPDATE sessions SET status='active', paused_at=NULL, paused_total_sec = paused_total_sec + ? WHERE id=?",
              {pause, sessionId});
}

void BraxStore::extendSession(qint64 sessionId, qint64 minutes)
{
    if (minutes < 1)
        throw StoreException(QStringLiteral("مقدار تمدید باید بیشتر از صفر باشد"));
    const std::optional<SessionRow> s = session(sessionId);
    if (!s || s->status == SessionStatus::closed)
        throw StoreException(QString::fromUtf8(kSessionNotOpen));
    // A missing limit counts as 0: extending by 30 gives such a session a limit of 30, while one
    // at 60 goes to 90.
    db().exec("UPDATE sessions SET limit_minutes = COALESCE(limit_minutes, 0) + ? WHERE id = ?", {minutes, sessionId});
}

void BraxStore::setSessionLimit(qint64 sessionId, qint64 minutes)
{
    if (minutes < 0)
        throw StoreException(QStringLiteral("سقف زمان نمیتواند منفی باشد"));
    // The status test is part of the UPDATE, so a closed or unknown session is left unchanged
    // without an error, unlike in extendSession(). A limit of 0 is accepted here.
    db().exec("UPDATE sessions SET limit_minutes = ? WHERE id = ? AND status IN ('active','paused')",
              {minutes, sessionId});
}

void BraxStore::moveSession(qint64 sessionId, qint64 targetDeviceId)
{
    const std::optional<SessionRow> s = session(sessionId);
    if (!s || s->status == SessionStatus::closed)
        throw StoreException(QString::fromUtf8(kSessionNotOpen));
    const std::optional<Device> target = device(targetDeviceId);
    if (!target)
        throw StoreException(QStringLiteral("دستگاه مقصد پیدا نشد"));
    if (target->maintenance)
        throw StoreException(quoted(target->name) + QStringLiteral(" در حال تعمیر است"));
    // A move to the device the session is already on is refused here too, since the open session
    // found is this very one.
    if (openSessionOfDevice(targetDeviceId))
        throw StoreException(quoted(target->name) + QStringLiteral(" الان نشست باز دارد"));
    // Only the device changes; the start time, the tariff snapshot and a pause in progress go
    // along with the session.
    db().exec("UPDATE sessions SET device_id = ? WHERE id = ?", {targetDeviceId, sessionId});
}

void BraxStore::setControllers(qint64 sessionId, int count)
{
    const std::optional<SessionRow> s = session(sessionId);
    if (!s || s->status == SessionStatus::closed)
        throw StoreException(QString::fromUtf8(kSessionNotOpen));
    if (!s->tariff.hasControllerRates())
        throw StoreException(QString::fromUtf8(kNoControllerRates));
    if (count < 1 || count > 8)
        throw StoreException(QString::fromUtf8(kControllerCount));
    // Asking for the count already in force writes nothing.
    if (count == s->controllersNow())
        return;

    // Changes are stamped in played seconds and kept in rising order; the count the session began
    // with is held apart, in controllers.
    qint64 at = s->playedSeconds(Clock::now());
    std::vector<ControllerChange> changes = s->controllerChanges;
    // A second change at the same played second replaces the first.
    if (!changes.empty() && changes.back().atSec >= at) {
        // Taking over the last entry's second, even when at is lower, keeps the list in rising
        // order. Starting with 2, a change to 3 at second 600 and then to 4 at the same second
        // drops the 3 and leaves {600, 4}.
        at = changes.back().atSec;
        changes.pop_back();
    }
    if (at <= 0) {
        // Nothing played yet: the count holds from the start. Pricing skips a
        // change at second 0, so it becomes the session's starting count.
        db().exec("UPDATE sessions SET controllers = ?, controller_changes = NULL WHERE id = ?", {count, sessionId});
        return;
    }
    // The count that held just before this moment, once a replaced entry is gone. In the example
    // above, going back to 2 instead of 4 matches the starting count, so nothing is added and the
    // brief 3 leaves no entry.
    const int inForce = changes.empty() ? s->controllers : changes.back().count;
    if (count != inForce)
        changes.push_back({at, count});
    db().exec("UPDATE sessions SET controller_changes = ? WHERE id = ?",
              {encodeControllerChanges(changes), sessionId});
}

qint64 BraxStore::closeSession(qint64 sessionId, std::optional<qint64> customerId, qint64 discount,
                               const QString &note, const std::vector<PaymentPart> &parts,
                               const std::optional<QDateTime> &at)
{
    const std::optional<SessionRow> s = session(sessionId);
    if (!s || s->status == SessionStatus::closed)
        throw StoreException(QString::fromUtf8(kAlreadyClosed));
    if (discount < 0)
        throw StoreException(QStringLiteral("تخفیف نمیتواند منفی باشد"));
    const QDateTime now = at ? *at : Clock::now();
    // Worked out for the same moment that is stored as ended_at, so the amount and the end time
    // agree.
    const AmountDue due = amountDue(*s, now, discount);
    // A customer passed in comes before the one on the session. The UPDATE follows the same rule
    // through COALESCE: with none passed in, the stored customer stays.
    const std::optional<qint64> payer = customerId ? customerId : s->customerId;

    transaction([&] {
        // Comes before the first write, so an exception here leaves the session open.
        const std::vector<PaymentPart> accepted = validatePayments(due.due, parts, payer);
        // A paused session can be closed directly: paused_at is cleared, and paused_total_sec is
        // replaced, not increased, by the total from amountDue().
        db().exec("UPDATE sessions SET status='closed', ended_at=?, paused_at=NULL, paused_total_sec=?, amount=?,"
                  " discount=?, note=?, customer_id=COALESCE(?, customer_id) WHERE id=?",
                  {now.toMSecsSinceEpoch(), due.pausedTotalSec, due.due, discount, trimmedOrNone(note), customerId,
                   sessionId});
        writePayments(accepted, now, payer, QStringLiteral("session"), sessionId);
    });
    // Called after the transaction, so the callback finds the session closed and its payments
    // written.
    notifySessionClosed(sessionId);
    return due.due;
}

BraxStore::AccountClose BraxStore::closeSessionToAccount(qint64 sessionId, const std::optional<QString> &note,
                                                         const QDateTime &now)
{
    const std::optional<SessionRow> s = session(sessionId);
    if (!s || s->status == SessionStatus::closed)
        throw StoreException(QString::fromUtf8(kAlreadyClosed));
    if (!s->customerId)
        throw StoreException(QStringLiteral("این نشست مشتری ثبتشده ندارد"));
    const AmountDue due = amountDue(*s, now, 0);

    const qint64 fromCredit = transaction([&] {
        // The balance is read in the same transaction that writes the payments, so the split rests
        // on the balance as it is then.
        const std::optional<Customer> c = customer(*s->customerId);
        const qint64 balance = c ? c->balance : 0;
        // Credit covers what it can and the rest becomes debt: 50,000 due against a balance of
        // 20,000 gives 20,000 credit and 30,000 debt. A zero or negative balance gives no credit,
        // so the whole amount is debt; with nothing due there is no payment part at all.
        const qint64 credit = balance >= 1 ? std::min(balance, due.due) : 0;
        std::vector<PaymentPart> parts;
        if (credit > 0)
            parts.push_back({PayMethod::credit, credit});
        if (due.due - credit > 0)
            parts.push_back({PayMethod::debt, due.due - credit});
        // The discount is 0 to match the 0 passed to amountDue(). The note is stored as given,
        // without the trimming closeSession() does.
        db().exec("UPDATE sessions SET status='closed', ended_at=?, paused_at=NULL, paused_total_sec=?, amount=?,"
                  " discount=0, note=? WHERE id=?",
                  {now.toMSecsSinceEpoch(), due.pausedTotalSec, due.due, note, sessionId});
        writePayments(parts, now, s->customerId, QStringLiteral("session"), sessionId);
        return credit;
    });
    notifySessionClosed(sessionId);
    // In the order debt, credit, total: 30,000, 20,000 and 50,000 for the example above.
    return {due.due - fromCredit, fromCredit, due.due};
}

void BraxStore::notifySessionClosed(qint64 sessionId)
{
    // Empty when no callback is set, and after close(), which clears it.
    if (!onSessionClosed)
        return;
    try {
        onSessionClosed(sessionId);
    } catch (...) {
        // A failing settlement never undoes or hides a committed close.
    }
}
