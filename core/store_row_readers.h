/*
 * Maps database rows to the store's models through one column list per model. Each list pairs an
 * enum of positions with an array of column names in the same order, and each reader asks its row
 * for values by enum position only. A cursor can answer such a position directly if its statement
 * came from selectOf with the same list, while Named turns the position back into a name for a
 * SqlRow. The order within a list therefore matters to the cursor path, and the pairing of enum
 * and array matters to both.
 */
#pragma once

// The store's row readers, written once for both kinds of row: a result row
// read by column name (SqlRow, from "SELECT *") and a row read in place by
// position (SqlCursor, from a statement that lists the columns in the order
// of the reader's column list). Only the store's part files include this.
#include "core/epoch_millis.h"
#include "core/models.h"
#include "core/sql_cursor.h"
#include "core/sql_row.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>

namespace store_rows {

// A SqlRow read through a column list: position i is the column named
// Columns::names[i].
template <typename Columns>
class Named
{
public:
    explicit Named(const SqlRow &row) : m_row(row) {}

    qint64 integer(int i) const { return m_row.integer(name(i)); }
    std::optional<qint64> optInteger(int i) const { return m_row.optInteger(name(i)); }
    double real(int i) const { return m_row.real(name(i)); }
    QString text(int i) const { return m_row.text(name(i)); }
    std::optional<QString> optText(int i) const { return m_row.optText(name(i)); }
    bool flag(int i) const { return m_row.flag(name(i)); }

private:
    // The position is not checked, so it must be one of the list's enum values below count.
    static const char *name(int i) { return Columns::names[static_cast<std::size_t>(i)]; }

    // Only a reference is kept; the row must outlive this wrapper.
    const SqlRow &m_row;
};

// "SELECT <the columns in order> FROM " + from (the rest of the statement).
template <typename Columns>
std::string selectOf(const char *from)
{
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < Columns::names.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += Columns::names[i];
    }
    return sql + " FROM " + from;
}

// Limits the value to the range of int before narrowing, so an oversized one ends at the nearest
// bound instead of turning into an unrelated number: 3,000,000,000 becomes 2,147,483,647.
inline int intOf(qint64 v)
{
    return static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

// Keeps a missing time missing. A stored 0 is still a value and gives a date.
inline std::optional<QDateTime> optDate(const std::optional<qint64> &ms)
{
    if (!ms)
        return std::nullopt;
    return dateFromMillis(*ms);
}

// ---- devices ----

struct DeviceColumns
{
    // The closing count is not a column but the size of names. The compiler rejects too many
    // names, but too few leave null pointers at the end and swapped ones go unnoticed, so change
    // both lists together and at the same place.
    enum : int { id, name, kind, groupId, zone, x, y, note, maintenance, gx, gy, rot, model, count };
    static constexpr std::array<const char *, count> names = {
        "id", "name", "kind", "group_id", "zone", "x", "y", "note", "maintenance", "gx", "gy", "rot", "model"};
};

template <typename Row>
Device readDevice(const Row &row)
{
    using C = DeviceColumns;
    Device d;
    d.id = row.integer(C::id);
    d.name = row.text(C::name);
    // A null kind is passed on as an empty name, leaving deviceKindFromName to choose the result.
    // The model below is handled the same way.
    d.kind = deviceKindFromName(row.optText(C::kind).value_or(QString()));
    d.groupId = row.optInteger(C::groupId);
    d.zone = row.optText(C::zone);
    d.x = row.real(C::x);
    d.y = row.real(C::y);
    d.note = row.optText(C::note);
    d.maintenance = row.flag(C::maintenance);
    // These two stay optional, so a device without them can be told from one at 0, whereas a
    // missing rot simply counts as 0.
    d.gx = row.optInteger(C::gx);
    d.gy = row.optInteger(C::gy);
    d.rot = intOf(row.optInteger(C::rot).value_or(0));
    d.model = deviceModelFromName(row.optText(C::model).value_or(QString()));
    return d;
}

// ---- groups ----

struct GroupColumns
{
    enum : int { id, name, kind, tariffId, color, count };
    static constexpr std::array<const char *, count> names = {"id", "name", "kind", "tariff_id", "color"};
};

template <typename Row>
DeviceGroup readGroup(const Row &row)
{
    using C = GroupColumns;
    DeviceGroup g;
    g.id = row.integer(C::id);
    g.name = row.text(C::name);
    g.kind = deviceKindFromName(row.optText(C::kind).value_or(QString()));
    // Stays empty for a group with no tariff of its own.
    g.tariffId = row.optInteger(C::tariffId);
    g.color = intOf(row.integer(C::color));
    return g;
}

// ---- tariffs ----

struct TariffColumns
{
    // The order here is that of the names below: ratePerHour is position 3, and names[3] is
    // "rate_per_hour".
    enum : int {
        id,
        name,
        mode,
        ratePerHour,
        packageMinutes,
        packagePrice,
        roundMinutes,
        minimumMinutes,
        controllerRates,
        count
    };
    static constexpr std::array<const char *, count> names = {
        "id",           "name",          "mode",            "rate_per_hour",   "package_minutes",
        "package_price", "round_minutes", "minimum_minutes", "controller_rates"};
};

template <typename Row>
Tariff readTariff(const Row &row)
{
    using C = TariffColumns;
    Tariff t;
    t.id = row.integer(C::id);
    t.name = row.text(C::name);
    t.mode = tariffModeFromName(row.optText(C::mode).value_or(QString()));
    t.ratePerHour = row.integer(C::ratePerHour);
    t.packageMinutes = row.integer(C::packageMinutes);
    t.packagePrice = row.integer(C::packagePrice);
    t.roundMinutes = row.integer(C::roundMinutes);
    t.minimumMinutes = row.integer(C::minimumMinutes);
    // The optional text goes to the parser as it is, so the parser sees the difference between
    // null and an empty string.
    t.controllerRates = parseControllerRates(row.optText(C::controllerRates));
    return t;
}

// ---- sessions ----

struct SessionColumns
{
    // tariffJson has its place here although readSession doesn't read it: the caller needs the
    // column in the same row, and removing it would shift every later position.
    enum : int {
        id,
        deviceId,
        tariffJson,
        customer,
        startedAt,
        endedAt,
        pausedAt,
        pausedTotalSec,
        amount,
        discount,
        limitMinutes,
        note,
        status,
        customerId,
        itemsTotal,
        agentId,
        controllers,
        controllerChanges,
        count
    };
    static constexpr std::array<const char *, count> names = {
        "id",       "device_id",     "tariff_json", "customer",    "started_at",  "ended_at",
        "paused_at", "paused_total_sec", "amount",  "discount",    "limit_minutes", "note",
        "status",   "customer_id",   "items_total", "agent_id",    "controllers", "controller_changes"};
};

// Every column but the tariff snapshot, which the caller reads (and may
// have read before).
template <typename Row>
SessionRow readSession(const Row &row, Tariff tariff)
{
    using C = SessionColumns;
    SessionRow s;
    s.id = row.integer(C::id);
    s.deviceId = row.integer(C::deviceId);
    // The tariff is taken by value and moved in, so a caller that passes a temporary or moves its
    // own avoids a copy.
    s.tariff = std::move(tariff);
    s.startedAt = dateFromMillis(row.integer(C::startedAt));
    s.status = sessionStatusFromName(row.optText(C::status).value_or(QString()));
    s.customer = row.optText(C::customer);
    // The end, the pause start and the amount stay empty when null. Reading them as zero would
    // turn an unfinished session into one that ended at the epoch or cost nothing.
    s.endedAt = optDate(row.optInteger(C::endedAt));
    s.pausedAt = optDate(row.optInteger(C::pausedAt));
    s.pausedTotalSec = row.integer(C::pausedTotalSec);
    s.amount = row.optInteger(C::amount);
    s.discount = row.integer(C::discount);
    s.limitMinutes = row.optInteger(C::limitMinutes);
    s.note = row.optText(C::note);
    s.customerId = row.optInteger(C::customerId);
    s.itemsTotal = row.integer(C::itemsTotal);
    s.agentId = row.optText(C::agentId);
    // A session without a stored controller count is taken to have one controller.
    s.controllers = intOf(row.optInteger(C::controllers).value_or(1));
    s.controllerChanges = parseControllerChanges(row.optText(C::controllerChanges));
    return s;
}

// ---- customers ----

struct CustomerColumns
{
    enum : int { id, name, phone, nationalId, note, balance, count };
    static constexpr std::array<const char *, count> names = {"id", "name", "phone", "national_id", "note", "balance"};
};

template <typename Row>
Customer readCustomer(const Row &row)
{
    using C = CustomerColumns;
    Customer c;
    c.id = row.integer(C::id);
    c.name = row.text(C::name);
    // Phone, national id and note keep null apart from an empty string, while name and balance are
    // read as plain values.
    c.phone = row.optText(C::phone);
    c.nationalId = row.optText(C::nationalId);
    c.note = row.optText(C::note);
    c.balance = row.integer(C::balance);
    return c;
}

// ---- products ----

struct ProductColumns
{
    enum : int { id, name, category, price, trackStock, stock, minStock, count };
    static constexpr std::array<const char *, count> names = {"id",          "name",  "category", "price",
                                                              "track_stock", "stock", "min_stock"};
};

template <typename Row>
Product readProduct(const Row &row)
{
    using C = ProductColumns;
    Product p;
    p.id = row.integer(C::id);
    p.name = row.text(C::name);
    p.category = row.optText(C::category);
    p.price = row.integer(C::price);
    p.trackStock = row.flag(C::trackStock);
    // Stock and its minimum are read whatever trackStock says, so code using them has to look at
    // that flag itself.
    p.stock = row.integer(C::stock);
    p.minStock = row.integer(C::minStock);
    return p;
}

} // namespace store_rows
