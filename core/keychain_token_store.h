#pragma once

#include "core/token_store.h"

#include <QObject>

// The refresh token in the operating system's credential store (the Windows
// credential store, the Secret Service on Linux). When none is available the
// token is kept in memory for this run only, never written in clear.
class KeychainTokenStore : public QObject, public TokenStore
{
    Q_OBJECT

public:
    explicit KeychainTokenStore(QString service = QStringLiteral("Tavrin Brax"), QObject *parent = nullptr);

    void read(QObject *context, std::function<void(std::optional<QString>)> done) override;
    void write(const QString &token, QObject *context, std::function<void()> done) override;
    void remove(QObject *context, std::function<void()> done) override;

    // True once the credential store failed and the token lives in memory.
    bool inMemoryOnly() const { return m_memoryOnly; }

    static constexpr const char *key = "brax.refreshToken";

private:
    void fallBackToMemory(const QString &reason);

    QString m_service;
    bool m_memoryOnly = false;
    std::optional<QString> m_memory;
};
