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
bool isMultiplayer(DeviceModel model);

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

struct PaymentPart
{
    PayMethod method = PayMethod::cash;
    qint64 amount = 0;

    bool operator==(const PaymentPart &) const = default;
};

// ---- JSON forms inside rows ----

// NULL (empty optional) when the map is empty, else {"2":80000,...} in map order.
std::optional<QString> encodeControllerRates(const ControllerRates &rates);
// Tolerant: unreadable values read as no rates.
ControllerRates parseControllerRates(const std::optional<QString> &value);
// Tolerant: unreadable values read as no changes.
std::vector<ControllerChange> parseControllerChanges(const std::optional<QString> &value);
std::optional<QString> encodeControllerChanges(const std::vector<ControllerChange> &changes);
