/*
 * Tests BraxStore against real SQLite files in temporary folders, from naming and migrating the
 * file to closing it and reading its rows. The tests built on StoreTest share one path, which they
 * open as the main store, in query-only mode, or through a bare SqlDatabase that plants old or
 * conflicting content. The bare connections that prepare a file are scoped, so they are gone
 * before a store opens it. The expected tables, indexes and triggers stand at the top and are
 * compared with what SQLite itself reports. Where a file must stay untouched, a text dump from
 * before is compared with one from after.
 */
#include "core/app_data.h"
#include "core/sql_error.h"
#include "core/store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <limits>
#include <map>
#include <set>

namespace {

// Decodes as UTF-8, which the Persian texts need. Unlike QStringLiteral it also takes a pointer
// known only at run time, such as the ids in a table of cases.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Sets an environment variable for the life of the object.
class EnvGuard
{
public:
    // Passing nullopt removes the variable, while an empty string sets it to an empty value; the
    // data folder test needs both cases. The old value is read before either change.
    EnvGuard(const char *name, const std::optional<QString> &value) : m_name(name)
    {
        // Checked first because reading an unset variable gives just an empty string, which the
        // destructor would then put back as a set but empty variable.
        if (qEnvironmentVariableIsSet(name))
            m_old = qEnvironmentVariable(name);
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
    // later tests in the process see the environment they expect.
    ~EnvGuard()
    {
        if (m_old)
            qputenv(m_name, m_old->toUtf8());
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char *m_name;
    // Holds nullopt when the variable was not set before, which tells the destructor to remove it.
    std::optional<QString> m_old;
};

// Every table of the schema with its columns in order.
const std::map<std::string, std::vector<std::string>> kSchema = {
    {"tariffs", {"id", "name", "mode", "rate_per_hour", "package_minutes", "package_price", "round_minutes",
                 "minimum_minutes", "archived", "controller_rates"}},
    {"groups", {"id", "name", "kind", "tariff_id", "color", "archived"}},
    {"devices", {"id", "name", "kind", "group_id", "zone", "x", "y", "note", "maintenance", "archived", "created_at",
                 "gx", "gy", "rot", "model"}},
    {"sessions", {"id", "device_id", "tariff_json", "customer", "started_at", "ended_at", "paused_at",
                  "paused_total_sec", "amount", "discount", "limit_minutes", "note", "status", "customer_id",
                  "items_total", "agent_id", "controllers", "controller_changes"}},
    {"meta", {"k", "v"}},
    {"products", {"id", "name", "category", "price", "track_stock", "stock", "min_stock", "archived"}},
    {"customers", {"id", "name", "phone", "note", "balance", "created_at", "archived", "site_user_id", "national_id"}},
    {"sales", {"id", "customer_id", "total", "discount", "note", "created_at"}},
    {"items", {"id", "session_id", "sale_id", "product_id", "name", "unit_price", "qty", "created_at"}},
    {"payments", {"id", "purpose", "session_id", "sale_id", "customer_id", "method", "amount", "created_at"}},
    {"wallet_moves", {"id", "customer_id", "delta", "kind", "note", "created_at"}},
    {"stock_moves", {"id", "product_id", "delta", "reason", "created_at"}},
    {"register_closings", {"id", "from_at", "closed_at", "cash_expected", "card_total", "cash_counted", "diff",
                           "revenue", "note"}},
    {"agents", {"id", "name", "machine_id", "secret", "device_id", "created_at", "last_seen"}},
    {"agent_events", {"id", "agent_id", "kind", "data", "created_at"}},
    {"face_templates", {"customer_id", "template", "consent_at", "consent_version", "created_at"}},
    {"face_log", {"id", "customer_id", "kind", "at"}},
    {"floor_items", {"id", "kind", "gx", "gy", "w", "d", "rot", "color", "label", "created_at"}},
    {"console_games", {"id", "name", "archived", "created_at"}},
    {"session_games", {"id", "session_id", "game", "from_sec", "to_sec", "at"}},
    {"device_live", {"device_id", "app", "at"}},
};

// Kept apart from kIndexes because tests drop exactly these and expect them to come back at the
// next main opening. A new file must have both sets.
const std::set<std::string> kReadIndexes = {"sessions_closed_ended", "sales_created", "customers_by_name"};

// The change stamps: their table and a trigger per table and kind of change.
const std::set<std::string> kStampTriggers = [] {
    // Six tables times three events give 18 names, such as devices_stamp_insert. The lambda runs
    // once on the spot, so the finished set can be const.
    std::set<std::string> names;
    for (const char *table : {"devices", "groups", "tariffs", "sessions", "products", "customers"})
        for (const char *event : {"insert", "update", "delete"})
            names.insert(std::string(table) + "_stamp_" + event);
    return names;
}();

// Indexes that SQLite creates for its own use are not listed here, because namesOf leaves them
// out.
const std::set<std::string> kIndexes = {
    "one_open_session_per_device", "sessions_started", "items_session", "items_sale", "payments_created",
    "wallet_customer", "customers_site_user", "agent_events_at", "console_games_name", "session_games_session",
};

std::vector<std::string> columnsOf(SqlDatabase &db, const std::string &table)
{
    std::vector<std::string> columns;
    for (const SqlRow &row : db.query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table.c_str()}))
        columns.push_back(row.text("name").toStdString());
    return columns;
}

std::set<std::string> namesOf(SqlDatabase &db, const char *type)
{
    // The filter on sqlite_ leaves out names the engine adds itself, such as sqlite_sequence,
    // which comes with AUTOINCREMENT.
    std::set<std::string> names;
    for (const SqlRow &row :
         db.query("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'", {type}))
        names.insert(row.text("name").toStdString());
    return names;
}

// The whole visible content of a file: version, schema and every row.
QString dumpOf(const QString &path)
{
    // Opened read-only so that taking the dump cannot change the file it is meant to describe. As
    // a separate connection it sees only committed data, even while a store is open on the same
    // path.
    SqlDatabase db(path, SqlDatabase::OpenMode::readOnly);
    QString out = QStringLiteral("v%1\n").arg(db.queryOne("PRAGMA user_version")->integer(0));
    for (const SqlRow &table : db.query("SELECT type, name, sql FROM sqlite_master ORDER BY name")) {
        // Indexes that SQLite makes for a UNIQUE or PRIMARY KEY rule have no SQL text, so their
        // name stands in for it.
        out += table.optText("sql").value_or(table.text("name")) + QLatin1Char('\n');
        // Indexes and triggers have no rows of their own; their definition above is all there is
        // to record.
        if (table.text("type") != QLatin1String("table"))
            continue;
        const QString name = table.text("name");
        // The internal sqlite_sequence table is listed in sqlite_master and so is dumped as well:
        // an insert that failed to roll back its id counter would show as a difference.
        for (const SqlRow &row : db.query(("SELECT * FROM \"" + name + "\"").toStdString())) {
            // NULL is written out as a word so that a cell changing between NULL and empty text is
            // noticed.
            for (int i = 0; i < row.columnCount(); ++i)
                out += (row.isNull(i) ? QStringLiteral("NULL") : row.value(i).toText()) + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QByteArray bytesOf(const QString &path)
{
    // A file that cannot be opened reads as empty, so the caller must compare with content that is
    // not empty for the check to mean anything.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An old file made by hand: a devices table as far as the given step built it.
void makeOldFile(const QString &path, int version)
{
    // Opening the path creates the file. Just the devices table is made, so steps after the given
    // version must get by without the tables of the earlier ones.
    SqlDatabase db(path);
    db.execBatch("CREATE TABLE devices(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, kind TEXT NOT NULL,"
                 " group_id INTEGER, zone TEXT, x REAL NOT NULL DEFAULT 0.1, y REAL NOT NULL DEFAULT 0.1, note TEXT,"
                 " maintenance INTEGER NOT NULL DEFAULT 0, archived INTEGER NOT NULL DEFAULT 0,"
                 " created_at INTEGER NOT NULL)");
    // Below version 7 these four columns are missing, for the migration to add. They are appended
    // after created_at, the same place and order that kSchema expects of a migrated file.
    if (version >= 7)
        db.execBatch("ALTER TABLE devices ADD COLUMN gx INTEGER; ALTER TABLE devices ADD COLUMN gy INTEGER;"
                     "ALTER TABLE devices ADD COLUMN rot INTEGER NOT NULL DEFAULT 0;"
                     "ALTER TABLE devices ADD COLUMN model TEXT;");
    db.execBatch("PRAGMA user_version = " + std::to_string(version));
}

// GoogleTest builds a new fixture for each test, so each gets its own folder and starts with no
// file at the path. Stores held in a test body are destroyed before the fixture, and so before the
// folder is removed.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a path
        // in a folder that was never made.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("hall.db"));
    }

    // Opens with the default options, which create the file when it is missing and migrate an old
    // one. Each call is a new connection; a result that is not kept closes at the end of the
    // statement.
    std::unique_ptr<BraxStore> openMain() { return BraxStore::openFile(path); }

    // Inserts by plain SQL instead of through a store operation, so the columns not named here get
    // the schema's defaults. Answers the id of the new row.
    qint64 addDevice(BraxStore &store, const QString &name, const char *kind = "pc")
    {
        store.db().exec("INSERT INTO devices(name, kind, created_at) VALUES(?, ?, ?)", {name, kind, 1});
        return store.db().lastInsertId();
    }

    // Checks nothing itself: a missing device or a second open session reaches the schema, which
    // some tests rely on. Each row starts with a snapshot of rate 60000, and ended_at stays NULL
    // even for a closed session.
    qint64 addSession(BraxStore &store, qint64 deviceId, const char *status, qint64 startedAt,
                      std::optional<qint64> customerId = std::nullopt)
    {
        store.db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status, customer_id)"
                        " VALUES(?, ?, ?, ?, ?)",
                        {deviceId, "{\"id\":1,\"rate\":60000}", startedAt, status, customerId});
        return store.db().lastInsertId();
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

// ---- file location ----

TEST(StoreFile, FileNameKeepsOnlyAsciiLettersDigitsUnderscoreAndHyphen)
{
    // Characters outside the set are dropped, not replaced, so different ids can share a file
    // name: the empty id and one of only separators both give brax-.db. The Persian digit in the
    // last case goes too, since only ASCII digits count.
    const std::pair<const char *, const char *> cases[] = {
        {"g/7:x", "brax-g7x.db"},
        {"/:\\ ", "brax-.db"},
        {"", "brax-.db"},
        {"Abc_12-z", "brax-Abc_12-z.db"},
        {"../../etc/passwd", "brax-etcpasswd.db"},
        {"گیم۱net", "brax-net.db"},
    };
    for (const auto &[id, expected] : cases) {
        // Adds the id to the report of a failure, since all cases share one expectation.
        SCOPED_TRACE(id);
        EXPECT_EQ(BraxStore::fileNameFor(u(id)), QString::fromLatin1(expected));
    }
}

TEST(StoreFile, DataFolderFollowsAppDataThenTheUserDataFolder)
{
    QTemporaryDir base;
    {
        // Each block has its own guard, so the variable is back to its old value before the next
        // case changes it.
        EnvGuard env("APPDATA", base.path());
        EXPECT_EQ(appDataDirectory(), QDir::toNativeSeparators(base.path() + QStringLiteral("/Tavrin Games/Tavrin Brax")));
        EXPECT_EQ(BraxStore::pathFor(QStringLiteral("g/7:x")),
                  QDir::toNativeSeparators(base.path() + QStringLiteral("/Tavrin Games/Tavrin Brax/brax-g7x.db")));
    }
    {
        EnvGuard env("APPDATA", std::nullopt);
        const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // With an empty location both sides of the next comparison could agree on a path that
        // starts at the root, and the test would prove nothing.
        ASSERT_FALSE(userData.isEmpty());
        EXPECT_EQ(appDataDirectory(), QDir::toNativeSeparators(userData + QStringLiteral("/Tavrin Games/Tavrin Brax")));
        // The system may clear its temporary folder, so the fallback must not land there.
        EXPECT_FALSE(appDataDirectory().startsWith(QDir::tempPath()));
    }
    {
        // An empty value names no folder: the user's data folder serves.
        EnvGuard env("APPDATA", QString());
        const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        EXPECT_EQ(appDataDirectory(), QDir::toNativeSeparators(userData + QStringLiteral("/Tavrin Games/Tavrin Brax")));
    }
}

TEST(StoreFile, OpenCreatesTheFolderAndTheFileUnderAppData)
{
    QTemporaryDir base;
    // Neither "not" nor "yet" exists below the temporary folder, so opening has to create the
    // whole chain of folders and not just the last one.
    EnvGuard env("APPDATA", base.path() + QStringLiteral("/not/yet"));
    auto store = BraxStore::open(QStringLiteral("g/7:x"));
    const QString expected = base.path() + QStringLiteral("/not/yet/Tavrin Games/Tavrin Brax/brax-g7x.db");
    EXPECT_TRUE(QFile::exists(expected));
    // The store answers its path with the platform's own separators, so it is turned back before
    // the comparison.
    EXPECT_EQ(QDir::fromNativeSeparators(store->path()), expected);
    EXPECT_FALSE(store->isQueryOnly());
    store->close();

    // The id differs from the one above but loses no characters, so both lead to brax-g7x.db. The
    // query-only opening therefore finds the file just made; with no file it would be refused.
    auto tv = BraxStore::open(QStringLiteral("g7x"), {.queryOnly = true});
    EXPECT_TRUE(tv->isQueryOnly());
}

// ---- opening and migration ----

TEST_F(StoreTest, NewFileRunsEveryStepAndEndsAtVersion10)
{
    auto store = openMain();
    SqlDatabase &db = store->db();
    EXPECT_EQ(db.queryOne("PRAGMA user_version")->integer(0), 10);
    EXPECT_EQ(db.queryOne("PRAGMA journal_mode")->text(0), QStringLiteral("wal"));
    // Unlike the journal mode, which is stored in the file, this setting and synchronous belong to
    // the connection. They must be read through the store's own connection, as another would show
    // its own values.
    EXPECT_EQ(db.queryOne("PRAGMA foreign_keys")->integer(0), 1);
    EXPECT_EQ(db.queryOne("PRAGMA synchronous")->integer(0), 1); // NORMAL
    // A transaction left open by the migration would make the first one of a caller fail, as they
    // do not nest.
    EXPECT_FALSE(db.inTransaction());

    std::set<std::string> tables;
    for (const auto &[table, columns] : kSchema) {
        SCOPED_TRACE(table);
        EXPECT_EQ(columnsOf(db, table), columns);
        tables.insert(table);
    }
    std::set<std::string> present = namesOf(db, "table");
    tables.insert("change_stamps");
    // Whole sets are compared, so a table too many fails the test as well as one too few. The
    // stamp table is added by hand because kSchema does not list it.
    EXPECT_EQ(present, tables);
    std::set<std::string> indexes = kIndexes;
    indexes.insert(kReadIndexes.begin(), kReadIndexes.end());
    EXPECT_EQ(namesOf(db, "index"), indexes);
    EXPECT_EQ(namesOf(db, "trigger"), kStampTriggers);
}

// The change stamps are made like the read indexes: at each main opening when
// missing, without a version step, never by the query-only store nor on a file
// of another version. Every row change of any connection moves its table's
// stamp; a rolled-back one does not.
TEST_F(StoreTest, ChangeStampsAreMadeAtOpeningAndMoveWithEveryConnectionsChanges)
{
    // Takes away the triggers and the stamp table but leaves the rows and the version alone. It is
    // called only when no store is open on the file.
    const auto dropStamps = [&] {
        SqlDatabase db(path);
        for (const std::string &trigger : kStampTriggers)
            db.execBatch("DROP TRIGGER " + trigger);
        db.execBatch("DROP TABLE change_stamps");
    };
    // The comparator is part of the map's type, so it has to match the type changeStamps answers
    // with, or the two could not be compared.
    const std::map<std::string, qint64, std::less<>> none = {{"devices", 0},  {"groups", 0},   {"tariffs", 0},
                                                              {"sessions", 0}, {"products", 0}, {"customers", 0}};
    qint64 device = 0;
    {
        auto store = openMain();
        EXPECT_EQ(store->changeStamps(), none);
        device = addDevice(*store, QStringLiteral("PC 1"));
    }
    dropStamps();
    const QString kept = dumpOf(path);
    {
        auto tv = BraxStore::openFile(path, {.queryOnly = true});
        // Without the stamp table the answer is nullopt and not a map of zeros, so a caller can
        // tell "no stamps" from "nothing changed". Other reads still work.
        EXPECT_FALSE(tv->changeStamps().has_value());
        EXPECT_EQ(tv->devices().size(), 1u);
    }
    EXPECT_EQ(dumpOf(path), kept);

    auto store = openMain();
    EXPECT_EQ(store->db().queryOne("PRAGMA user_version")->integer(0), 10);
    EXPECT_EQ(namesOf(store->db(), "trigger"), kStampTriggers);
    // The new stamps start from 0 although a device is already stored: they count changes made
    // since the triggers exist, not rows.
    EXPECT_EQ(store->changeStamps(), none);

    // The triggers live in the file, so changes by this bare connection must be counted exactly
    // like those of the store.
    SqlDatabase other(path);
    other.exec("UPDATE devices SET name = 'PC 2' WHERE id = ?", {device});
    addSession(*store, device, "closed", 1000);
    addSession(*store, device, "active", 2000);
    // The DELETE matches no row and the UPDATE finds an empty table, so neither moves a stamp. The
    // INSERT adds two rows and moves the customers stamp twice, which gives the 2 expected below.
    other.execBatch("BEGIN; DELETE FROM devices WHERE id = 999; UPDATE customers SET balance = 1;"
                    " INSERT INTO customers(name, created_at) VALUES('a', 1), ('b', 1); COMMIT");
    // The stamp is moved inside the same transaction as the row, so the rollback takes both back
    // and products stays at 0.
    other.execBatch("BEGIN; INSERT INTO products(name, price) VALUES('چای', 1); ROLLBACK");
    // The meta table has no stamp triggers, so this write must leave the whole map as it is.
    store->setMeta(QStringLiteral("k"), QStringLiteral("v"));
    std::map<std::string, qint64, std::less<>> moved = none;
    moved["devices"] = 1;
    moved["sessions"] = 2;
    moved["customers"] = 2;
    EXPECT_EQ(store->changeStamps(), moved);
    store->close();

    // A newer version's file is left as it is.
    dropStamps();
    {
        SqlDatabase db(path);
        db.execBatch("PRAGMA user_version = 11");
    }
    // The opening itself must succeed; only the making of stamps is left out.
    openMain()->close();
    SqlDatabase db(path, SqlDatabase::OpenMode::readOnly);
    EXPECT_EQ(namesOf(db, "trigger"), std::set<std::string>());
}

// The indexes that only make reads fast are made at each main opening when
// missing, without a version step: a file that an older build kept (or
// made) gets them and stays at its version, so an older build still opens
// it. The query-only store never makes them, nor does a file of a newer
// version get them; a failure to make them leaves the file as it was.
TEST_F(StoreTest, ReadIndexesAreMadeAtOpeningWithoutAVersionStep)
{
    const auto dropReadIndexes = [&] {
        SqlDatabase db(path);
        for (const std::string &index : kReadIndexes)
            db.execBatch("DROP INDEX " + index);
    };
    // Narrows the file's indexes to the three in question, since those from kIndexes are present
    // throughout and would spoil a comparison with the empty set.
    const auto readIndexes = [&] {
        SqlDatabase db(path, SqlDatabase::OpenMode::readOnly);
        std::set<std::string> present;
        for (const std::string &index : namesOf(db, "index"))
            if (kReadIndexes.count(index))
                present.insert(index);
        return present;
    };
    {
        // One closed session is stored so that the reads without indexes, and the row count after
        // they are made again, have something to find.
        auto store = openMain();
        addSession(*store, addDevice(*store, QStringLiteral("PC 1")), "closed", 1000);
    }
    dropReadIndexes();
    const QString kept = dumpOf(path);

    // Query-only: nothing made, and the reads still work without them.
    {
        auto tv = BraxStore::openFile(path, {.queryOnly = true});
        EXPECT_EQ(tv->registerSummary().sessions, 0);
        EXPECT_EQ(tv->closedSessionTotals(std::nullopt, std::nullopt, QDateTime::fromMSecsSinceEpoch(2000)).sessions, 1);
    }
    EXPECT_EQ(readIndexes(), std::set<std::string>());
    EXPECT_EQ(dumpOf(path), kept);

    // Main: made, at the same version, the rows as they were.
    openMain()->close();
    EXPECT_EQ(readIndexes(), kReadIndexes);
    {
        SqlDatabase db(path);
        EXPECT_EQ(db.queryOne("PRAGMA user_version")->integer(0), 10);
        EXPECT_EQ(db.queryOne("SELECT COUNT(*) FROM sessions")->integer(0), 1);
    }

    // A name taken by something else: the opening still succeeds, and
    // neither index is made.
    dropReadIndexes();
    {
        SqlDatabase db(path);
        // Tables and indexes share one namespace in SQLite, so this table keeps an index of the
        // same name from being created.
        db.execBatch("CREATE TABLE sales_created(x)");
    }
    const QString blocked = dumpOf(path);
    EXPECT_NO_THROW(openMain()->close());
    // The other two names are free, yet the dump must not change: the read indexes are made
    // together or not at all.
    EXPECT_EQ(dumpOf(path), blocked);

    // A newer version's file is left as it is.
    {
        SqlDatabase db(path);
        // The blocking table is removed first, so that only the version can be the reason why no
        // index appears.
        db.execBatch("DROP TABLE sales_created; PRAGMA user_version = 11");
    }
    openMain()->close();
    EXPECT_EQ(readIndexes(), std::set<std::string>());
}

TEST_F(StoreTest, SchemaGuardsItsRulesItself)
{
    // Everything below goes to the database as plain SQL, so a refusal can come only from the
    // schema.
    auto store = openMain();
    SqlDatabase &db = store->db();
    const qint64 device = addDevice(*store, QStringLiteral("PC 1"));
    addSession(*store, device, "active", 1000);
    // One open session per device, whatever the code does.
    try {
        // The error is caught by hand because its code matters. ADD_FAILURE marks the test as
        // failed if no error comes, and lets it run on.
        addSession(*store, device, "paused", 2000);
        ADD_FAILURE() << "second open session stored";
    } catch (const SqlError &e) {
        // The extended code is compared, as a unique index and a foreign key share the same
        // primary code.
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_UNIQUE);
    }
    // Closed sessions do not count for the rule: the device still has its active one and takes
    // this row as well.
    EXPECT_NO_THROW(addSession(*store, device, "closed", 3000));
    // Foreign keys are enforced.
    try {
        // The status is closed so that the rule on open sessions cannot be what refuses the row.
        addSession(*store, 999, "closed", 1);
        ADD_FAILURE() << "session of a missing device stored";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    // Console game names are unique ignoring ASCII case among the non-archived.
    db.exec("INSERT INTO console_games(name, created_at) VALUES('FIFA 25', 1)");
    EXPECT_THROW(db.exec("INSERT INTO console_games(name, created_at) VALUES('fifa 25', 1)"), SqlError);
    // Archives the one stored game, which frees its name for the insert that was just refused.
    db.exec("UPDATE console_games SET archived = 1");
    EXPECT_NO_THROW(db.exec("INSERT INTO console_games(name, created_at) VALUES('fifa 25', 1)"));
    // Site accounts are unique when set.
    db.exec("INSERT INTO customers(name, created_at, site_user_id) VALUES('a', 1, NULL), ('b', 1, NULL), ('c', 1, 'u1')");
    EXPECT_THROW(db.exec("INSERT INTO customers(name, created_at, site_user_id) VALUES('d', 1, 'u1')"), SqlError);
    // Defaults of the later steps.
    const SqlRow row = *db.queryOne("SELECT * FROM sessions WHERE status = 'active'");
    // The insert in addSession names neither this column nor items_total, so both values come from
    // the schema.
    EXPECT_EQ(row.integer("controllers"), 1);
    EXPECT_EQ(row.integer("items_total"), 0);
    EXPECT_EQ(db.queryOne("SELECT rot, x, y FROM devices")->integer("rot"), 0);
    EXPECT_DOUBLE_EQ(db.queryOne("SELECT x FROM devices")->real("x"), 0.1);
}

TEST_F(StoreTest, FileAtVersion6RunsStepsSevenToTen)
{
    makeOldFile(path, 6);
    {
        // The row goes in before the store opens the file, so the migration has existing data to
        // carry over.
        SqlDatabase db(path);
        db.exec("INSERT INTO devices(name, kind, x, y, created_at) VALUES('PS 1', 'console', 0.3, 0.4, 1)");
    }
    auto store = openMain();
    SqlDatabase &db = store->db();
    EXPECT_EQ(db.queryOne("PRAGMA user_version")->integer(0), 10);
    EXPECT_EQ(columnsOf(db, "devices"), kSchema.at("devices"));
    // The set is exact: the tables of steps 1 to 6 are not made up for, which shows that only
    // later steps ran. change_stamps is missing too, because five of the six tables its triggers
    // belong on do not exist in this file.
    EXPECT_EQ(namesOf(db, "table"),
              (std::set<std::string>{"devices", "floor_items", "console_games", "session_games", "device_live"}));
    // Not placed yet: the data step leaves the map position alone.
    const Device d = BraxStore::deviceOf(*db.queryOne("SELECT * FROM devices"));
    EXPECT_DOUBLE_EQ(d.x, 0.3);
    EXPECT_DOUBLE_EQ(d.y, 0.4);
    EXPECT_EQ(d.gx, std::nullopt);
}

TEST_F(StoreTest, DataStepPlacesGridDevicesOnTheMap)
{
    // At version 8 the grid columns already exist, so the step that fills x and y from them is the
    // next to run.
    makeOldFile(path, 8);
    {
        SqlDatabase db(path);
        // Device 4 has a model name that is not known and must come out like device 2, a PS5
        // turned the same way. Device 6 has only one of its two grid coordinates, which does not
        // count as placed, so it keeps the default of 0.1.
        db.execBatch(
            "INSERT INTO devices(id, name, kind, model, rot, gx, gy, created_at) VALUES"
            " (1, 'PC 1', 'pc', NULL, 0, 15, 10, 1),"
            " (2, 'PS 1', 'console', 'ps5', 1, 15, 10, 1),"
            " (3, 'Far', 'pc', 'pc', 0, 40, 25, 1),"
            " (4, 'Console no model', 'console', 'ps6', 1, 15, 10, 1),"
            " (5, 'Sim', 'other', 'sim', 5, 9, 19, 1),"
            " (6, 'Unplaced', 'pc', NULL, 0, NULL, 4, 1);"
            "UPDATE devices SET archived = 1 WHERE id = 3;");
    }
    auto store = openMain();
    struct Case
    {
        qint64 id;
        double x;
        double y;
    };
    // Grid positions are scaled to the range 0 to 1. The same cell 15, 10 gives y as 0.5 for the
    // PC but 10/19 for the turned console, so the device's model and rotation enter the result
    // along with its position. Cell 40, 25 lies beyond the edge and ends at 1.0.
    const Case cases[] = {
        {1, 0.5, 0.5},
        {2, 0.5, 10.0 / 19},
        {3, 1.0, 1.0}, // archived devices too, clamped
        {4, 0.5, 10.0 / 19},
        {5, 9.0 / 29, 1.0},
        {6, 0.1, 0.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const SqlRow row = *store->db().queryOne("SELECT x, y FROM devices WHERE id = ?", {c.id});
        EXPECT_DOUBLE_EQ(row.real("x"), c.x);
        EXPECT_DOUBLE_EQ(row.real("y"), c.y);
    }
}

TEST_F(StoreTest, FailingStepLeavesTheFileAsItWas)
{
    struct Case
    {
        const char *what;
        int version;
        // SQL that takes a table name which a later step will want to create, so that exactly that
        // step fails.
        const char *conflict;
    };
    // Each case lets at least one step succeed before the failing one, so the test shows that the
    // steps are undone together. In the last case the data step would move the device from 0.1,
    // 0.1 to 0.5, 0.5; the dump catches that even though the schema looks the same.
    const Case cases[] = {
        {"new file, step 2 fails", 0, "CREATE TABLE products(id INTEGER PRIMARY KEY, name TEXT); "
                                      "INSERT INTO products(name) VALUES('old');"},
        {"version 6, step 8 fails after step 7 changed devices", 6,
         "CREATE TABLE console_games(x); INSERT INTO devices(name, kind, created_at) VALUES('PC', 'pc', 1);"},
        {"version 8, step 10 fails after the data step", 8,
         "CREATE TABLE device_live(x); INSERT INTO devices(name, kind, gx, gy, created_at)"
         " VALUES('PC', 'pc', 15, 10, 1);"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the file of the case before. On the first pass there is none, and the failed
        // removal does not matter.
        QFile::remove(path);
        // For version 0 no table is prepared; the connection below creates the file.
        if (c.version > 0)
            makeOldFile(path, c.version);
        {
            SqlDatabase db(path);
            db.execBatch(c.conflict);
        }
        const QString before = dumpOf(path);
        try {
            openMain();
            ADD_FAILURE() << "migration succeeded";
        } catch (const SqlError &e) {
            // Checking the text ties the failure to the planted table and not to some other error
            // in the migration.
            EXPECT_TRUE(e.message().contains(QStringLiteral("already exists"))) << e.what();
        }
        // The dump begins with user_version, so a version raised by a step that succeeded would be
        // noticed here as well.
        EXPECT_EQ(dumpOf(path), before);
    }
}

TEST_F(StoreTest, FileAtVersion10OrAboveRunsNoMigration)
{
    for (int version : {10, 11}) {
        SCOPED_TRACE(version);
        QFile::remove(path);
        {
            SqlDatabase db(path);
            // With only this table present, a step run by mistake would either add a table or fail
            // on one that is missing. Either way the test would notice.
            db.execBatch("CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT NOT NULL); PRAGMA user_version = " +
                         std::to_string(version));
        }
        auto store = openMain();
        EXPECT_EQ(namesOf(store->db(), "table"), std::set<std::string>{"meta"});
        EXPECT_EQ(store->db().queryOne("PRAGMA user_version")->integer(0), version);
        store->close();
        // The query-only mode accepts a newer version too.
        EXPECT_NO_THROW(BraxStore::openFile(path, {.queryOnly = true}));
    }
}

TEST_F(StoreTest, FileThatIsNotSqliteIsRefusedAndLeftAlone)
{
    // The line is 40 bytes long, so the file has 8000, well over the 100 bytes of an SQLite
    // header. The engine thus has a full header to read and reject.
    const QByteArray junk = QByteArray("This is not a database, just some text.\n").repeated(200);
    {
        // The block closes the file and so flushes the text to disk before a store tries to open
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    for (bool queryOnly : {false, true}) {
        SCOPED_TRACE(queryOnly);
        try {
            BraxStore::openFile(path, {.queryOnly = queryOnly});
            ADD_FAILURE() << "opened";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.code(), SQLITE_NOTADB);
        }
        // Compared byte by byte, because dumpOf could not open a file that is no database.
        EXPECT_EQ(bytesOf(path), junk);
    }
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

// ---- query-only opening ----

TEST_F(StoreTest, QueryOnlyRefusesAMissingOrOldFile)
{
    try {
        BraxStore::openFile(path, {.queryOnly = true});
        ADD_FAILURE() << "opened";
    } catch (const StoreException &e) {
        EXPECT_EQ(e.message, u("دیتابیس این گیمنت پیدا نشد؛ اول Brax اصلی را باز کن"));
    }
    // The refusal must not leave an empty file behind, as a connection allowed to create one
    // would.
    EXPECT_FALSE(QFile::exists(path));

    // Version 9 is one step short of the current one, so it is the newest version that must still
    // be refused.
    makeOldFile(path, 9);
    const QString before = dumpOf(path);
    try {
        BraxStore::openFile(path, {.queryOnly = true});
        ADD_FAILURE() << "opened";
    } catch (const StoreException &e) {
        EXPECT_EQ(e.message, u("نسخهٔ دیتابیس قدیمی است؛ اول Brax اصلی را باز کن تا بهروز شود"));
        // The same text must come out of what() as UTF-8, for code that catches the error only as
        // a standard exception.
        EXPECT_STREQ(e.what(), "نسخهٔ دیتابیس قدیمی است؛ اول Brax اصلی را باز کن تا بهروز شود");
    }
    EXPECT_EQ(dumpOf(path), before);
    // The connection was closed: the main process can migrate it now.
    EXPECT_NO_THROW(openMain());
}

TEST_F(StoreTest, QueryOnlyReadsWhileTheMainStoreWritesAndNeverWrites)
{
    // The main store comes first because a query-only one refuses a missing file.
    auto main = openMain();
    main->setMeta(QStringLiteral("tv.message"), QStringLiteral("خوش آمدید"));
    auto tv = BraxStore::openFile(path, {.queryOnly = true});
    EXPECT_EQ(tv->db().queryOne("PRAGMA query_only")->integer(0), 1);
    EXPECT_EQ(tv->db().queryOne("PRAGMA foreign_keys")->integer(0), 1);
    EXPECT_EQ(tv->getMeta(QStringLiteral("tv.message")), u("خوش آمدید"));

    try {
        tv->setMeta(QStringLiteral("tv.message"), QStringLiteral("x"));
        ADD_FAILURE() << "query-only store wrote";
    } catch (const SqlError &e) {
        // Only the primary code is compared, since SQLite has several extended codes for a refused
        // write.
        EXPECT_EQ(e.primaryCode(), SQLITE_READONLY);
    }

    // The writer holds its write lock; the reader still sees the last commit.
    main->transaction([&] {
        main->setMeta(QStringLiteral("tv.message"), QStringLiteral("new"));
        // In WAL mode a reader is not blocked by the writer and works from the last committed
        // state, so the value set one line earlier is not visible yet.
        EXPECT_EQ(tv->getMeta(QStringLiteral("tv.message")), u("خوش آمدید"));
    });
    // The same reader sees the new value as soon as the commit is done, without being opened
    // again.
    EXPECT_EQ(tv->getMeta(QStringLiteral("tv.message")), QStringLiteral("new"));
}

// ---- transactions ----

TEST_F(StoreTest, TransactionCommitsAndAnswersTheResult)
{
    auto store = openMain();
    // The lambda's result becomes the result of transaction, here the id of the new device.
    const qint64 id = store->transaction([&] {
        store->setMeta(QStringLiteral("a"), QStringLiteral("1"));
        return addDevice(*store, QStringLiteral("PC 1"));
    });
    EXPECT_GT(id, 0);
    EXPECT_FALSE(store->db().inTransaction());
    EXPECT_EQ(store->getMeta(QStringLiteral("a")), QStringLiteral("1"));
    // A unique_ptr cannot be copied, so this compiles only if the result is moved all the way out.
    auto moved = store->transaction([] { return std::make_unique<int>(7); });
    EXPECT_EQ(*moved, 7);
}

TEST_F(StoreTest, TransactionRollsBackAndRethrowsTheSameError)
{
    auto store = openMain();
    store->setMeta(QStringLiteral("k"), QStringLiteral("before"));
    // Taken after the first value is committed. Each failed transaction below must bring the file
    // back to exactly this state.
    const QString before = dumpOf(path);

    // A refusal after some statements ran.
    try {
        store->transaction([&] {
            store->setMeta(QStringLiteral("k"), QStringLiteral("during"));
            addDevice(*store, QStringLiteral("PC 1"));
            throw StoreException(u("این نشست قبلاً بسته شده"));
        });
        ADD_FAILURE() << "no error";
    } catch (const StoreException &e) {
        EXPECT_EQ(e.message, u("این نشست قبلاً بسته شده"));
    }
    // Were the transaction still open, the next one would fail at its start, because transactions
    // do not nest.
    EXPECT_FALSE(store->db().inTransaction());
    EXPECT_EQ(dumpOf(path), before);

    // An SQLite error inside keeps its type and code.
    try {
        store->transaction([&] {
            addDevice(*store, QStringLiteral("PC 1"));
            // No device has this id, so the foreign key refuses the row. The device added just
            // before it succeeded and must disappear along with it.
            addSession(*store, 12345, "active", 1);
        });
        ADD_FAILURE() << "no error";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    EXPECT_EQ(dumpOf(path), before);

    // Any other exception type passes through as it is.
    struct Custom
    {
        int value;
    };
    try {
        store->transaction([&]() -> int {
            addDevice(*store, QStringLiteral("PC 2"));
            // Custom does not derive from std::exception, so a rollback that relied on catching
            // that type would miss it.
            throw Custom{42};
        });
        ADD_FAILURE() << "no error";
    } catch (const Custom &c) {
        EXPECT_EQ(c.value, 42);
    }
    EXPECT_EQ(dumpOf(path), before);

    // The store keeps working.
    store->transaction([&] { addDevice(*store, QStringLiteral("PC 3")); });
    // Only PC 3 is counted; the devices of the three failed transactions are gone.
    EXPECT_EQ(store->db().queryOne("SELECT count(*) FROM devices")->integer(0), 1);
}

TEST_F(StoreTest, FailingCommitRollsBack)
{
    auto store = openMain();
    const QString before = dumpOf(path);
    try {
        store->transaction([&] {
            // Checked at the commit instead of at the statement.
            store->db().exec("PRAGMA defer_foreign_keys = ON");
            // With the check deferred the insert itself succeeds, and the missing device is first
            // noticed when the transaction commits.
            addSession(*store, 777, "active", 1);
        });
        ADD_FAILURE() << "no error";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.primaryCode(), SQLITE_CONSTRAINT);
    }
    // SQLite leaves a transaction open when its commit fails on a deferred foreign key, so the
    // store has to roll back by itself at this point.
    EXPECT_FALSE(store->db().inTransaction());
    EXPECT_EQ(dumpOf(path), before);
}

TEST_F(StoreTest, TransactionsDoNotNest)
{
    auto store = openMain();
    // The inner call fails because a transaction is already open. Its SqlError then passes through
    // the outer one like any other exception, so the device added first is rolled back too.
    EXPECT_THROW(store->transaction([&] {
        addDevice(*store, QStringLiteral("PC 1"));
        store->transaction([] {});
    }),
                 SqlError);
    EXPECT_FALSE(store->db().inTransaction());
    EXPECT_EQ(store->db().queryOne("SELECT count(*) FROM devices")->integer(0), 0);
}

// ---- life cycle and hooks ----

// The log is copied back into the file by the store's own thread: the
// connection the operations use has no automatic checkpoints (a checkpoint
// waits for the disk), the worker's checkpoints leave the data version
// alone (no reader takes them for another connection's commit), and the
// worker stops with the store. The query-only store has none.
TEST_F(StoreTest, TheLogIsCheckpointedOffTheOperationsThread)
{
    auto store = openMain();
    EXPECT_EQ(store->db().queryOne("PRAGMA wal_autocheckpoint")->integer(0), 0);
    // The answer is an optional: 0 means a worker that has not finished a checkpoint yet, nullopt
    // means no worker. The test stops here otherwise, since the wait below would have no meaning.
    ASSERT_EQ(store->workerCheckpoints(), 0u);
    const qint64 version = store->dataVersion();
    const qint64 fileBefore = QFileInfo(path).size();

    // About 6 MB through the log (each value different throughout, as the
    // engine writes only the pages that change): past the worker's threshold.
    const auto value = [](int i) { return QString(60000, QLatin1Char(char('a' + i % 26))); };
    // 100 values of 60000 characters go round four keys. Successive values of one key are four
    // letters apart, so each write changes the text. The last write to big.3 is number 99 and the
    // last to big.0 is number 96, which the checks below rely on.
    for (int i = 0; i < 100; ++i)
        store->setMeta(QStringLiteral("big.%1").arg(i % 4), value(i));
    QElapsedTimer waited;
    waited.start();
    // The worker runs on its own thread, so the test polls for its first checkpoint. After 20
    // seconds it gives up, and the next expectation fails instead of the test hanging.
    while (store->workerCheckpoints() == 0u && waited.elapsed() < 20000)
        QThread::msleep(5);
    EXPECT_GT(*store->workerCheckpoints(), 0u);
    // Four values of 60000 bytes make 240000, so growth beyond 200000 shows that the contents
    // moved from the log into the file.
    EXPECT_GT(QFileInfo(path).size(), fileBefore + 200000); // the four values copied into the file
    EXPECT_EQ(store->dataVersion(), version);
    EXPECT_EQ(store->getMeta(QStringLiteral("big.3")), value(99));

    {
        auto tv = BraxStore::openFile(path, {.queryOnly = true});
        EXPECT_EQ(tv->workerCheckpoints(), std::nullopt);
        EXPECT_EQ(tv->getMeta(QStringLiteral("big.3")), value(99));
    }
    // The reader above went away with its block, so this closes the last connection, which is when
    // SQLite copies the rest of the log back and deletes it.
    store->close();
    EXPECT_EQ(store->workerCheckpoints(), std::nullopt);
    // The last connection folded the log into the file.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_EQ(openMain()->getMeta(QStringLiteral("big.0")), value(96));
}

TEST_F(StoreTest, CloseTwiceAndNoCallsAfterwards)
{
    auto store = openMain();
    int closed = 0;
    // The hook refers to a local variable. Since close empties the hooks, nothing can call it
    // through the store once the store is closed.
    store->onSessionClosed = [&](qint64) { ++closed; };
    store->onCustomerSaved = [](const QString &, const QString &, const std::optional<QString> &) {};
    // Called directly to show that the hook was really set, or the check that it is empty after
    // closing would prove little.
    store->onSessionClosed(5);
    EXPECT_EQ(closed, 1);

    store->close();
    // A second close must do nothing, so an explicit close followed by the destructor causes no
    // trouble.
    store->close();
    EXPECT_FALSE(store->isOpen());
    EXPECT_FALSE(store->onSessionClosed);
    EXPECT_FALSE(store->onCustomerSaved);
    try {
        // A call after closing must end in an SqlError with the misuse code and not reach a
        // connection that has been given up.
        store->getMeta(QStringLiteral("k"));
        ADD_FAILURE() << "closed store answered";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.code(), SQLITE_MISUSE);
    }
    // The file is released: it can be opened again.
    EXPECT_NO_THROW(openMain());
}

// ---- meta ----

TEST_F(StoreTest, MetaReadsNoneUntilWrittenAndKeepsOneRowPerKey)
{
    auto store = openMain();
    EXPECT_EQ(store->getMeta(QStringLiteral("floor.w")), std::nullopt);
    store->setMeta(QStringLiteral("floor.w"), QStringLiteral("40"));
    store->setMeta(QStringLiteral("floor.w"), QStringLiteral("48"));
    store->setMeta(QStringLiteral("tv.message"), QString());
    EXPECT_EQ(store->getMeta(QStringLiteral("floor.w")), QStringLiteral("48"));
    // A missing row would read as nullopt and fail here. Qt treats a null and an empty string as
    // equal, so the check shows that a value is stored, not which of the two it is.
    EXPECT_EQ(store->getMeta(QStringLiteral("tv.message")), QString());
    EXPECT_EQ(store->db().queryOne("SELECT count(*) FROM meta WHERE k = 'floor.w'")->integer(0), 1);
    // Keys are matched exactly.
    EXPECT_EQ(store->getMeta(QStringLiteral("FLOOR.W")), std::nullopt);
}

// ---- row readers ----

TEST_F(StoreTest, DeviceRowReadsTolerantly)
{
    auto store = openMain();
    SqlDatabase &db = store->db();
    // The group below refers to tariff 1 and the device to group 1, the first ids that new tables
    // give out.
    db.exec("INSERT INTO tariffs(name, mode, rate_per_hour) VALUES('t', 'hourly', 1)");
    db.exec("INSERT INTO groups(name, kind, tariff_id, color) VALUES(?, 'console', 1, 4)", {u("کنسول‌ها")});
    db.exec("INSERT INTO devices(name, kind, group_id, zone, x, y, note, maintenance, created_at, gx, gy, rot, model)"
            " VALUES(?, 'console', 1, 'VIP', 1, 0, 'n', 2, 5, 3, 4, 1, 'ps6')",
            {u("پلی ۱")});
    const Device d = BraxStore::deviceOf(*db.queryOne("SELECT * FROM devices"));
    EXPECT_EQ(d.name, u("پلی ۱"));
    EXPECT_EQ(d.kind, DeviceKind::console);
    EXPECT_EQ(d.groupId, 1);
    EXPECT_EQ(d.zone, QStringLiteral("VIP"));
    EXPECT_EQ(d.x, 1.0);
    EXPECT_EQ(d.y, 0.0);
    EXPECT_EQ(d.note, QStringLiteral("n"));
    EXPECT_FALSE(d.maintenance); // only 1 means in repair
    EXPECT_EQ(d.gx, 3);
    EXPECT_EQ(d.gy, 4);
    EXPECT_EQ(d.rot, 1);
    // 'ps6' is not a known model and reads as none instead of failing. effectiveModel then falls
    // back on the kind, and a console counts as a PS5.
    EXPECT_EQ(d.model, std::nullopt);
    EXPECT_EQ(d.effectiveModel(), DeviceModel::ps5);
    EXPECT_EQ(footprint(d.effectiveModel(), 0), std::make_pair(3, 2));
    // One turn swaps the sides, so the 3 by 2 footprint becomes 2 by 3.
    EXPECT_EQ(footprint(d.effectiveModel(), d.rot), std::make_pair(2, 3));

    db.exec("UPDATE devices SET maintenance = 1, kind = 'tablet', model = 'xbox', zone = NULL, group_id = NULL");
    const Device e = BraxStore::deviceOf(*db.queryOne("SELECT * FROM devices"));
    EXPECT_TRUE(e.maintenance);
    // An unknown kind, here 'tablet', reads as a PC.
    EXPECT_EQ(e.kind, DeviceKind::pc);
    EXPECT_EQ(e.model, DeviceModel::xbox);
    EXPECT_EQ(e.zone, std::nullopt);
    EXPECT_EQ(e.groupId, std::nullopt);
    // A rotation that is not there reads as 0.
    EXPECT_EQ(BraxStore::deviceOf(*db.queryOne("SELECT id, name, kind, group_id, zone, x, y, note, maintenance,"
                                                " gx, gy, NULL AS rot, model FROM devices"))
                  .rot,
              0);

    const DeviceGroup g = groupFromRow(*db.queryOne("SELECT * FROM groups"));
    EXPECT_EQ(g.name, u("کنسول‌ها"));
    EXPECT_EQ(g.kind, DeviceKind::console);
    EXPECT_EQ(g.tariffId, 1);
    EXPECT_EQ(g.color, 4);
}

TEST_F(StoreTest, TariffRowReadsRatesTolerantly)
{
    auto store = openMain();
    SqlDatabase &db = store->db();
    db.exec("INSERT INTO tariffs(name, mode, rate_per_hour, package_minutes, package_price, round_minutes,"
            " minimum_minutes, controller_rates) VALUES(?, 'package', 60000, 120, 100000, 5, 30, ?)",
            {u("بسته"), encodeControllerRates({{2, 80000}, {4, 120000}})});
    // Holds an unknown mode and text that is not valid JSON. The reader must still give a usable
    // tariff: hourly, with no rates per controller. round_minutes is left out, so the 15 checked
    // below is the schema's default.
    db.exec("INSERT INTO tariffs(name, mode, rate_per_hour, controller_rates) VALUES('b', 'daily', 1, '{broken')");
    const std::vector<SqlRow> rows = db.query("SELECT * FROM tariffs ORDER BY id");
    const Tariff a = BraxStore::tariffOf(rows[0]);
    EXPECT_EQ(a.name, u("بسته"));
    EXPECT_EQ(a.mode, TariffMode::package);
    EXPECT_EQ(a.ratePerHour, 60000);
    EXPECT_EQ(a.packageMinutes, 120);
    EXPECT_EQ(a.packagePrice, 100000);
    EXPECT_EQ(a.roundMinutes, 5);
    EXPECT_EQ(a.minimumMinutes, 30);
    EXPECT_EQ(a.controllerRates, (ControllerRates{{2, 80000}, {4, 120000}}));
    const Tariff b = BraxStore::tariffOf(rows[1]);
    EXPECT_EQ(b.mode, TariffMode::hourly);
    EXPECT_EQ(b.roundMinutes, 15);
    EXPECT_TRUE(b.controllerRates.empty());
}

TEST_F(StoreTest, SessionRowReadsEveryColumn)
{
    auto store = openMain();
    SqlDatabase &db = store->db();
    const qint64 device = addDevice(*store, QStringLiteral("PC 1"));
    db.exec("INSERT INTO customers(name, created_at) VALUES('c', 1)");
    const qint64 started = 1765000000000; // 2025-12-06
    Tariff tariff;
    tariff.id = 3;
    tariff.name = u("ساعتی");
    tariff.ratePerHour = 60000;
    db.exec("INSERT INTO sessions(device_id, tariff_json, customer, started_at, ended_at, paused_at, paused_total_sec,"
            " amount, discount, limit_minutes, note, status, customer_id, items_total, agent_id, controllers,"
            " controller_changes) VALUES(?, ?, ?, ?, ?, ?, 90, 45000, 5000, 120, 'n', 'closed', 1, 12000, 'ag-1', 2,"
            " '[[620,2],[900],\"t\",[1800,1.7]]')",
            {device, tariff.toSnapshot(), u("علی"), started,
             started + 3600000, started + 60000});
    const SessionRow s = BraxStore::sessionOf(*db.queryOne("SELECT * FROM sessions"));
    EXPECT_EQ(s.deviceId, device);
    // No tariff is stored in this test, so these values can come only from the snapshot kept in
    // the session's own row.
    EXPECT_EQ(s.tariff.id, 3);
    EXPECT_EQ(s.tariff.name, u("ساعتی"));
    EXPECT_EQ(s.tariff.ratePerHour, 60000);
    EXPECT_EQ(s.startedAt, QDateTime::fromMSecsSinceEpoch(started));
    // Checked separately because two QDateTime values are equal when they mean the same moment,
    // whatever their time zone.
    EXPECT_EQ(s.startedAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(s.endedAt, QDateTime::fromMSecsSinceEpoch(started + 3600000));
    EXPECT_EQ(s.pausedAt, QDateTime::fromMSecsSinceEpoch(started + 60000));
    EXPECT_EQ(s.status, SessionStatus::closed);
    EXPECT_EQ(s.customer, u("علی"));
    EXPECT_EQ(s.pausedTotalSec, 90);
    EXPECT_EQ(s.amount, 45000);
    EXPECT_EQ(s.discount, 5000);
    EXPECT_EQ(s.limitMinutes, 120);
    EXPECT_EQ(s.note, QStringLiteral("n"));
    EXPECT_EQ(s.customerId, 1);
    EXPECT_EQ(s.itemsTotal, 12000);
    EXPECT_EQ(s.agentId, QStringLiteral("ag-1"));
    EXPECT_EQ(s.controllers, 2);
    // Of the four entries two survive: [900] has no count and "t" is not a pair, so both are
    // skipped, while the 1.7 in the last pair is cut to 1.
    EXPECT_EQ(s.controllerChanges, (std::vector<ControllerChange>{{620, 2}, {1800, 1}}));

    db.exec("UPDATE sessions SET status = 'finished', ended_at = NULL, paused_at = NULL, amount = NULL,"
            " controller_changes = NULL");
    const SessionRow t = BraxStore::sessionOf(*db.queryOne("SELECT * FROM sessions"));
    // The status 'finished' is unknown and reads as closed, so such a row is not taken for a
    // running session.
    EXPECT_EQ(t.status, SessionStatus::closed);
    EXPECT_EQ(t.endedAt, std::nullopt);
    EXPECT_EQ(t.pausedAt, std::nullopt);
    EXPECT_EQ(t.amount, std::nullopt);
    EXPECT_TRUE(t.controllerChanges.empty());
    // A controller count that is not there reads as 1.
    const std::optional<SqlRow> noCount = db.queryOne(
        "SELECT id, device_id, tariff_json, customer, started_at, ended_at, paused_at, paused_total_sec, amount,"
        " discount, limit_minutes, note, status, customer_id, items_total, agent_id, NULL AS controllers,"
        " controller_changes FROM sessions");
    EXPECT_EQ(BraxStore::sessionOf(*noCount).controllers, 1);
}

// ---- session queries ----

TEST_F(StoreTest, SessionQueriesFindOpenSessions)
{
    auto store = openMain();
    EXPECT_TRUE(store->openSessions().empty());
    EXPECT_EQ(store->session(1), std::nullopt);
    EXPECT_EQ(store->openSessionOfDevice(1), std::nullopt);
    EXPECT_EQ(store->openSessionOfCustomer(1), std::nullopt);

    SqlDatabase &db = store->db();
    db.exec("INSERT INTO customers(name, created_at) VALUES('c1', 1), ('c2', 1)");
    const qint64 d1 = addDevice(*store, QStringLiteral("PC 1"));
    const qint64 d2 = addDevice(*store, QStringLiteral("PC 2"));
    const qint64 d3 = addDevice(*store, QStringLiteral("PC 3"));
    const qint64 closed = addSession(*store, d1, "closed", 100, 1);
    // Inserted before the active session but started after it, 300 against 200. The order checked
    // below therefore shows sorting by start time and not by id.
    const qint64 paused = addSession(*store, d2, "paused", 300, 1);
    const qint64 active = addSession(*store, d1, "active", 200, 1);

    std::vector<qint64> ids;
    for (const SessionRow &s : store->openSessions())
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<qint64>{active, paused})); // oldest start first

    ASSERT_TRUE(store->session(closed));
    EXPECT_EQ(store->session(closed)->status, SessionStatus::closed);
    EXPECT_EQ(store->openSessionOfDevice(d1)->id, active);
    EXPECT_EQ(store->openSessionOfDevice(d2)->id, paused);
    EXPECT_EQ(store->openSessionOfDevice(d3), std::nullopt);
    const std::optional<SessionRow> ofCustomer = store->openSessionOfCustomer(1);
    ASSERT_TRUE(ofCustomer);
    // Customer 1 has two open sessions here, and either of them is a valid answer.
    EXPECT_TRUE(ofCustomer->id == active || ofCustomer->id == paused);
    EXPECT_EQ(store->openSessionOfCustomer(2), std::nullopt);

    // Each session keeps its own snapshot.
    db.exec("UPDATE sessions SET tariff_json = '{\"id\":2,\"rate\":90000}' WHERE id = ?", {paused});
    const std::vector<SessionRow> open = store->openSessions();
    // Stops the test if the count is wrong, because the lines below index into the vector.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].tariff.ratePerHour, 60000);
    EXPECT_EQ(open[1].tariff.ratePerHour, 90000);
    EXPECT_EQ(open[1].tariff.id, 2);

    // An unreadable snapshot makes the query that returns it fail.
    db.exec("UPDATE sessions SET tariff_json = '[1]' WHERE id = ?", {paused});
    // '[1]' is valid JSON but an array, not the object a snapshot has to be. One such row makes
    // the whole list fail.
    EXPECT_THROW(store->openSessions(), std::runtime_error);
    EXPECT_THROW(store->openSessionOfDevice(d2), std::runtime_error);
    // The session on this device has a readable snapshot, so the damaged row of the other one must
    // not affect it.
    EXPECT_NO_THROW(store->openSessionOfDevice(d1));
}

TEST_F(StoreTest, WriteProtectedFileIsRefusedByTheMainStore)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the super-user";
    // Leaves a complete file at the current version, so that its permissions are the only reason
    // for a refusal.
    openMain()->close();
    const QString before = dumpOf(path);
    // Only the file loses its write permission. The folder stays writable, so SQLite can still
    // create the files it needs beside a WAL database when the query-only store opens it.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    try {
        openMain();
        ADD_FAILURE() << "opened";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.primaryCode(), SQLITE_READONLY);
    }
    EXPECT_EQ(dumpOf(path), before);
    // The TV wall only reads.
    EXPECT_NO_THROW(BraxStore::openFile(path, {.queryOnly = true}));
}
