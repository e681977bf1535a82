/*
 * Runs the work as one pool task, or directly, and returns only when it has ended, so it may
 * capture the caller's locals by reference.
 */
#include "ui/glass/inline_raster.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <exception>

void InlineRaster::run(const std::function<void()> &work)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (!pool || pool->contains(QThread::currentThread()) || pool->activeThreadCount() >= pool->maxThreadCount()) {
        work();
        return;
    }
    QSemaphore done;
    std::exception_ptr failure;
    pool->start([&] {
        // An exception must not leave a pool task; it is rethrown in the caller.
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.release();
    });
    done.acquire();
    if (failure)
        std::rethrow_exception(failure);
}
