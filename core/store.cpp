#include "core/store.h"

#include "core/app_data.h"
#include "core/sql_error.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

const QString kMissingFile = QStringLiteral("دیتابیس این گیمنت پیدا نشد؛ اول Brax اصلی را باز کن");
const QString kOldVersion = QStringLiteral("نسخهٔ دیتابیس قدیمی است؛ اول Brax اصلی را باز کن تا بهروز شود");

// ---- schema steps (each one batch) ----

const char *const kStep1 = R"sql(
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

const char *const kStep2 = R"sql(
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

const char *const kStep3 = R"sql(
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

const char *const kStep4 = R"sql(
ALTER TABLE customers ADD COLUMN national_id TEXT;
)sql";

const char *const kStep5 = R"sql(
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

const char *const kStep6 = R"sql(
ALTER TABLE tariffs ADD COLUMN controller_rates TEXT;
ALTER TABLE sessions ADD COLUMN controllers INTEGER NOT NULL DEFAULT 1;
ALTER TABLE sessions ADD COLUMN controller_changes TEXT;
)sql";

const char *const kStep7 = R"sql(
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

const char *const kStep8 = R"sql(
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

const char *const kStep10 = R"sql(
CREATE TABLE device_live(
  device_id INTEGER PRIMARY KEY,
  app TEXT NOT NULL,
  at INTEGER NOT NULL
);
)sql";

// Step 9: the flat-map position of every placed device follows its grid cell.
void placeDevicesOnTheMap(SqlDatabase &db)
{
    const std::vector<SqlRow> rows =
        db.query("SELECT id, kind, model, rot, gx, gy FROM devices WHERE gx IS NOT NULL AND gy IS NOT NULL");
    for (const SqlRow &row : rows) {
        const DeviceKind kind = deviceKindFromName(row.optText("kind").value_or(QString()));
        const DeviceModel model = deviceModelFromName(row.optText("model").value_or(QString()))
                                      .value_or(kind == DeviceKind::console ? DeviceModel::ps5 : DeviceModel::pc);
        const int rot = static_cast<int>(row.optInteger("rot").value_or(0));
        const QPointF at = cellToNormalized(row.integer("gx"), row.integer("gy"), model, rot);
        db.exec("UPDATE devices SET x = ?, y = ? WHERE id = ?", {at.x(), at.y(), row.integer("id")});
    }
}

int intOf(qint64 v)
{
    return static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

std::optional<QDateTime> optDate(const std::optional<qint64> &ms)
{
    if (!ms)
        return std::nullopt;
    return dateFromMillis(*ms);
}

} // namespace

// ---- opening, schema and life cycle ----

QString BraxStore::fileNameFor(const QString &gamenetId)
{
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
    std::error_code ec;
    const std::filesystem::path folderPath(folder.toStdU16String());
    std::filesystem::create_directories(folderPath, ec);
    if (ec)
        throw std::filesystem::filesystem_error("cannot create the data folder", folderPath, ec);
    return openFile(pathFor(gamenetId), options);
}

std::unique_ptr<BraxStore> BraxStore::openFile(const QString &path, OpenOptions options)
{
    if (options.queryOnly && !QFileInfo::exists(path))
        throw StoreException(kMissingFile);

    auto db = std::make_unique<SqlDatabase>(path, SqlDatabase::OpenMode::readWriteCreate);
    if (!options.queryOnly) {
        // A write-protected file opens read-only without complaint; the main
        // process must write, so this fails now rather than at the first write.
        if (db->isReadOnly())
            throw SqlError(SQLITE_READONLY, QStringLiteral("attempt to write a readonly database"));
        db->exec("PRAGMA journal_mode = WAL");
        db->exec("PRAGMA foreign_keys = ON");
        db->exec("PRAGMA synchronous = NORMAL");
        std::unique_ptr<BraxStore> store(new BraxStore(std::move(db), path, false));
        store->migrate();
        return store;
    }

    const qint64 version = db->queryOne("PRAGMA user_version")->integer(0);
    if (version < schemaVersion) {
        db->close();
        throw StoreException(kOldVersion);
    }
    db->exec("PRAGMA query_only = ON");
    db->exec("PRAGMA foreign_keys = ON");
    return std::unique_ptr<BraxStore>(new BraxStore(std::move(db), path, true));
}

BraxStore::BraxStore(std::unique_ptr<SqlDatabase> db, const QString &path, bool queryOnly)
    : m_db(std::move(db)), m_path(path), m_queryOnly(queryOnly)
{
}

BraxStore::~BraxStore()
{
    close();
}

void BraxStore::migrate()
{
    SqlDatabase &d = db();
    const qint64 v = d.queryOne("PRAGMA user_version")->integer(0);
    if (v >= schemaVersion)
        return;

    const char *const batches[] = {kStep1, kStep2, kStep3, kStep4, kStep5, kStep6, kStep7, kStep8, nullptr, kStep10};
    d.exec("BEGIN");
    try {
        for (int step = 1; step <= schemaVersion; ++step) {
            if (v >= step)
                continue;
            if (step == 9)
                placeDevicesOnTheMap(d);
            else
                d.execBatch(batches[step - 1]);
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
        if (m_db && m_db->isOpen() && m_db->inTransaction())
            m_db->exec("ROLLBACK");
    } catch (...) {
        // The first error is the one the caller sees.
    }
}

void BraxStore::close()
{
    onCustomerSaved = nullptr;
    onSessionClosed = nullptr;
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

Device BraxStore::deviceOf(const SqlRow &row)
{
    Device d;
    d.id = row.integer("id");
    d.name = row.text("name");
    d.kind = deviceKindFromName(row.optText("kind").value_or(QString()));
    d.groupId = row.optInteger("group_id");
    d.zone = row.optText("zone");
    d.x = row.real("x");
    d.y = row.real("y");
    d.note = row.optText("note");
    d.maintenance = row.flag("maintenance");
    d.gx = row.optInteger("gx");
    d.gy = row.optInteger("gy");
    d.rot = intOf(row.optInteger("rot").value_or(0));
    d.model = deviceModelFromName(row.optText("model").value_or(QString()));
    return d;
}

DeviceGroup groupFromRow(const SqlRow &row)
{
    DeviceGroup g;
    g.id = row.integer("id");
    g.name = row.text("name");
    g.kind = deviceKindFromName(row.optText("kind").value_or(QString()));
    g.tariffId = row.optInteger("tariff_id");
    g.color = intOf(row.integer("color"));
    return g;
}

Tariff BraxStore::tariffOf(const SqlRow &row)
{
    Tariff t;
    t.id = row.integer("id");
    t.name = row.text("name");
    t.mode = tariffModeFromName(row.optText("mode").value_or(QString()));
    t.ratePerHour = row.integer("rate_per_hour");
    t.packageMinutes = row.integer("package_minutes");
    t.packagePrice = row.integer("package_price");
    t.roundMinutes = row.integer("round_minutes");
    t.minimumMinutes = row.integer("minimum_minutes");
    t.controllerRates = parseControllerRates(row.optText("controller_rates"));
    return t;
}

SessionRow BraxStore::sessionOf(const SqlRow &row)
{
    return sessionWithTariff(row, Tariff::fromJson(row.text("tariff_json")));
}

SessionRow BraxStore::sessionWithTariff(const SqlRow &row, Tariff tariff)
{
    SessionRow s;
    s.id = row.integer("id");
    s.deviceId = row.integer("device_id");
    s.tariff = std::move(tariff);
    s.startedAt = dateFromMillis(row.integer("started_at"));
    s.status = sessionStatusFromName(row.optText("status").value_or(QString()));
    s.customer = row.optText("customer");
    s.endedAt = optDate(row.optInteger("ended_at"));
    s.pausedAt = optDate(row.optInteger("paused_at"));
    s.pausedTotalSec = row.integer("paused_total_sec");
    s.amount = row.optInteger("amount");
    s.discount = row.integer("discount");
    s.limitMinutes = row.optInteger("limit_minutes");
    s.note = row.optText("note");
    s.customerId = row.optInteger("customer_id");
    s.itemsTotal = row.integer("items_total");
    s.agentId = row.optText("agent_id");
    s.controllers = intOf(row.optInteger("controllers").value_or(1));
    s.controllerChanges = parseControllerChanges(row.optText("controller_changes"));
    return s;
}

QDateTime dateFromMillis(qint64 ms)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms);
    if (!at.isValid())
        throw std::out_of_range("time stamp out of the range of a date-time: " + std::to_string(ms));
    return at;
}

QPointF cellToNormalized(qint64 gx, qint64 gy, DeviceModel model, int rot, const IsoArea &area)
{
    const auto [w, d] = footprint(model, rot & 3);
    const int spanX = area.w() - w;
    const int spanY = area.h() - d;
    const double x = spanX > 0 ? std::clamp(static_cast<double>(gx) / spanX, 0.0, 1.0) : 0.0;
    const double y = spanY > 0 ? std::clamp(static_cast<double>(gy) / spanY, 0.0, 1.0) : 0.0;
    return {x, y};
}

// ---- meta settings ----

std::optional<QString> BraxStore::getMeta(const QString &key)
{
    const std::optional<SqlRow> row = db().queryOne("SELECT v FROM meta WHERE k = ?", {key});
    if (!row)
        return std::nullopt;
    return row->text("v");
}

void BraxStore::setMeta(const QString &key, const QString &value)
{
    db().exec("INSERT INTO meta(k, v) VALUES(?, ?) ON CONFLICT(k) DO UPDATE SET v = excluded.v", {key, value});
}

// ---- session queries ----

std::vector<SessionRow> BraxStore::openSessions()
{
    const std::vector<SqlRow> rows =
        db().query("SELECT * FROM sessions WHERE status IN ('active','paused') ORDER BY started_at");
    std::vector<SessionRow> sessions;
    sessions.reserve(rows.size());
    // Open sessions mostly share a few tariffs: each snapshot text is read once.
    QHash<QString, Tariff> tariffs;
    for (const SqlRow &row : rows) {
        const QString snapshot = row.text("tariff_json");
        auto it = tariffs.constFind(snapshot);
        if (it == tariffs.constEnd())
            it = tariffs.insert(snapshot, Tariff::fromJson(snapshot));
        sessions.push_back(sessionWithTariff(row, *it));
    }
    return sessions;
}

std::optional<SessionRow> BraxStore::sessionOrNone(std::string_view sql, qint64 id)
{
    const std::optional<SqlRow> row = db().queryOne(sql, {id});
    if (!row)
        return std::nullopt;
    return sessionOf(*row);
}

std::optional<SessionRow> BraxStore::session(qint64 sessionId)
{
    return sessionOrNone("SELECT * FROM sessions WHERE id = ?", sessionId);
}

std::optional<SessionRow> BraxStore::openSessionOfDevice(qint64 deviceId)
{
    return sessionOrNone("SELECT * FROM sessions WHERE device_id = ? AND status IN ('active','paused')", deviceId);
}

std::optional<SessionRow> BraxStore::openSessionOfCustomer(qint64 customerId)
{
    return sessionOrNone("SELECT * FROM sessions WHERE customer_id = ? AND status IN ('active','paused') LIMIT 1",
                         customerId);
}
