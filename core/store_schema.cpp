// The schema of the gamenet database, step by step, and the one data step.
#include "core/store_schema.h"

#include "core/map_position.h"
#include "core/models.h"
#include "core/sql_database.h"
#include "core/sql_error.h"

#include <QPointF>

#include <QtGlobal>

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

namespace {

// ---- the steps that change tables, each one batch ----

constexpr const char *kStep1 = R"sql(
CREATE TABLE tariffs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  mode TEXT NOT NULL,
  rate_per_hour INTEGER NOT NULL,
  package_minutes INTEGER NOT NULL DEFAULT 0,
  package_price INTEGER NOT NULL DEFAULT 0,
  round_minutes INTEGER NOT NULL DEFAULT 15,
  minimum_minutes INTEGER NOT NULL DEFAULT 0,
  archived INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE groups(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  kind TEXT NOT NULL,
  tariff_id INTEGER REFERENCES tariffs(id),
  color INTEGER NOT NULL DEFAULT 0,
  archived INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE devices(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  kind TEXT NOT NULL,
  group_id INTEGER REFERENCES groups(id),
  zone TEXT,
  x REAL NOT NULL DEFAULT 0.1,
  y REAL NOT NULL DEFAULT 0.1,
  note TEXT,
  maintenance INTEGER NOT NULL DEFAULT 0,
  archived INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE sessions(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  device_id INTEGER NOT NULL REFERENCES devices(id),
  tariff_json TEXT NOT NULL,
  customer TEXT,
  started_at INTEGER NOT NULL,
  ended_at INTEGER,
  paused_at INTEGER,
  paused_total_sec INTEGER NOT NULL DEFAULT 0,
  amount INTEGER,
  discount INTEGER NOT NULL DEFAULT 0,
  limit_minutes INTEGER,
  note TEXT,
  status TEXT NOT NULL
);
CREATE UNIQUE INDEX one_open_session_per_device ON sessions(device_id) WHERE status IN ('active','paused');
CREATE INDEX sessions_started ON sessions(started_at);
CREATE TABLE meta(
  k TEXT PRIMARY KEY,
  v TEXT NOT NULL
);
)sql";

// The two ALTER statements at the end extend the sessions table of step 1. Sessions from before
// this step read NULL in customer_id and 0 in items_total; SQLite refuses to add a NOT NULL column
// without such a default. An item carries its own name and unit_price beside product_id, so a
// later change of the product does not alter what was sold.
constexpr const char *kStep2 = R"sql(
CREATE TABLE products(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  category TEXT,
  price INTEGER NOT NULL,
  track_stock INTEGER NOT NULL DEFAULT 0,
  stock INTEGER NOT NULL DEFAULT 0,
  min_stock INTEGER NOT NULL DEFAULT 0,
  archived INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE customers(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  phone TEXT,
  note TEXT,
  balance INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  archived INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE sales(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER REFERENCES customers(id),
  total INTEGER NOT NULL,
  discount INTEGER NOT NULL DEFAULT 0,
  note TEXT,
  created_at INTEGER NOT NULL
);
CREATE TABLE items(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  session_id INTEGER REFERENCES sessions(id),
  sale_id INTEGER REFERENCES sales(id),
  product_id INTEGER REFERENCES products(id),
  name TEXT NOT NULL,
  unit_price INTEGER NOT NULL,
  qty INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX items_session ON items(session_id);
CREATE INDEX items_sale ON items(sale_id);
CREATE TABLE payments(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  purpose TEXT NOT NULL,
  session_id INTEGER REFERENCES sessions(id),
  sale_id INTEGER REFERENCES sales(id),
  customer_id INTEGER REFERENCES customers(id),
  method TEXT NOT NULL,
  amount INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX payments_created ON payments(created_at);
CREATE TABLE wallet_moves(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  delta INTEGER NOT NULL,
  kind TEXT NOT NULL,
  note TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX wallet_customer ON wallet_moves(customer_id, created_at);
CREATE TABLE stock_moves(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER NOT NULL REFERENCES products(id),
  delta INTEGER NOT NULL,
  reason TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE register_closings(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  from_at INTEGER NOT NULL,
  closed_at INTEGER NOT NULL,
  cash_expected INTEGER NOT NULL,
  card_total INTEGER NOT NULL,
  cash_counted INTEGER NOT NULL,
  diff INTEGER NOT NULL,
  revenue INTEGER NOT NULL,
  note TEXT
);
ALTER TABLE sessions ADD COLUMN customer_id INTEGER REFERENCES customers(id);
ALTER TABLE sessions ADD COLUMN items_total INTEGER NOT NULL DEFAULT 0;
)sql";

// Events hold agent_id without a foreign key, so they can name an agent that has no row in agents,
// or none. The unique index takes in only customers with a site_user_id: two customers cannot
// share one, while many can have none.
constexpr const char *kStep3 = R"sql(
CREATE TABLE agents(
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  machine_id TEXT NOT NULL,
  secret TEXT NOT NULL,
  device_id INTEGER REFERENCES devices(id),
  created_at INTEGER NOT NULL,
  last_seen INTEGER
);
CREATE TABLE agent_events(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  agent_id TEXT,
  kind TEXT NOT NULL,
  data TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX agent_events_at ON agent_events(created_at);
ALTER TABLE customers ADD COLUMN site_user_id TEXT;
CREATE UNIQUE INDEX customers_site_user ON customers(site_user_id) WHERE site_user_id IS NOT NULL;
ALTER TABLE sessions ADD COLUMN agent_id TEXT;
)sql";

// The column has no default, so customers from before this step read NULL here. The read index
// customers_by_name needs this column.
constexpr const char *kStep4 = R"sql(
ALTER TABLE customers ADD COLUMN national_id TEXT;
)sql";

// With customer_id as the primary key a customer has at most one template, and the NOT NULL
// columns keep a template from being stored without its consent. face_log has no foreign key, so
// its rows do not tie down a row of customers.
constexpr const char *kStep5 = R"sql(
CREATE TABLE face_templates(
  customer_id INTEGER PRIMARY KEY REFERENCES customers(id),
  template BLOB NOT NULL,
  consent_at INTEGER NOT NULL,
  consent_version INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE face_log(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  at INTEGER NOT NULL
);
)sql";

// Sessions from before this step read as having one controller; the two text columns stay NULL on
// old rows.
constexpr const char *kStep6 = R"sql(
ALTER TABLE tariffs ADD COLUMN controller_rates TEXT;
ALTER TABLE sessions ADD COLUMN controllers INTEGER NOT NULL DEFAULT 1;
ALTER TABLE sessions ADD COLUMN controller_changes TEXT;
)sql";

// A device may lack gx and gy, which means it is not placed on the grid, and step 9 passes over
// it. A floor item has no such state and needs both.
constexpr const char *kStep7 = R"sql(
ALTER TABLE devices ADD COLUMN gx INTEGER;
ALTER TABLE devices ADD COLUMN gy INTEGER;
ALTER TABLE devices ADD COLUMN rot INTEGER NOT NULL DEFAULT 0;
ALTER TABLE devices ADD COLUMN model TEXT;
CREATE TABLE floor_items(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  gx INTEGER NOT NULL,
  gy INTEGER NOT NULL,
  w INTEGER NOT NULL DEFAULT 1,
  d INTEGER NOT NULL DEFAULT 1,
  rot INTEGER NOT NULL DEFAULT 0,
  color INTEGER NOT NULL DEFAULT 0,
  label TEXT,
  created_at INTEGER NOT NULL
);
)sql";

// Names are unique among the games not archived, whatever their ASCII case: 'Chess' and 'chess'
// clash, but the name is free again once its game is archived. session_games stores the game as
// text, not as an id, so renaming or archiving a game leaves its rows as they were.
constexpr const char *kStep8 = R"sql(
CREATE TABLE console_games(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  archived INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE UNIQUE INDEX console_games_name ON console_games(lower(name)) WHERE archived = 0;
CREATE TABLE session_games(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  session_id INTEGER NOT NULL REFERENCES sessions(id),
  game TEXT NOT NULL,
  from_sec INTEGER NOT NULL,
  to_sec INTEGER,
  at INTEGER NOT NULL
);
CREATE INDEX session_games_session ON session_games(session_id);
)sql";

// The primary key allows one row per device, so this table cannot hold a history.
constexpr const char *kStep10 = R"sql(
CREATE TABLE device_live(
  device_id INTEGER PRIMARY KEY,
  app TEXT NOT NULL,
  at INTEGER NOT NULL
);
)sql";

// Step 9: the flat-map position of every placed device follows its grid cell.
void placeDevicesOnTheMap(SqlDatabase &db)
{
    // The rows are all fetched before the first UPDATE, so no read of devices is open while its
    // rows change. Archived devices are moved too, since the query does not leave them out.
    const std::vector<SqlRow> rows =
        db.query("SELECT id, kind, model, rot, gx, gy FROM devices WHERE gx IS NOT NULL AND gy IS NOT NULL");
    for (const SqlRow &row : rows) {
        const DeviceKind kind = deviceKindFromName(row.optText("kind").value_or(QString()));
        // A device whose model is missing or not recognised is placed as a ps5 when it is a
        // console and as a pc otherwise. The fallback only shapes x and y; it is not written to
        // the model column.
        const DeviceModel model = deviceModelFromName(row.optText("model").value_or(QString()))
                                      .value_or(kind == DeviceKind::console ? DeviceModel::ps5 : DeviceModel::pc);
        const int rot = static_cast<int>(row.optInteger("rot").value_or(0));
        // The position comes from the cell, model and rotation alone. The old x and y are not
        // read, so running the step again gives the same result.
        const QPointF at = cellToNormalized(row.integer("gx"), row.integer("gy"), model, rot);
        db.exec("UPDATE devices SET x = ?, y = ? WHERE id = ?", {at.x(), at.y(), row.integer("id")});
    }
}

// The place in the array matters: entry i holds version i + 1, and each entry fills either the
// statements or the data function. A file past a step does not get it again, so a further change
// of the schema belongs in a new entry at the end, not in an old one.
constexpr std::array<StoreSchema::Step, 10> kSteps = {{
    {1, kStep1, nullptr},
    {2, kStep2, nullptr},
    {3, kStep3, nullptr},
    {4, kStep4, nullptr},
    {5, kStep5, nullptr},
    {6, kStep6, nullptr},
    {7, kStep7, nullptr},
    {8, kStep8, nullptr},
    {9, nullptr, placeDevicesOnTheMap},
    {10, kStep10, nullptr},
}};

// Step k brings version k - 1 to k, and each step does one kind of work.
constexpr bool wellFormed()
{
    // Index 0 must hold version 1 and index 9 version 10, so a gap, a repeat or a swap fails.
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
        if (kSteps[i].version != static_cast<int>(i) + 1)
            return false;
        // Equal answers mean that both pointers are set or neither is. With both, run() would pass
        // over the statements; with neither, it would hand a null to execBatch.
        if ((kSteps[i].statements == nullptr) == (kSteps[i].data == nullptr))
            return false;
    }
    return kSteps.back().version == StoreSchema::version;
}
// Checked while compiling: an eleventh step without raising StoreSchema::version to 11, or the
// reverse, stops the build.
static_assert(wellFormed());

// The name must be the one in the create statement, because ensureReadIndexes looks the index up
// by it; otherwise the index would seem missing at each opening. SQLite uses a partial index only
// when the query's own conditions imply the index's WHERE, so readers must keep status = 'closed'
// or archived = 0 in their SQL.
constexpr std::array<StoreSchema::ReadIndex, 3> kReadIndexes = {{
    // The register's takings of closed sessions over an end-time window; it
    // holds every column the totals of the closed sessions read, so that they
    // too are summed from it rather than from the (far wider) table rows.
    {"sessions_closed_ended", "sessions",
     "CREATE INDEX IF NOT EXISTS sessions_closed_ended"
     " ON sessions(ended_at, amount, started_at, paused_total_sec, device_id, status) WHERE status = 'closed'"},
    // The register's and the day's counter sales over a window.
    {"sales_created", "sales", "CREATE INDEX IF NOT EXISTS sales_created ON sales(created_at, total)"},
    // The customer list by name, ties by id, read from the index alone: the
    // floor reads it whole after every change of customers by others.
    {"customers_by_name", "customers",
     "CREATE INDEX IF NOT EXISTS customers_by_name"
     " ON customers(name, id, phone, national_id, note, balance, archived) WHERE archived = 0"},
}};

// The lists of the floor's snapshot.
constexpr std::array<const char *, 6> kStampedTables = {"devices",  "groups",   "tariffs",
                                                        "sessions", "products", "customers"};
// Each word serves both as the event in CREATE TRIGGER and as the end of the trigger's name.
constexpr std::array<const char *, 3> kStampedEvents = {"insert", "update", "delete"};

// Gives sessions_stamp_insert, for instance. Creation and check both take the name from here, so
// they cannot drift apart. After a change of the pattern, files would keep their old triggers
// beside the new ones and count each change twice.
std::string triggerName(const char *table, const char *event)
{
    return std::string(table) + "_stamp_" + event;
}

// The statement that counts what of the stamps is there: the trigger of every
// table and event, and the stamp row of every table.
const std::string &stampsPresentSql()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The names go into the text unescaped, which works because they are the constants
    // above.
    static const std::string sql = [] {
        std::string triggers;
        std::string rows;
        for (const char *table : kStampedTables) {
            for (const char *event : kStampedEvents) {
                triggers += triggers.empty() ? "" : " OR ";
                triggers += "(name = '" + triggerName(table, event) + "' AND tbl_name = '" + table + "')";
            }
            rows += rows.empty() ? "'" : ", '";
            rows += std::string(table) + "'";
        }
        // The statement gives one row: the number of triggers found, then the number of stamp
        // rows. It names the stamp table itself, so it can only be prepared when that table
        // exists.
        return "SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND (" + triggers +
               ")), (SELECT count(*) FROM " + StoreSchema::stampTable + " WHERE tbl IN (" + rows + "))";
    }();
    return sql;
}

} // namespace

// wellFormed() guarantees that exactly one of the two members is set. Nothing here begins a
// transaction or writes user_version; that is up to the caller.
void StoreSchema::Step::run(SqlDatabase &db) const
{
    if (data)
        data(db);
    else
        db.execBatch(statements);
}

std::span<const StoreSchema::Step> StoreSchema::steps()
{
    return kSteps;
}

std::span<const StoreSchema::ReadIndex> StoreSchema::readIndexes()
{
    return kReadIndexes;
}

bool StoreSchema::ensureReadIndexes(SqlDatabase &db) noexcept
{
    try {
        if (db.queryOne("PRAGMA user_version")->integer(0) != version)
            return true;
        std::vector<const ReadIndex *> missing;
        for (const ReadIndex &index : kReadIndexes) {
            const bool present =
                db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {index.name}).has_value();
            const bool table =
                db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {index.table}).has_value();
            if (!present && table)
                missing.push_back(&index);
        }
        // When nothing is missing no transaction is begun, so a usual opening takes no write lock.
        if (missing.empty())
            return true;
        // IMMEDIATE takes the write lock at once. The search above ran before it, so another
        // connection may have made an index meanwhile, which IF NOT EXISTS in the statements
        // allows for. This line stands outside the inner try because when it fails there is
        // nothing to roll back.
        db.exec("BEGIN IMMEDIATE");
        try {
            for (const ReadIndex *index : missing)
                db.execBatch(index->create);
            db.exec("COMMIT");
        } catch (...) {
            // SQLite ends the transaction itself on some errors, such as a full disk. A ROLLBACK
            // would then fail too and hide the first error.
            if (db.inTransaction())
                db.exec("ROLLBACK");
            throw;
        }
        return true;
    } catch (const std::exception &e) {
        // The error has to end here: an exception that left this noexcept method would terminate
        // the program.
        qWarning("The read indexes were not made: %s", e.what());
        return false;
    } catch (...) {
        return false;
    }
}

std::span<const char *const> StoreSchema::stampedTables()
{
    return kStampedTables;
}

bool StoreSchema::hasChangeStamps(SqlDatabase &db)
{
    // Looked for first, because the statement of stampsPresentSql() fails when the table is
    // missing.
    const bool table = db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {stampTable})
                           .has_value();
    if (!table)
        return false;
    const std::optional<SqlRow> counts = db.queryOne(stampsPresentSql());
    // 6 tables with 3 events make 18 triggers, plus 6 rows. Triggers are matched by name and
    // table, not by body, so a changed body under an old name would count as present.
    return counts && counts->integer(0) == qint64(kStampedTables.size() * kStampedEvents.size()) &&
           counts->integer(1) == qint64(kStampedTables.size());
}

bool StoreSchema::ensureChangeStamps(SqlDatabase &db) noexcept
{
    try {
        if (db.queryOne("PRAGMA user_version")->integer(0) != version)
            return true;
        // A trigger cannot be made on a missing table. The answer is true even though no stamps
        // were made, so a reader must ask hasChangeStamps() whether they are there.
        for (const char *table : kStampedTables) {
            if (!db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {table}))
                return true;
        }
        if (hasChangeStamps(db))
            return true;
        db.exec("BEGIN IMMEDIATE");
        try {
            db.execBatch(std::string("CREATE TABLE IF NOT EXISTS ") + stampTable +
                         "(tbl TEXT PRIMARY KEY, changes INTEGER NOT NULL DEFAULT 0)");
            for (const char *table : kStampedTables) {
                // A row already there keeps its count. Setting it back to 0 could bring it to a
                // number that a reader remembers, and an outdated copy would pass as current.
                db.exec(std::string("INSERT OR IGNORE INTO ") + stampTable + "(tbl, changes) VALUES(?, 0)", {table});
                for (const char *event : kStampedEvents) {
                    // SQLite fires the trigger once per row: an update of 5 rows adds 5, so
                    // readers should only ask whether the number differs. The count belongs to the
                    // writer's transaction and is undone with it.
                    db.execBatch("CREATE TRIGGER IF NOT EXISTS " + triggerName(table, event) + " AFTER " + event +
                                 " ON \"" + table + "\" BEGIN UPDATE " + stampTable +
                                 " SET changes = changes + 1 WHERE tbl = '" + table + "'; END");
                }
            }
            // This connection sees its own uncommitted work. IF NOT EXISTS also skips a trigger
            // name that is taken on another table; the check compares the table as well, so that
            // case ends in the rollback.
            if (!hasChangeStamps(db))
                throw SqlError(SQLITE_ERROR, QStringLiteral("the change stamps are not complete"));
            db.exec("COMMIT");
        } catch (...) {
            if (db.inTransaction())
                db.exec("ROLLBACK");
            throw;
        }
        return true;
    } catch (const std::exception &e) {
        qWarning("The change stamps were not made: %s", e.what());
        return false;
    } catch (...) {
        return false;
    }
}
