/*
 * Keeps one token under a fixed key in the system credential store through asynchronous QtKeychain
 * jobs. A failed read or write job, or a build without that library, switches the object to a copy
 * in memory, and nothing here switches it back. Reading and writing check that flag before they
 * create a job, while removal starts its job whatever the flag says.
 */
#include "core/keychain_token_store.h"

#include "core/safe_call.h"

#include <QDebug>

#ifdef BRAX_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

KeychainTokenStore::KeychainTokenStore(QString service, QObject *parent)
    : QObject(parent), m_service(std::move(service))
{
#ifndef BRAX_HAVE_KEYCHAIN
    fallBackToMemory(QStringLiteral("built without a credential store"));
#endif
}

void KeychainTokenStore::fallBackToMemory(const QString &reason)
{
    // Only the first switch logs; once the flag is set, later failures add no further warnings.
    if (!m_memoryOnly)
        qWarning().noquote() << "No credential store is available (" + reason
                                    + "); the sign-in is kept for this run only.";
    m_memoryOnly = true;
}

void KeychainTokenStore::read(QObject *context, std::function<void(std::optional<QString>)> done)
{
    ContextCallback<std::optional<QString>> callback(context, std::move(done));
    if (m_memoryOnly) {
        callback("KeychainTokenStore", m_memory);
        return;
    }
#ifdef BRAX_HAVE_KEYCHAIN
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    // The job deletes itself after finishing, so it is not deleted here; its parent covers a store
    // destroyed earlier.
    job->setAutoDelete(true);
    // Makes QtKeychain report an error rather than store in plain text; that error then leads to
    // the memory copy.
    job->setInsecureFallback(false);
    job->setKey(QString::fromLatin1(key));
    connect(job, &QKeychain::Job::finished, this, [this, job, callback] {
        if (job->error() == QKeychain::NoError) {
            const QString token = job->textData();
            callback("KeychainTokenStore", token.isEmpty() ? std::nullopt : std::optional<QString>(token));
        } else if (job->error() == QKeychain::EntryNotFound) {
            // A missing entry is a normal answer, such as before the first sign-in, so it does not
            // switch to memory.
            callback("KeychainTokenStore", std::nullopt);
        } else {
            fallBackToMemory(job->errorString());
            callback("KeychainTokenStore", m_memory);
        }
    });
    job->start();
#endif
}

void KeychainTokenStore::write(const QString &token, QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    // Copied before the job starts, so if the job fails, later reads already find this token in
    // memory.
    m_memory = token;
    if (m_memoryOnly) {
        callback("KeychainTokenStore");
        return;
    }
#ifdef BRAX_HAVE_KEYCHAIN
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromLatin1(key));
    job->setTextData(token);
    connect(job, &QKeychain::Job::finished, this, [this, job, callback] {
        if (job->error() != QKeychain::NoError)
            fallBackToMemory(job->errorString());
        callback("KeychainTokenStore");
    });
    job->start();
#endif
}

void KeychainTokenStore::remove(QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    m_memory.reset();
#ifdef BRAX_HAVE_KEYCHAIN
    // Also after a fall-back to memory: a token written before the credential
    // store failed must not sign the next run in.
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromLatin1(key));
    connect(job, &QKeychain::Job::finished, this, [callback] { callback("KeychainTokenStore"); });
    job->start();
#else
    callback("KeychainTokenStore");
#endif
}
