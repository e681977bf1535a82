/*
 * Collects drawing jobs in one process-wide list and runs them together in flush(), on the global
 * thread pool when it has room, else on the calling thread. flush() blocks until the last job has
 * ended and then rethrows one failure, so a job that throws does not stop the others. No lock
 * guards the list, so add(), pending() and flush() must not run at the same time.
 */
#include "ui/picture_batch.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

namespace {

std::vector<std::function<void()>> &queue()
{
    static std::vector<std::function<void()>> jobs;
    return jobs;
}

// Runs jobs[from, to) and keeps the first failure.
void runRange(const std::vector<std::function<void()>> &jobs, size_t from, size_t to, std::exception_ptr &failure)
{
    for (size_t i = from; i < to; ++i) {
        try {
            jobs[i]();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
}

} // namespace

void PictureBatch::add(std::function<void()> job)
{
    queue().push_back(std::move(job));
}

bool PictureBatch::pending()
{
    return !queue().empty();
}

void PictureBatch::flush()
{
    if (queue().empty())
        return;
    // Taken out first: a job never queues more, but a flush must not see them twice.
    const std::vector<std::function<void()>> jobs = std::move(queue());
    // A moved-from vector is valid but its content is unspecified; clearing makes it surely empty.
    queue().clear();

    QThreadPool *pool = QThreadPool::globalInstance();
    const int free = pool ? pool->maxThreadCount() - pool->activeThreadCount() : 0;
    // A pool thread that waited here could be the very one the tasks need, so in that case, or
    // with no thread free, the jobs run in place.
    if (!pool || free <= 0 || pool->contains(QThread::currentThread())) {
        std::exception_ptr failure;
        runRange(jobs, 0, jobs.size(), failure);
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    // A few tasks, each taking the next job until none is left.
    const size_t tasks = std::min<size_t>({jobs.size(), size_t(free), 8});
    // One slot per task, so no two threads write the same pointer.
    std::vector<std::exception_ptr> failures(tasks);
    std::atomic<size_t> next{0};
    QSemaphore done;
    for (size_t t = 0; t < tasks; ++t) {
        pool->start([&jobs, &failures, &done, &next, t] {
            // The atomic increment hands out each index once, whichever task asks first.
            for (size_t i = next++; i < jobs.size(); i = next++)
                runRange(jobs, i, i + 1, failures[t]);
            done.release();
        });
    }
    // The tasks hold references to locals of this call, so it must not return before each has
    // released once.
    done.acquire(int(tasks));
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}
