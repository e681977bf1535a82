#pragma once

// Helpers of the tests that talk to the cloud stand-in over loopback HTTP.

#include "core/api_result.h"

#include <QObject>
#include <QTest>

#include <functional>
#include <optional>

// Runs an asynchronous call and spins the event loop until its callback ran
// (or the time is up, which answers a failure that no client produces).
template <typename T, typename Start>
ApiResult<T> awaitApi(Start start, int timeoutMs = 10000)
{
    std::optional<ApiResult<T>> result;
    QObject context;
    start(&context, [&result](ApiResult<T> r) { result.emplace(std::move(r)); });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, timeoutMs);
    if (!result)
        return ApiResult<T>(ApiException(QStringLiteral("test: no callback"), -1));
    return std::move(*result);
}

// Spins the event loop until `done` is true; answers whether it became true.
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    return QTest::qWaitFor(done, timeoutMs);
}
