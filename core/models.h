#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Value rows of the hall and their enumerations. Rows are immutable values made
// by the store's row readers and replaced wholesale on every reload.

// ---- enumerations (stored by member name; declaration order is the index) ----

enum class DeviceKind { pc, console, other };
enum class DeviceModel { pc, pcVip, ps5, xbox, sim };
enum class DeviceState { free, busy, paused, warning, overtime, maintenance };
enum class TariffMode { perMinute, hourly, package };
enum class SessionStatus { active, paused, closed };
enum class PayMethod { cash, card, credit, debt };

QString name(DeviceKind kind);
QString label(DeviceKind kind);
// Any other text, or none, reads as pc.
DeviceKind deviceKindFromName(const QString &text);

QString name(DeviceModel model);
QString label(DeviceModel model);
// Any other text, or none, reads as no model.
std::optional<DeviceModel> deviceModelFromName(const QString &text);
// Footprint (w, d) in grid cells: swapped for an odd rotation.
std::pair<int, int> footprint(DeviceModel model, int rotation = 0);
// True where the isometric scene seats up to two players.
bool multiplayer(DeviceModel model);

QString label(DeviceState state);

QString name(TariffMode mode);
QString label(TariffMode mode);
// Any other text, or none, reads as hourly.
TariffMode tariffModeFromName(const QString &text);

QString name(SessionStatus status);
// Any other text reads as closed.
SessionStatus sessionStatusFromName(const QString &text);

QString name(PayMethod method);
QString label(PayMethod method);
std::optional<PayMethod> payMethodFromName(const QString &text);

// ---- rows ----

struct Device
{
    qint64 id = 0;
    QString name;
    DeviceKind kind = DeviceKind::pc;
    std::optional<qint64> groupId;
    std::optional<QString> zone;
    double x = 0.1;
    double y = 0.1;
    std::optional<QString> note;
    bool maintenance = false;
    std::optional<qint64> gx;
    std::optional<qint64> gy;
    int rot = 0;
    std::optional<DeviceModel> model;

    // The model, or ps5 for a console without one, or pc otherwise.
    DeviceModel effectiveModel() const;
};

struct DeviceGroup
{
    qint64 id = 0;
    QString name;
    DeviceKind kind = DeviceKind::pc;
    std::optional<qint64> tariffId;
    int color = 0;
};

// Per-controller-count hourly rates, in stored order; keys 2..8, values > 0.
using ControllerRates = std::vector<std::pair<int, qint64>>;

struct ControllerChange
{
    qint64 atSec = 0; // played seconds at which the count changed
    int count = 1;    // controller count from then on

    bool operator==(const ControllerChange &) const = default;
};

struct Tariff
{
    qint64 id = 0;
    QString name;
    TariffMode mode = TariffMode::hourly;
    qint64 ratePerHour = 0;
    qint64 packageMinutes = 0;
    qint64 packagePrice = 0;
    qint64 roundMinutes = 15;
    qint64 minimumMinutes = 0;
    ControllerRates controllerRates;

    // Pricing of play time (core/pricing.cpp).
    qint64 price(qint64 seconds, int controllers = 1, const std::vector<ControllerChange> &changes = {}) const;
    qint64 rateFor(int count) const;
    bool hasControllerRates() const;
    int maxControllers() const;
    qint64 minutesFor(qint64 amount) const;
    qint64 shortfallFor8h(qint64 balance) const;

    // The snapshot a session keeps (core/models.cpp).
    QString toSnapshot() const;
    // Reads a snapshot; throws std::runtime_error when it is not an object or
    // holds a value of a wrong JSON type.
    static Tariff fromJson(const QString &text);
};

struct SessionRow
{
    qint64 id = 0;
    qint64 deviceId = 0;
    Tariff tariff;
    QDateTime startedAt;
    SessionStatus status = SessionStatus::active;
    std::optional<QString> customer;
    std::optional<QDateTime> endedAt;
    std::optional<QDateTime> pausedAt;
    qint64 pausedTotalSec = 0;
    std::optional<qint64> amount;
    qint64 discount = 0;
    std::optional<qint64> limitMinutes;
    std::optional<QString> note;
    std::optional<qint64> customerId;
    qint64 itemsTotal = 0;
    std::optional<QString> agentId;
    int controllers = 1;
    std::vector<ControllerChange> controllerChanges;

    // Pricing of play time (core/pricing.cpp).
    qint64 playedSeconds(const QDateTime &now) const;
    std::optional<qint64> remainingSeconds(const QDateTime &now) const;
    int controllersNow() const;
    qint64 timeCost(const QDateTime &now) const;
    qint64 amountAt(const QDateTime &now) const;
};

struct DayStats
{
    qint64 sessions = 0;
    qint64 minutes = 0;
    qint64 revenue = 0;
};

// A title of the console game catalogue.
struct ConsoleGame
{
    qint64 id = 0;
    QString name;

    bool operator==(const ConsoleGame &) const = default;
};

// A stretch of a session's played seconds spent on one game; toSec is empty
// while the game is the current one.
struct GamePlay
{
    qint64 id = 0;
    qint64 sessionId = 0;
    QString game;
    qint64 fromSec = 0;
    std::optional<qint64> toSec;

    bool operator==(const GamePlay &) const = default;
};

// Figures of one game over a period: distinct sessions, played seconds and
// its share of the time revenue.
struct GameStat
{
    QString game;
    qint64 sessions = 0;
    qint64 seconds = 0;
    qint64 revenue = 0;

    bool operator==(const GameStat &) const = default;
};

struct PaymentPart
{
    PayMethod method = PayMethod::cash;
    qint64 amount = 0;

    bool operator==(const PaymentPart &) const = default;
};

// ---- customers, products, sales, payments and the register ----

// A regular customer with one balance: credit above zero, debt below.
struct Customer
{
    qint64 id = 0;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> nationalId;
    std::optional<QString> note;
    qint64 balance = 0;

    bool operator==(const Customer &) const = default;
};

// A change of a customer's balance ("topup", "credit_use", "debt_add",
// "wallet_hold" or "wallet_release").
struct WalletMove
{
    qint64 delta = 0;
    QString kind;
    std::optional<QString> note;
    QDateTime createdAt;
};

// The sums of the non-archived customers' balances, both zero or above.
struct BalanceTotals
{
    qint64 credit = 0;
    qint64 debt = 0;

    bool operator==(const BalanceTotals &) const = default;
};

// A buffet product; stock counts only while trackStock is set.
struct Product
{
    qint64 id = 0;
    QString name;
    std::optional<QString> category;
    qint64 price = 0;
    bool trackStock = false;
    qint64 stock = 0;
    qint64 minStock = 0;

    bool operator==(const Product &) const = default;
};

// A sold line: name and price are copied from the product when it was made.
struct LineItem
{
    qint64 id = 0;
    std::optional<qint64> productId;
    QString name;
    qint64 unitPrice = 0;
    qint64 qty = 0;

    bool operator==(const LineItem &) const = default;
};

// One record of a counter sale's cart.
struct CartLine
{
    qint64 productId = 0;
    qint64 qty = 0;
};

// One payments row of a session, as the site wallet reads it.
struct SessionPayment
{
    qint64 amount = 0;
    QString method; // the stored method name

    bool operator==(const SessionPayment &) const = default;
};

// The register's figures since the last closing (money in toman).
struct RegisterSummary
{
    QDateTime from;
    qint64 cash = 0;
    qint64 card = 0;
    qint64 credit = 0;
    qint64 debt = 0;
    qint64 sessions = 0;
    qint64 sales = 0;
    qint64 topups = 0;
};

// A closed register shift; diff = counted - expected cash.
struct RegisterClosing
{
    QDateTime closedAt;
    qint64 cardTotal = 0;
    qint64 cashCounted = 0;
    qint64 diff = 0;
    qint64 revenue = 0;
    std::optional<QString> note;
};

// ---- agents ----

// A paired agent program. secret is the pairing secret the agent link checks
// frames with: it is never written to a log or an error text.
struct AgentRow
{
    QString id;
    QString name;
    QString machineId;
    QString secret;
    std::optional<qint64> deviceId;
    std::optional<QDateTime> lastSeen;
};

// One logged event of an agent; kind and data belong to the agent link.
struct AgentEvent
{
    std::optional<QString> agentId;
    QString kind;
    QString data;
    QDateTime createdAt;
};

// ---- JSON forms inside rows ----

// NULL (empty optional) when the map is empty, else {"2":80000,...} in map order.
std::optional<QString> encodeControllerRates(const ControllerRates &rates);
// Tolerant: unreadable values read as no rates.
ControllerRates parseControllerRates(const std::optional<QString> &value);
// Tolerant: unreadable values read as no changes.
std::vector<ControllerChange> parseControllerChanges(const std::optional<QString> &value);
std::optional<QString> encodeControllerChanges(const std::vector<ControllerChange> &changes);
