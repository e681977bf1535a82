// The customer and product lists (read on every reload of the floor snapshot),
// the customer search of the picker, and the counter sale and session line of
// the buffet.
#include "base/clock.h"
#include "core/store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times store calls against a throwaway database, with no window or application object. Each
// benchmark function builds its own hall in a temporary directory before its timed loop, so the
// inserts stay out of the figures. The reading benchmarks leave the data as it was, while the sale
// and session-line ones write on every iteration to the same store.
const QString kNames[] = {QStringLiteral("علی"),  QStringLiteral("رضا"),  QStringLiteral("مریم"),
                          QStringLiteral("زهرا"), QStringLiteral("حسین"), QStringLiteral("سارا")};

// A hall with the given number of customers (every third archived, every
// fifth in debt) and 200 products.
std::unique_ptr<BraxStore> hall(const QTemporaryDir &dir, int customers)
{
    auto store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-bench.db")));
    // One transaction for all rows spares a commit per insert, which would dominate the setup at
    // 5,000 customers.
    store->transaction([&] {
        for (int i = 0; i < customers; ++i) {
            // Customer 15 gets phone 09120000015 and a balance of -15000, and is archived as well;
            // customer 0 matches the debt rule but owes 0.
            store->db().exec("INSERT INTO customers(name, phone, national_id, balance, created_at, archived)"
                             " VALUES(?, ?, ?, ?, 1, ?)",
                             {kNames[i % 6] + QStringLiteral(" %1").arg(i), QStringLiteral("0912%1").arg(i, 7, 10, QChar(u'0')),
                              QStringLiteral("%1").arg(1000000000 + i), i % 5 == 0 ? -1000 * i : 0, i % 3 == 0 ? 1 : 0});
        }
        // Ids follow the insert order in the new file, so product id n costs 1000 * n. Odd i,
        // hence even ids, track stock, and the large stock leaves room for many iterations.
        for (int i = 0; i < 200; ++i) {
            store->db().exec("INSERT INTO products(name, category, price, track_stock, stock) VALUES(?, ?, ?, ?, 1000000)",
                             {QStringLiteral("کالا %1").arg(i), i % 4 == 0 ? std::optional<QString>()
                                                                          : QStringLiteral("دسته %1").arg(i % 7),
                              1000 * (i + 1), i % 2});
        }
    });
    return store;
}

void BM_CustomersList(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = hall(dir, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::vector<Customer> list = store->customers();
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_CustomersList)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_CustomerSearch(benchmark::State &state)
{
    // Declared before the store, so the store is destroyed first and the directory is removed
    // after it.
    QTemporaryDir dir;
    auto store = hall(dir, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Persian digits for 091200012, the start of the phones of customers 1200 to 1299.
        const std::vector<Customer> list = store->customers(QStringLiteral("۰۹۱۲۰۰۰۱۲"));
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_CustomerSearch)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ProductsList(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = hall(dir, 0);
    for (auto _ : state) {
        const std::vector<Product> list = store->products();
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_ProductsList)->Unit(benchmark::kMicrosecond);

void BM_SellBuffet(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = hall(dir, 100);
    const std::vector<CartLine> cart = {{1, 2}, {2, 1}, {3, 4}};
    // Must match the cart's prices: 2000 + 2000 + 12000 = 16000, paid in full in cash.
    const qint64 total = 2 * 1000 + 2000 + 4 * 3000;
    for (auto _ : state)
        benchmark::DoNotOptimize(store->sellBuffet(std::nullopt, 0, cart, {{PayMethod::cash, total}}));
}
BENCHMARK(BM_SellBuffet)->Unit(benchmark::kMicrosecond);

void BM_AddSessionItem(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = hall(dir, 0);
    // The first device and session of a new file get id 1, which the calls below rely on.
    store->db().exec("INSERT INTO devices(name, kind, created_at) VALUES('PC 1', 'pc', 1)");
    store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status) VALUES(1, '{}', 1, 'active')");
    // Cycles through product ids 1 to 10, half of them with tracked stock.
    qint64 product = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store->addSessionItem(1, 1 + (product++ % 10)));
}
BENCHMARK(BM_AddSessionItem)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
