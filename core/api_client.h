#pragma once

#include "core/api_answers.h"
#include "core/api_result.h"

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;

// The four live counts of a hall.
struct LiveCounts
{
    qint64 pcTotal = 0;
    qint64 pcFree = 0;
    qint64 consoleTotal = 0;
    qint64 consoleFree = 0;
};

template <typename T>
using ApiCallback = std::function<void(ApiResult<T>)>;

// The client of the maker's cloud API: JSON over HTTPS with a bearer token
// when one is given, a time-out for the whole answer, and every failure
// turned into an ApiException with a Persian message. It keeps no state
// between calls and never retries. Callbacks run on the UI thread and are
// dropped when their context object is gone.
class ApiClient : public QObject
{
    Q_OBJECT

public:
    using Json = nlohmann::json;
    using Body = nlohmann::ordered_json;

    struct Options
    {
        std::optional<Body> body;
        std::chrono::milliseconds timeout{20000};
        QString token;
    };

    // A client of apiBaseUrl().
    explicit ApiClient(QObject *parent = nullptr);
    // A client of another origin (scheme and host, no trailing slash).
    ApiClient(const QString &baseUrl, QObject *parent);
    ~ApiClient() override;

    const QString &baseUrl() const { return m_baseUrl; }

    // Sends one request and answers the decoded JSON of a 2xx answer (null
    // when it has no body or is not JSON).
    void request(const QString &method, const QString &path, Options options, QObject *context,
                 ApiCallback<Json> done);

    void requestOtp(const QString &phone, QObject *context, ApiCallback<ApiDone> done);
    void verifyOtp(const QString &phone, const QString &code, QObject *context, ApiCallback<TokenPair> done);
    void loginWithEmail(const QString &email, const QString &password, QObject *context,
                        ApiCallback<TokenPair> done);
    void refreshTokens(const QString &refreshToken, QObject *context, ApiCallback<TokenPair> done);
    void fetchProfile(const QString &token, QObject *context, ApiCallback<UserProfile> done);
    void listGamenets(const QString &token, QObject *context, ApiCallback<std::vector<BraxGamenet>> done);
    void syncGroups(const QString &token, const QString &gamenetId, const Body &groups, QObject *context,
                    ApiCallback<qint64> done);
    void fetchBookings(const QString &token, const QString &gamenetId, QObject *context,
                       ApiCallback<BookingsResult> done);
    void setReservationEnabled(const QString &token, const QString &gamenetId, bool enabled, QObject *context,
                               ApiCallback<ApiDone> done);
    void postLive(const QString &token, const QString &gamenetId, const QString &installId, const LiveCounts &counts,
                  QObject *context, ApiCallback<ApiDone> done);
    void createCustomerAccount(const QString &token, const QString &gamenetId, const QString &name,
                               const QString &phone, const std::optional<QString> &nationalId, QObject *context,
                               ApiCallback<ApiDone> done);
    void walletHold(const QString &token, const QString &gamenetId, const QString &ticket, const QString &sessionRef,
                    qint64 maxTokens, QObject *context, ApiCallback<qint64> done);
    void walletCapture(const QString &token, const QString &gamenetId, const QString &sessionRef, qint64 tokensUsed,
                       QObject *context, ApiCallback<ApiDone> done);
    void walletRelease(const QString &token, const QString &gamenetId, const QString &sessionRef, QObject *context,
                       ApiCallback<ApiDone> done);
    void postCash(const QString &token, const QString &gamenetId, const QString &siteUserId, qint64 amountToman,
                  const QString &sessionRef, QObject *context, ApiCallback<ApiDone> done);
    void fetchAccounting(const QString &token, const QString &gamenetId, QObject *context,
                         ApiCallback<BraxAccountSummary> done);
    void fetchGames(QObject *context, ApiCallback<std::vector<GameArt>> done);

    // How the answer of a failed status reads as a Persian message.
    static QString errorMessage(int status, const Json &answer);

private:
    // Runs the request, then reads its answer with `read`; anything `read`
    // throws fails the call with the generic text and the answer's status.
    template <typename T, typename Read>
    void call(const QString &method, const QString &path, Options options, QObject *context, ApiCallback<T> done,
              Read read);

    using RawDone = std::function<void(int status, ApiResult<Json>)>;
    void send(const QString &method, const QString &path, Options options, RawDone done);

    QString m_baseUrl;
    QNetworkAccessManager *m_network = nullptr;
};

// An Iranian mobile number as 11 digits beginning with "09", or empty.
QString normalizeMobile(const QString &text);

// A path given by the API made absolute with apiBaseUrl(); a text beginning
// with "http" is kept; empty gives empty.
QString absoluteApiUrl(const QString &text);
