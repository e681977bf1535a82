#pragma once

#include "core/api_result.h"
#include "core/wallet_job.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ApiClient;
class Session;

// What the site answered to a hold.
struct WalletHoldReply
{
    // The tokens the site held, 0 to the tokens asked (more counts as what
    // was asked); none when no request was made (signed out), the site
    // refused it, or no answer could be read.
    std::optional<qint64> held;
    // The request went out but no answer came that can be relied on (no
    // answer, a server error, an unreadable or negative count): the site may
    // have held.
    bool unanswered = false;
};

// The site-wallet calls of one gamenet to the maker's API, each with a fresh
// access token from the session.
class ApiWalletBridge : public QObject
{
    Q_OBJECT

public:
    // The failure of a job run while signed out (no status).
    static const QString signedOutText;
    // The failure of a job of an unknown kind (status 400, so it is dropped).
    static const QString unknownKindText;

    ApiWalletBridge(ApiClient &api, Session &session, QString gamenetId, QObject *parent = nullptr);

    const QString &gamenetId() const { return m_gamenetId; }

    // Asks the site to hold up to `tokens` of the ticket's customer under ref.
    void hold(qint64 tokens, const QString &ref, const QString &ticket, QObject *context,
              std::function<void(WalletHoldReply)> done);
    // Sends one queued job; fails with the ApiException of the call.
    void run(const WalletJob &job, QObject *context, std::function<void(ApiResult<ApiDone>)> done);
    // Releases the hold on the site without the queue and without waiting
    // for the answer; the call goes on when this object is gone (the gamenet
    // closed with a hold on its way).
    void releaseDetached(const QString &ref);

private:
    ApiClient &m_api;
    Session &m_session;
    QString m_gamenetId;
};
