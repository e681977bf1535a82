#pragma once

// A store on a fresh file with a held clock, and the checks the commerce tests
// share: refusals with their exact texts that leave the file as it was, and the
// money and stock invariants.

#include "core/store.h"
#include "support/test_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline QString u8(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class CommerceTest : public ::testing::Test
{
protected:
    // 2026-03-01 10:00 Tehran.
    static constexpr qint64 kStart = 1772346600000;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = BraxStore::openFile(dir.filePath(QStringLiteral("hall.db")));
    }

    SqlDatabase &db() { return store->db(); }

    qint64 addDevice(const QString &name = QStringLiteral("PC 1"))
    {
        db().exec("INSERT INTO devices(name, kind, created_at) VALUES(?, 'pc', ?)", {name, clock.ms()});
        return db().lastInsertId();
    }

    // A session row written directly; status "active", "paused" or "closed".
    qint64 addSession(qint64 deviceId, const char *status = "active", std::optional<qint64> customerId = std::nullopt)
    {
        db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status, customer_id) VALUES(?, ?, ?, ?, ?)",
                  {deviceId, "{\"id\":1,\"name\":\"t\",\"mode\":\"hourly\",\"rate\":60000}", clock.ms(), status,
                   customerId});
        return db().lastInsertId();
    }

    void closeSessionRow(qint64 sessionId)
    {
        db().exec("UPDATE sessions SET status = 'closed', ended_at = ? WHERE id = ?", {clock.ms(), sessionId});
    }

    qint64 addCustomer(const char *name, const char *phone = "", const char *nationalId = "")
    {
        return store->saveCustomer(u8(name), u8(nationalId), u8(phone));
    }

    // Gives a customer a balance through the wallet (a top-up or a debt part).
    void giveBalance(qint64 customerId, qint64 balance)
    {
        if (balance > 0)
            store->topUp(customerId, balance, PayMethod::cash);
        else if (balance < 0)
            store->transaction([&] {
                store->writePayments({{PayMethod::debt, -balance}}, clock.now(), customerId, QStringLiteral("sale"));
            });
    }

    qint64 addProduct(const char *name, qint64 price, bool track = false, qint64 stock = 0)
    {
        return store->saveProduct(u8(name), std::nullopt, price, track, stock, 0);
    }

    qint64 count(const char *table, const char *where = "1")
    {
        return db().queryOne(std::string("SELECT COUNT(*) n FROM ") + table + " WHERE " + where)->integer("n");
    }

    // Every row of every table, in a stable order.
    QString dump()
    {
        QString out;
        for (const SqlRow &table :
             db().query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
            const QString name = table.text("name");
            out += name + QLatin1Char('\n');
            for (const SqlRow &row : db().query(("SELECT * FROM \"" + name + "\" ORDER BY rowid").toStdString())) {
                for (int i = 0; i < row.columnCount(); ++i)
                    out += (row.isNull(i) ? QStringLiteral("NULL") : row.value(i).toText()) + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }

    // A refused call: a StoreException with exactly this text, nothing written.
    void expectRefused(const std::function<void()> &call, const QString &message)
    {
        const QString before = dump();
        try {
            call();
            ADD_FAILURE() << "not refused; expected: " << message.toStdString();
        } catch (const StoreException &e) {
            EXPECT_EQ(e.message, message);
        }
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(dump(), before);
    }

    // Balances are the sums of their wallet moves, tracked stock the sum of its
    // stock moves, and every session's items total the sum of its lines.
    void expectInvariants()
    {
        for (const SqlRow &row : db().query(
                 "SELECT c.id, c.balance, COALESCE((SELECT SUM(delta) FROM wallet_moves w WHERE w.customer_id = c.id), 0) m"
                 " FROM customers c")) {
            EXPECT_EQ(row.integer("balance"), row.integer("m")) << "customer " << row.integer("id");
        }
        for (const SqlRow &row : db().query(
                 "SELECT p.id, p.stock, COALESCE((SELECT SUM(delta) FROM stock_moves m WHERE m.product_id = p.id), 0) m"
                 " FROM products p WHERE track_stock = 1")) {
            EXPECT_EQ(row.integer("stock"), row.integer("m")) << "product " << row.integer("id");
        }
        for (const SqlRow &row : db().query(
                 "SELECT s.id, s.items_total, COALESCE((SELECT SUM(unit_price * qty) FROM items i"
                 " WHERE i.session_id = s.id), 0) t FROM sessions s")) {
            EXPECT_EQ(row.integer("items_total"), row.integer("t")) << "session " << row.integer("id");
        }
    }

    QTemporaryDir dir;
    TestClock clock{kStart};
    std::unique_ptr<BraxStore> store;
};
