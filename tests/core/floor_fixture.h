/*
 * Gives floor tests a real BraxStore on a database file in a temporary folder, plus helpers that
 * put rows in and read the state back. addDevice writes through plain SQL, so a test can set up
 * rows without going through the store's own placing calls; the readers fetch from the store again
 * at each call, so they show what is stored now. grid and pieces turn the whole floor into short
 * strings that a test can compare in one go. refusalOf turns a refusal into its message for the
 * same purpose.
 */
#pragma once

#include "core/store.h"
#include "support/test_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The message of the StoreException fn throws, or "" when it throws none.
template <typename Fn>
QString refusalOf(Fn &&fn)
{
    try {
        fn();
    } catch (const StoreException &e) {
        return e.message;
    }
    // A null QString compares equal to "", so a test can check for no refusal with either.
    return QString();
}

// Designated initializers name only the values a case sets; the others keep
// their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// A devices row as a test inserts it.
struct DeviceSpec
{
    // An unset gx or gy is inserted as NULL, which means the device stands nowhere on the grid.
    // Designated initializers must follow the order of these fields.
    std::optional<qint64> gx;
    std::optional<qint64> gy;
    int rot = 0;
    std::optional<QString> model;
    QString kind = QStringLiteral("pc");
    bool archived = false;
};

// A fresh gamenet database in a temporary folder, with the clock held.
class FloorTest : public ::testing::Test
{
protected:
    FloorTest() : clock(1765000000000)
    {
        store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-floor.db")));
    }

    // Inserts a devices row directly.
    qint64 addDevice(const QString &name, const DeviceSpec &spec = {})
    {
        // x and y are always 0.5, even with a cell given, so a test can tell whether a later store
        // call recomputed the map position.
        store->db().exec("INSERT INTO devices(name, kind, gx, gy, rot, model, archived, x, y, created_at) "
                         "VALUES(?,?,?,?,?,?,?,0.5,0.5,?)",
                         {name, spec.kind, spec.gx, spec.gy, spec.rot, spec.model, spec.archived ? 1 : 0,
                          clock.ms()});
        return store->db().lastInsertId();
    }

    Device device(qint64 id)
    {
        // The id must belong to an existing row, since the result is dereferenced at once.
        return BraxStore::deviceOf(*store->db().queryOne("SELECT * FROM devices WHERE id = ?", {id}));
    }

    std::optional<FloorItem> item(qint64 id)
    {
        for (const FloorItem &it : store->floorItems()) {
            if (it.id == id)
                return it;
        }
        return std::nullopt;
    }

    // COUNT(*) yields one row even for an empty table, so there is always a result to dereference.
    qint64 itemCount() { return store->db().queryOne("SELECT COUNT(*) FROM floor_items")->integer(0); }

    // The items as "kind gx,gy wxd", in id order.
    std::vector<std::string> pieces()
    {
        // w and d are printed as stored, not as the turned footprint.
        std::vector<std::string> out;
        for (const FloorItem &it : store->floorItems())
            out.push_back(name(it.kind).toStdString() + " " + std::to_string(it.gx) + "," + std::to_string(it.gy) +
                          " " + std::to_string(it.w) + "x" + std::to_string(it.d));
        return out;
    }

    // The cells x0..x1, y0..y1 as text rows: '@' device, 'D' door, '~' wall
    // decor, '#' wall, '=' glass, 'o' any other item, ':' room floor, '.'
    // nothing.
    std::vector<std::string> grid(int x0, int y0, int x1, int y1)
    {
        const std::vector<FloorItem> items = store->floorItems();
        std::vector<Device> devices;
        // The WHERE clause is what lets the loop below dereference gx and gy.
        for (const SqlRow &row : store->db().query("SELECT * FROM devices WHERE archived = 0 AND gx IS NOT NULL "
                                                   "AND gy IS NOT NULL"))
            devices.push_back(BraxStore::deviceOf(row));
        // Decides which item shows where several cover one cell: a door (5) hides the wall (3)
        // around it, and a room floor (1) shows only where nothing else stands.
        const auto rank = [](ItemKind k) {
            switch (k) {
            case ItemKind::door:
                return 5;
            case ItemKind::ledStrip:
            case ItemKind::painting:
                return 4;
            case ItemKind::wall:
            case ItemKind::glass:
                return 3;
            case ItemKind::zone:
                return 1;
            default:
                return 2;
            }
        };
        const auto glyph = [](ItemKind k) {
            switch (k) {
            case ItemKind::door:
                return 'D';
            case ItemKind::ledStrip:
            case ItemKind::painting:
                return '~';
            case ItemKind::wall:
                return '#';
            case ItemKind::glass:
                return '=';
            case ItemKind::zone:
                return ':';
            default:
                return 'o';
            }
        };
        std::vector<std::string> rows;
        // Both ends count: grid(0, 0, 3, 1) gives two strings of four characters.
        for (int y = y0; y <= y1; ++y) {
            std::string row;
            for (int x = x0; x <= x1; ++x) {
                char c = '.';
                int best = 0;
                for (const FloorItem &it : items) {
                    // best starts at 0, below every rank, so any item replaces the '.'. On equal
                    // ranks the earlier item stays.
                    if (it.covers(x, y) && rank(it.kind) > best) {
                        best = rank(it.kind);
                        c = glyph(it.kind);
                    }
                }
                // Devices come after the items and ignore rank, so '@' wins over everything.
                for (const Device &d : devices) {
                    const auto [fw, fd] = footprint(d.effectiveModel(), d.rot);
                    if (*d.gx <= x && x < *d.gx + fw && *d.gy <= y && y < *d.gy + fd)
                        c = '@';
                }
                row += c;
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Order matters: members are destroyed in reverse, so the store goes before the folder that
    // holds its file.
    QTemporaryDir dir;
    TestClock clock;
    std::unique_ptr<BraxStore> store;
};
