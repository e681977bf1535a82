#pragma once

#include <QDebug>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <utility>

// Callbacks of asynchronous work run from slots and timers, where nothing may
// throw: callSafely runs one and logs what escapes it.
template <typename F, typename... Args>
void callSafely(const char *where, F &&f, Args &&...args) noexcept
{
    try {
        std::invoke(std::forward<F>(f), std::forward<Args>(args)...);
    } catch (const std::exception &e) {
        qWarning("%s: callback failed: %s", where, e.what());
    } catch (...) {
        qWarning("%s: callback failed", where);
    }
}

// A callback that is dropped once its context object is gone; a null context
// keeps it for good.
template <typename... Args>
class ContextCallback
{
public:
    ContextCallback() = default;
    ContextCallback(QObject *context, std::function<void(Args...)> f)
        : m_context(context), m_hasContext(context != nullptr), m_f(std::move(f))
    {
    }

    bool alive() const { return m_f && (!m_hasContext || m_context); }

    void operator()(const char *where, Args... args) const noexcept
    {
        if (alive())
            callSafely(where, m_f, std::forward<Args>(args)...);
    }

private:
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    std::function<void(Args...)> m_f;
};
