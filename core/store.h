#pragma once

#include "core/floor_snapshot.h"
#include "core/iso/iso_area.h"
#include "core/models.h"
#include "core/sql_database.h"
#include "core/store_exception.h"
#include "core/store_schema.h"
#include "core/store_session_totals.h"

#include <QDateTime>
#include <QString>

class StoreCheckpointer;
struct TvNotice;

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// How BraxStore::open opens the file.
struct StoreOpenOptions
{
    // The TV wall's read-only connection: no migration, writes fail.
    bool queryOnly = false;
};

// What saveDevice keeps besides name, kind and group; without an id a
// device is added.
struct StoreDeviceFields
{
    std::optional<qint64> id;
    std::optional<QString> note;
    std::optional<QString> zone;
};
// What saveTariff takes besides name, mode, rate and rounding.
struct StoreTariffFields
{
    ControllerRates controllerRates;
    std::optional<qint64> id;
    qint64 minimumMinutes = 0;
    qint64 packageMinutes = 0;
    qint64 packagePrice = 0;
};

// What startSession takes besides customer, device, limit and tariff.
struct StoreStartSessionFields
{
    std::optional<QString> agentId;
    int controllers = 1;
    // The typed name; a registered customer's name fills it when empty.
    std::optional<QString> customer;
    // The start instant; the clock when empty.
    std::optional<QDateTime> now;
    // A console's game from the start, written in the same transaction as the
    // session; an empty name records none.
    std::optional<QString> game;
    // More writes that belong to the start, run with plain statements inside
    // its transaction once the session row is in, with the new session's id.
    std::function<void(qint64 sessionId)> withinStart;
};
// What an account close took: debt written, credit used and the amount.
struct StoreAccountClose
{
    qint64 debt = 0;
    qint64 fromCredit = 0;
    qint64 net = 0;

    bool operator==(const StoreAccountClose &) const = default;
};

// The open gamenet's database: one SQLite file per gamenet. Every read and
// write of hall data goes through its operations, synchronously, on the UI
// thread. Refusals throw StoreException (a Persian message for the user);
// errors of SQLite (SqlError) and of the file system pass through unchanged.
//
// The operations are spread over part files, each defining members of this
// class: core/store.cpp (opening, migration, row readers, change tracking,
// meta, session queries, devices, groups, tariffs and play sessions),
// core/store_floor.cpp, core/store_commerce.cpp, core/store_games.cpp,
// core/store_agents.cpp, core/store_tv_notices.cpp, core/store_face.cpp and
// core/store_usage.cpp. The
// schema's steps are StoreSchema's (core/store_schema.h). Each part file has
// its own section below; add declarations only inside your own section.
class BraxStore
{
public:
    // =====================================================================
    // Opening, migration and life cycle (core/store.cpp)
    // =====================================================================

    // The schema version this build creates and reads.
    static constexpr int schemaVersion = StoreSchema::version;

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

    // Brings the file to schemaVersion in one transaction of its own, running
    // every step of StoreSchema above the file's version; a failing step
    // rolls everything back and is rethrown.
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
    // Checkpoints of the log that the main store's own thread ran so far;
    // none when the connection checkpoints itself (query-only, or a file
    // that is not in WAL mode).
    std::optional<quint64> workerCheckpoints() const;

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
    // Change tracking (core/store.cpp)
    // =====================================================================

    // Rows of a table inserted, changed or deleted on this connection since
    // it opened (rolled-back changes included). A reader that keeps a copy of
    // a table compares it to skip reading a table that has not changed.
    quint64 tableChanges(std::string_view table) const;
    // The row ids of the table's changes after the first `since` of them, in
    // the order they were made (an id may repeat); none when that reaches
    // back further than the last few dozen changes kept.
    std::optional<std::vector<qint64>> changedRows(std::string_view table, quint64 since) const;
    // Moves whenever another connection commits to the file (PRAGMA
    // data_version); this connection's own commits leave it alone.
    qint64 dataVersion();
    // Write transactions committed on this connection since it opened (each
    // write outside BEGIN counts as one).
    quint64 commits() const { return m_commits; }
    // The file's change stamps (StoreSchema::stampedTables), by table: they
    // move with every row change of any connection. None when the file lacks
    // any part of them; that is checked again whenever the schema changed.
    std::optional<std::map<std::string, qint64, std::less<>>> changeStamps();
    // Runs fn inside one read transaction, so that all its reads see the
    // same state of the file; inside an open transaction fn just runs. An
    // exception of fn ends the transaction and is rethrown.
    template <typename Fn>
    void reading(Fn &&fn);

    // =====================================================================
    // Devices, groups and tariffs (core/store.cpp)
    // =====================================================================

    using DeviceFields = StoreDeviceFields;
    using TariffFields = StoreTariffFields;

    // Non-archived rows by id.
    std::vector<Device> devices();
    std::vector<DeviceGroup> groups();
    std::vector<Tariff> tariffs();
    // The device when it exists and is not archived.
    std::optional<Device> device(qint64 id);

    // Adds (no id) or changes a device; answers its id.
    qint64 saveDevice(const QString &name, DeviceKind kind, std::optional<qint64> groupId,
                      const DeviceFields &fields = {});
    qint64 saveGroup(const QString &name, DeviceKind kind, std::optional<qint64> tariffId, int color,
                     std::optional<qint64> id = std::nullopt);
    qint64 saveTariff(const QString &name, TariffMode mode, qint64 ratePerHour, qint64 roundMinutes,
                      const TariffFields &fields = {});
    // Refused while the device has an open session.
    void archiveDevice(qint64 id);
    // Into repair is refused while the device has an open session; out of
    // repair always works.
    void setMaintenance(qint64 id, bool on);
    // The group's devices stay, without a group.
    void archiveGroup(qint64 id);
    // Groups that used the tariff are left without a default tariff.
    void archiveTariff(qint64 id);

    // =====================================================================
    // Play sessions (core/store.cpp)
    // =====================================================================

    using StartSessionFields = StoreStartSessionFields;
    using AccountClose = StoreAccountClose;
    using SessionTotals = StoreSessionTotals;

    // Closed sessions, newest start first; of one device when given, started
    // at or after `from` when given.
    std::vector<SessionRow> closedSessions(std::optional<qint64> deviceId, int limit,
                                           const std::optional<QDateTime> &from = std::nullopt);
    // The totals of every closed session that closedSessions would list
    // without a limit; a session without an end counts up to now. Kept per
    // filter and brought up to date with the sessions closed since.
    SessionTotals closedSessionTotals(std::optional<qint64> deviceId, const std::optional<QDateTime> &from,
                                      const QDateTime &now);
    // Closed sessions started in [from, to) and counter sales made in it.
    DayStats dayStats(const QDateTime &from, const QDateTime &to);
    // dayStats' minutes plus the played time of the open sessions started in
    // [from, to), counted up to now (or to their pause).
    qint64 playedMinutes(const QDateTime &from, const QDateTime &to, const QDateTime &now);

    // Answers the new session's id.
    qint64 startSession(std::optional<qint64> customerId, qint64 deviceId, std::optional<qint64> limitMinutes,
                        const Tariff &tariff, const StartSessionFields &fields = {});
    void pauseSession(qint64 sessionId);
    void resumeSession(qint64 sessionId, const std::optional<QDateTime> &now = std::nullopt);
    // A session without a limit gets a limit of the given minutes.
    void extendSession(qint64 sessionId, qint64 minutes);
    // A closed or missing session is left alone without an error.
    void setSessionLimit(qint64 sessionId, qint64 minutes);
    void moveSession(qint64 sessionId, qint64 targetDeviceId);
    void setControllers(qint64 sessionId, int count);
    // Closes at `at` (the clock when empty) with the payment split over
    // `parts`; answers the amount. The payer is customerId, or else the
    // session's own customer.
    qint64 closeSession(qint64 sessionId, std::optional<qint64> customerId, qint64 discount, const QString &note,
                        const std::vector<PaymentPart> &parts, const std::optional<QDateTime> &at = std::nullopt);
    // Closes a customer's session on the customer's account: credit up to the
    // balance, the rest as debt.
    AccountClose closeSessionToAccount(qint64 sessionId, const std::optional<QString> &note, const QDateTime &now);
    // Calls onSessionClosed; its errors are dropped.
    void notifySessionClosed(qint64 sessionId);

    // =====================================================================
    // The floor plan (core/store_floor.cpp)
    // =====================================================================

    // ---- the floor plan: hall size, items and snapshots ----

    // The hall size: meta "floor.w" and "floor.h" (32 x 22 when missing or
    // unreadable, held to the allowed range), cached after the first read.
    IsoArea floorArea();
    // Every floor item, in id order.
    std::vector<FloorItem> floorItems();
    // The items and the placement of every device that is not archived.
    FloorSnapshot floorSnapshot();
    // Puts a snapshot back in one transaction, item ids kept. Refuses one whose
    // items or device cells lie outside the current hall.
    void restoreFloorSnapshot(const FloorSnapshot &snapshot);
    // Changes the hall size; refuses a size out of range or one too small for
    // what stands in the hall.
    void resizeHall(int w, int h);

    // ---- the floor plan: editing ----
    // Every edit first runs the placement rules (core/iso/placement_rules.h)
    // on the floor as it reads it now and refuses with their Persian message;
    // an edit that writes several rows does so in one transaction.

    // Answers the new item's id. A door cuts the wall under it.
    qint64 addFloorItem(qint64 gx, qint64 gy, ItemKind kind, const FloorItemOptions &options = {});
    void updateFloorItem(qint64 id, const FloorItemEdit &edit);
    // Closes the old door cell with wall and cuts the wall at the new one.
    void moveDoor(qint64 id, qint64 gx, qint64 gy);
    // Deleting a wall or glass piece also deletes wall decor left off the wall.
    // An unknown id deletes nothing.
    void deleteFloorItem(qint64 id);
    // A room floor with walls around it and a door in the bottom wall; answers
    // the ids made, the room floor first.
    std::vector<qint64> addRoom(qint64 gx, qint64 gy, int w, int d);
    // Moves the room's door to the middle of a side (0 top, 1 right, 2 bottom,
    // 3 left; the two low bits count), adding one when the room has none.
    void setRoomDoor(qint64 roomId, int side);

    // Tests of a spot, for the editor: the refusal a door or a device would
    // meet there, or none.
    std::optional<QString> doorError(qint64 x, qint64 y, std::optional<qint64> ignoreItemId = {});
    std::optional<QString> deviceSpotError(qint64 gx, qint64 gy, DeviceModel model, int rot,
                                           std::optional<qint64> ignoreId = {});
    // Whether the wall or glass piece on the cell runs along x; none when the
    // cell has none.
    std::optional<bool> wallRunsHorizontally(qint64 x, qint64 y);
    // The refusal of wall decor on the rectangle when a cell of it is not wall.
    std::optional<QString> wallMountError(qint64 gx, qint64 gy, int fw, int fd);

    // ---- the floor plan: devices on the grid ----

    // Puts a device on a grid cell with its model and rotation (default the
    // device's own) and its flat-map position.
    void placeDevice(qint64 deviceId, qint64 gx, qint64 gy, std::optional<DeviceModel> model = {},
                     std::optional<int> rot = {});
    // Moves a device on the flat map, then snaps it to the nearest free cell.
    void moveDevice2D(qint64 deviceId, double x, double y);
    // Puts the device on the free cell nearest to its flat-map position; an
    // unknown device or a full hall changes nothing.
    void snapDevice(qint64 deviceId);

    // ---- the floor plan: first layout ----

    // Gives every device without a cell the first free cell of a row scan;
    // answers how many were placed.
    int autoPlaceDevices();
    // Once per database: lays out a walled room around the devices of an empty
    // floor. Answers whether the layout was written.
    bool seedFloor();

    // =====================================================================
    // Customers, products, sales, payments and register (core/store_commerce.cpp)
    // =====================================================================

    // ---- customers and wallet ----

    // Non-archived customers by name; a query keeps those whose name, phone
    // or national id contains it (typed digits read as ASCII, "%" and "_"
    // match themselves).
    std::vector<Customer> customers(const QString &query = QString());
    // A customer by id, archived or not.
    std::optional<Customer> customer(qint64 id);
    // The customers among the ids that are not archived, each once.
    std::vector<Customer> activeCustomers(const std::vector<qint64> &ids);
    static Customer customerOf(const SqlRow &row);
    // Adds (no id) or changes a customer and answers its id; refuses an empty
    // name, a bad phone or national id and a phone or national id that another
    // active customer has. Calls onCustomerSaved after the write when a new
    // phone was stored.
    qint64 saveCustomer(const QString &name, const QString &nationalId, const QString &phone,
                        std::optional<qint64> id = std::nullopt, const std::optional<QString> &note = std::nullopt);
    // Archives a settled customer without open sessions and removes the
    // customer's face data, in one transaction. An unknown id does nothing.
    void archiveCustomer(qint64 id);
    BalanceTotals balanceTotals();
    // The customer's 20 newest wallet moves, newest first.
    std::vector<WalletMove> walletMoves(qint64 customerId);
    // Money handed over at the counter (cash or card) raises the balance.
    void topUp(qint64 customerId, qint64 amount, PayMethod method);
    std::optional<QString> siteUserIdOf(qint64 customerId);
    // The customer of a site account: found, linked by phone or created.
    Customer customerForSiteUser(const QString &name, const std::optional<QString> &phone, const QString &siteUserId);
    std::optional<Customer> customerBySiteUser(const QString &siteUserId);
    std::optional<Customer> unlinkedCustomerByPhone(const QString &phone);
    void linkSiteUser(qint64 customerId, const QString &siteUserId);
    // Site-wallet credit held for, or given back from, the customer.
    void addWalletHold(qint64 customerId, qint64 amount, const QDateTime &at);
    void releaseWalletHold(qint64 customerId, qint64 amount, const QDateTime &at);
    // The same inside the caller's transaction.
    void writeWalletHold(qint64 customerId, qint64 amount, const QDateTime &at);
    void writeWalletRelease(qint64 customerId, qint64 amount, const QDateTime &at);

    // ---- payment parts (run inside the caller's transaction) ----

    // The parts whose amount is not 0, once they pay exactly total; credit and
    // debt need a customer, credit no more than the customer's balance.
    std::vector<PaymentPart> validatePayments(qint64 total, const std::vector<PaymentPart> &parts,
                                              std::optional<qint64> customerId);
    // One payments row per part (purpose "session", "sale" or "topup");
    // credit and debt parts also lower the customer's balance with a wallet
    // move. No checks: validate first.
    void writePayments(const std::vector<PaymentPart> &parts, const QDateTime &at, std::optional<qint64> customerId,
                       const QString &purpose, std::optional<qint64> sessionId = std::nullopt,
                       std::optional<qint64> saleId = std::nullopt);
    // The payments of purpose "session" of a session.
    std::vector<SessionPayment> sessionPayments(qint64 sessionId);

    // ---- products and stock ----

    // Non-archived products by category (none first), then name.
    std::vector<Product> products();
    static Product productOf(const SqlRow &row);
    // A product by id, archived or not.
    std::optional<Product> product(qint64 id);
    // Adds (no id) or changes a product and answers its id. A new tracked
    // product's stock is written with its first stock move; editing never
    // changes the stock.
    qint64 saveProduct(const QString &name, const std::optional<QString> &category, qint64 price, bool trackStock,
                       qint64 stock, qint64 minStock, std::optional<qint64> id = std::nullopt);
    void archiveProduct(qint64 id);
    // A manual stock change of a tracked product with its reason.
    void adjustStock(qint64 productId, qint64 delta, const QString &reason);
    // Inside the caller's transaction: takes qty of a tracked product, checked
    // against product.stock as the caller read it.
    void takeStock(const Product &product, qint64 qty, const QString &reason, const QDateTime &at);
    // Inside the caller's transaction: gives qty back to a tracked product.
    void restock(std::optional<qint64> productId, qint64 qty, const QDateTime &at);

    // ---- session line items ----

    // Adds one unit of a product to an open session; answers the new items total.
    qint64 addSessionItem(qint64 sessionId, qint64 productId);
    // Takes one unit of a session line back.
    void removeSessionItem(qint64 itemId);
    std::vector<LineItem> sessionItems(qint64 sessionId);
    static LineItem lineItemOf(const SqlRow &row);
    // Writes sessions.items_total from the session's lines.
    void refreshItemsTotal(qint64 sessionId);
    qint64 itemsTotalOf(qint64 sessionId);

    // ---- buffet sale and register ----

    // A counter sale with its items, stock moves and payment parts in one
    // transaction; answers the sale total.
    qint64 sellBuffet(std::optional<qint64> customerId, qint64 discount, const std::vector<CartLine> &cart,
                      const std::vector<PaymentPart> &parts);
    // The figures since the last closing, up to now (default: the clock).
    RegisterSummary registerSummary(std::optional<QDateTime> now = std::nullopt);
    std::optional<RegisterClosing> lastClosing();
    // The 15 newest closings, newest first.
    std::vector<RegisterClosing> registerClosings();
    static RegisterClosing registerClosingOf(const SqlRow &row);
    // Closes the shift with the counted cash; refused while sessions are open.
    RegisterClosing closeRegister(qint64 counted, const QString &note);

    // =====================================================================
    // Console games and game statistics (core/store_games.cpp)
    // =====================================================================

    // Non-archived catalogue games ordered by name.
    std::vector<ConsoleGame> consoleGames();
    // The id of the non-archived game of that name (any letter case), made
    // when missing.
    qint64 addConsoleGame(const QString &name);
    void archiveConsoleGame(qint64 id);
    // The session's plays ordered by id.
    std::vector<GamePlay> sessionGames(qint64 sessionId);
    // The session's newest play that has not ended.
    std::optional<GamePlay> currentGame(qint64 sessionId);
    // Makes the name the current game of an open console session; an empty
    // name ends the current game without starting another.
    void setSessionGame(qint64 sessionId, const QString &name);
    // Per-game figures over the plays of the sessions started in [from, to),
    // of one device when given; open sessions count up to now. Most played
    // first.
    std::vector<GameStat> gameStats(const QDateTime &from, const QDateTime &to, const QDateTime &now,
                                    std::optional<qint64> deviceId = std::nullopt);

    // =====================================================================
    // Agents, agent events and live apps (core/store_agents.cpp)
    // =====================================================================

    // Paired agents by registration time.
    std::vector<AgentRow> agents();
    std::optional<AgentRow> agent(const QString &id);
    // The agent bound to the device that was seen last (never seen: last).
    std::optional<AgentRow> agentOfDevice(qint64 deviceId);
    // Stores a newly paired agent; an earlier row of the same machine is
    // replaced and its device binding kept.
    void registerAgent(const QString &id, const QString &machineId, const QString &name, const QString &secret);
    void renameAgent(const QString &id, const QString &name);
    // Binds the agent to an active device (unbinding any other agent there),
    // or unbinds it when no device is given.
    void bindAgent(const QString &agentId, std::optional<qint64> deviceId);
    void deleteAgent(const QString &id);
    void touchAgent(const QString &id, const QDateTime &time);
    // Logs an event and keeps the 500 newest ids.
    void logAgentEvent(const std::optional<QString> &agentId, const QString &kind,
                       const std::optional<QString> &data = std::nullopt);
    // The same inside the caller's transaction.
    void writeAgentEvent(const std::optional<QString> &agentId, const QString &kind,
                         const std::optional<QString> &data = std::nullopt);
    // The newest events first, at most limit.
    std::vector<AgentEvent> agentEvents(int limit);
    // The program running on a device (trimmed, at most 60 characters; empty
    // removes the device's row).
    void setLiveApp(qint64 deviceId, const QString &app, std::optional<QDateTime> now = std::nullopt);
    // Device id -> program for the rows reported in the last 180 s.
    std::map<qint64, QString> liveAppsByDevice(const QDateTime &now);

    // =====================================================================
    // TV notices (core/store_tv_notices.cpp)
    // =====================================================================

    // Writes the first 20 notices, in order, as one JSON array to meta
    // "tv.notices" (one statement: a reader sees the old or the new list).
    void saveTvNotices(const std::vector<TvNotice> &notices);
    // The first 20 readable entries of "tv.notices"; an empty list for a
    // missing value, text that is not JSON or JSON that is not an array.
    std::vector<TvNotice> loadTvNotices();

    // =====================================================================
    // Face data (core/store_face.cpp)
    // =====================================================================

    // Deletes the customer's face template, logging the removal when there
    // was one; in one transaction.
    void removeFaceData(qint64 customerId);

    // =====================================================================
    // Usage figures (core/store_usage.cpp)
    // =====================================================================

    // Sessions (of any status) started in [from, to).
    qint64 sessionsStartedIn(const QDateTime &from, const QDateTime &to);
    // Non-archived devices of the kind.
    qint64 deviceCount(DeviceKind kind);

private:
    // ---- private members of core/store.cpp ----

    BraxStore(std::unique_ptr<SqlDatabase> db, const QString &path, bool queryOnly);
    // Hands the log's checkpoints to a thread of their own; on failure the
    // connection keeps making them itself.
    void checkpointOffThread();

    // Rolls back an open transaction after an error; errors of the rollback
    // itself are dropped so that the first error is the one rethrown.
    void rollbackAfterError() noexcept;
    std::optional<SessionRow> sessionOrNone(std::string_view sql, qint64 id);
    // A sessions row read in place (the columns of store_rows::SessionColumns).
    SessionRow sessionAt(const SqlCursor &row);
    // The tariff of a snapshot column: each snapshot text is read once.
    Tariff snapshotTariff(const SqlCursor &row, int column);

    std::unique_ptr<SqlDatabase> m_db;
    std::unique_ptr<StoreCheckpointer> m_checkpointer;
    QString m_path;
    bool m_queryOnly = false;
    // Tariff snapshots already read, by their text (a snapshot never changes).
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Tariff, TextHash, std::equal_to<>> m_snapshots;
    StoreSessionTotalsCache m_sessionTotals;
    // Row changes per table, counted by the connection's update hook, with
    // the row ids of the latest ones.
    struct TableChanges
    {
        std::string table;
        quint64 count = 0;
        std::deque<qint64> recent; // the row ids of changes count - size + 1 .. count
    };
    std::vector<TableChanges> m_tableChanges;
    quint64 m_commits = 0;
    // The schema version the stamps were last looked for at, and whether
    // they were all there.
    std::optional<qint64> m_stampsCheckedAt;
    bool m_hasStamps = false;
    static void rowChanged(void *store, int op, const char *database, const char *table, qint64 rowid);

    // ---- private members of core/store_floor.cpp ----

    // The hall area, read from meta on first use (empty until then).
    std::optional<IsoArea> m_hallArea;

    // ---- private members of core/store_commerce.cpp ----

    // A customers row read in place (the columns of CustomerColumns): a row
    // whose stored bytes are those of its last read is not decoded again.
    Customer customerAt(const SqlCursor &row);
    // Drops the kept rows that the last list read did not see.
    void forgetUnseenCustomers();
    struct KeptCustomer
    {
        std::string bytes;
        Customer value;
        quint64 seen = 0;
    };
    std::unordered_map<qint64, KeptCustomer> m_keptCustomers;
    // The list reads so far; each kept row remembers the last that saw it.
    quint64 m_customerReads = 0;
    std::string m_customerBytes;

    // The balance change of one wallet move, inside the caller's transaction.
    void moveWallet(qint64 customerId, qint64 delta, const QString &kind, const std::optional<QString> &note,
                    qint64 atMs);
    void moveStock(qint64 productId, qint64 delta, const QString &reason, qint64 atMs);

    // ---- private members of core/store_games.cpp ----

    // A new play of the (normalised, not empty) game from fromSec, the
    // catalogue taught its name; inside the caller's transaction.
    void writeGamePlay(qint64 sessionId, const QString &game, qint64 fromSec, qint64 atMs);

    // ---- private members of core/store_face.cpp ----

    // The face data removal with plain statements (inside a transaction).
    void removeFaceDataRows(qint64 customerId);
};

// A groups row as a DeviceGroup (core/store.cpp).
DeviceGroup groupFromRow(const SqlRow &row);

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

template <typename Fn>
void BraxStore::reading(Fn &&fn)
{
    SqlDatabase &d = db();
    if (d.inTransaction()) {
        std::invoke(fn);
        return;
    }
    d.exec("BEGIN");
    try {
        std::invoke(fn);
        d.exec("COMMIT");
    } catch (...) {
        rollbackAfterError();
        throw;
    }
}
