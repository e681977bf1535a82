#include "ui/glass/raster_bands.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <mutex>

void RasterBands::rows(int height, const std::function<void(int, int)> &work, int maxBands)
{
    if (height <= 0)
        return;
    QThreadPool *pool = QThreadPool::globalInstance();
    int bands = 1;
    if (pool && !pool->contains(QThread::currentThread())) {
        const int free = std::max(0, pool->maxThreadCount() - pool->activeThreadCount());
        bands = std::clamp(std::min(free, height / 32), 1, std::max(1, maxBands));
    }
    if (bands == 1) {
        work(0, height);
        return;
    }
    const auto bandOf = [&](int i) {
        const int first = height * i / bands;
        return std::pair(first, height * (i + 1) / bands - first);
    };
    QSemaphore done;
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto guarded = [&](int i) {
        try {
            const auto [first, count] = bandOf(i);
            work(first, count);
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    // Every band goes to the pool (so that Qt's own split of large fills,
    // which happens only off the pool, never waits behind them); a band the
    // pool cannot take now runs here.
    int started = 0;
    for (int i = 0; i < bands; ++i) {
        if (pool->tryStart([&, i] {
                guarded(i);
                done.release();
            }))
            ++started;
        else
            guarded(i);
    }
    done.acquire(started);
    if (failure)
        std::rethrow_exception(failure);
}
