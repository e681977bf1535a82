/*
 * Each operation reads or changes m_token first and then reports through a ContextCallback built
 * from the caller's context and callback, so the state is settled before done is invoked.
 */
#include "core/memory_token_store.h"

#include "core/safe_call.h"

void MemoryTokenStore::read(QObject *context, std::function<void(std::optional<QString>)> done)
{
    ContextCallback<std::optional<QString>>(context, std::move(done))("MemoryTokenStore", m_token);
}

void MemoryTokenStore::write(const QString &token, QObject *context, std::function<void()> done)
{
    m_token = token;
    ContextCallback<>(context, std::move(done))("MemoryTokenStore");
}

void MemoryTokenStore::remove(QObject *context, std::function<void()> done)
{
    m_token.reset();
    ContextCallback<>(context, std::move(done))("MemoryTokenStore");
}
