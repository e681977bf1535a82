#pragma once

#include "core/token_store.h"

// A token store that keeps the token in memory for this run (tests, and
// machines without a credential store). Completes at once.
class MemoryTokenStore : public TokenStore
{
public:
    MemoryTokenStore() = default;
    explicit MemoryTokenStore(std::optional<QString> token) : m_token(std::move(token)) {}

    void read(QObject *context, std::function<void(std::optional<QString>)> done) override;
    void write(const QString &token, QObject *context, std::function<void()> done) override;
    void remove(QObject *context, std::function<void()> done) override;

    const std::optional<QString> &token() const { return m_token; }

private:
    std::optional<QString> m_token;
};
