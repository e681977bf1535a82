#pragma once

// A gamenet file in a temporary folder, the program's clock held at a fixed
// instant, and helpers to read refusals and the file's whole content.
#include "core/store.h"
#include "support/test_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The message of the StoreException that fn throws, or "" when it throws
// nothing. Any other exception fails the test.
template <typename Fn>
QString refusalOf(Fn &&fn)
{
    try {
        fn();
    } catch (const StoreException &e) {
        return e.message;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "not a refusal: " << e.what();
        return QStringLiteral("<other error>");
    }
    return QString();
}

// Every row of every table, in table and row order.
inline QString contentOf(BraxStore &store)
{
    QString out;
    SqlDatabase &db = store.db();
    for (const SqlRow &table :
         db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
        const QString name = table.text("name");
        out += name + QLatin1Char('\n');
        for (const SqlRow &row : db.query(("SELECT * FROM \"" + name + "\" ORDER BY rowid").toStdString())) {
            for (int i = 0; i < row.columnCount(); ++i)
                out += (row.isNull(i) ? QStringLiteral("NULL") : row.value(i).toText()) + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

class HallTest : public ::testing::Test
{
protected:
    // 2026-03-10 10:00 in Tehran.
    static constexpr qint64 kStart = 1773124200000;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = BraxStore::openFile(dir.filePath(QStringLiteral("hall.db")));
    }

    qint64 hourly(qint64 rate = 60000, const ControllerRates &rates = {}, qint64 round = 15)
    {
        BraxStore::TariffFields f;
        f.controllerRates = rates;
        return store->saveTariff(u("ساعتی"), TariffMode::hourly, rate, round, f);
    }

    Tariff tariff(qint64 id)
    {
        for (const Tariff &t : store->tariffs())
            if (t.id == id)
                return t;
        ADD_FAILURE() << "no tariff " << id;
        return {};
    }

    qint64 addDevice(const QString &name, DeviceKind kind = DeviceKind::pc)
    {
        return store->saveDevice(name, kind, std::nullopt);
    }

    QTemporaryDir dir;
    TestClock clock{kStart};
    std::unique_ptr<BraxStore> store;
};
