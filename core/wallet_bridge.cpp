/*
 * Carries wallet calls to the API, each in two steps: the session gives an access token, then the
 * request goes out with it. hold() sorts the answer into held, refused or unanswered, and run()
 * chooses the request by the job's kind. Both answer through a callback tied to the caller's
 * context, while releaseDetached() reports to nobody.
 */
#include "core/wallet_bridge.h"

#include "core/api_client.h"
#include "core/safe_call.h"
#include "core/session.h"

#include <algorithm>

const QString ApiWalletBridge::signedOutText = QStringLiteral("نشست ورود تمام شده");
const QString ApiWalletBridge::unknownKindText = QStringLiteral("کار ناشناخته");

ApiWalletBridge::ApiWalletBridge(ApiClient &api, Session &session, QString gamenetId, QObject *parent)
    : QObject(parent), m_api(api), m_session(session), m_gamenetId(std::move(gamenetId))
{
}

void ApiWalletBridge::hold(qint64 tokens, const QString &ref, const QString &ticket, QObject *context,
                           std::function<void(WalletHoldReply)> done)
{
    ContextCallback<WalletHoldReply> callback(context, std::move(done));
    m_session.accessToken(this, [this, tokens, ref, ticket, callback](const QString &token) {
        if (token.isEmpty()) {
            // Neither held nor unanswered, because no request went out; the coordinator may then
            // strike the release it had queued.
            callback("ApiWalletBridge", WalletHoldReply{});
            return;
        }
        m_api.walletHold(token, m_gamenetId, ticket, ref, tokens, this, [callback, tokens](ApiResult<qint64> result) {
            WalletHoldReply reply;
            if (result.ok() && result.value() < 0) {
                // No count of tokens: the site may have held all the same.
                reply.unanswered = true;
            } else if (result.ok()) {
                // The site never holds more for the hall than was asked.
                reply.held = std::min(result.value(), tokens);
            } else {
                // A refusal (4xx) means nothing was held; anything else may
                // have held on the site.
                const std::optional<int> status = result.error().statusCode;
                // A 404 gives false; a 500 or a missing status gives true, and the coordinator
                // then keeps its release.
                reply.unanswered = !status || *status < 400 || *status > 499;
            }
            callback("ApiWalletBridge", reply);
        });
    });
}

void ApiWalletBridge::run(const WalletJob &job, QObject *context, std::function<void(ApiResult<ApiDone>)> done)
{
    ContextCallback<ApiResult<ApiDone>> callback(context, std::move(done));
    m_session.accessToken(this, [this, job, callback](const QString &token) {
        if (token.isEmpty()) {
            // Having no status, this failure does not count as final, so the coordinator keeps the
            // job for a later run.
            callback("ApiWalletBridge", ApiResult<ApiDone>(ApiException(signedOutText)));
            return;
        }
        auto reply = [callback](ApiResult<ApiDone> result) { callback("ApiWalletBridge", std::move(result)); };
        // A kind that matches none of these is answered without a request; its status 400 makes
        // the coordinator drop the job instead of blocking the queue with it.
        if (job.kind == QLatin1String("capture"))
            m_api.walletCapture(token, m_gamenetId, job.ref, job.tokens, this, reply);
        else if (job.kind == QLatin1String("release"))
            m_api.walletRelease(token, m_gamenetId, job.ref, this, reply);
        else if (job.kind == QLatin1String("cash"))
            m_api.postCash(token, m_gamenetId, job.siteUserId.value_or(QString()), job.amount, job.ref, this, reply);
        else
            callback("ApiWalletBridge", ApiResult<ApiDone>(ApiException(unknownKindText, 400)));
    });
}

void ApiWalletBridge::releaseDetached(const QString &ref)
{
    // The callback may run after this object is gone, so it captures copies and the client's
    // address, not this. The client itself must still exist then.
    ApiClient *api = &m_api;
    const QString gamenetId = m_gamenetId;
    m_session.accessToken(nullptr, [api, gamenetId, ref](const QString &token) {
        if (!token.isEmpty())
            api->walletRelease(token, gamenetId, ref, nullptr, [](ApiResult<ApiDone>) {});
    });
}
