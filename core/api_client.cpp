/*
 * Sends the cloud API's requests and hands each caller a typed result or an ApiException. An
 * endpoint method fills an Options with token, body and time-out and passes it to call() together
 * with a reader, mostly one from ApiAnswers. call() ties the callback to its context object and
 * goes through send(), which does the network work and reports a status with raw JSON or an error;
 * call() then runs the reader on a success. The calls share just the base URL and the network
 * manager, so several can be in flight at once. Two free functions at the end normalise phone
 * numbers and API paths.
 */
#include "core/api_client.h"

#include "core/endpoints.h"
#include "core/safe_call.h"
#include "core/digits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

using Json = ApiClient::Json;
using Body = ApiClient::Body;

// A string is taken as it is, because dump() would wrap it in quotes. Other values become compact
// JSON, with non-ASCII letters left unescaped and invalid UTF-8 replaced instead of throwing.
QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The JSON library keeps its strings as UTF-8 std::string, so each QString is converted before it
// enters a body.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Escapes a value for use in a query string, so that a "&" or "=" inside it cannot start a new
// parameter: "a&b" becomes "a%26b".
QString encodeComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The reader for calls where the status alone matters: a 2xx answer succeeds even when its body is
// empty or not JSON.
ApiDone readNothing(const Json &)
{
    return {};
}

} // namespace

ApiClient::ApiClient(QObject *parent) : ApiClient(apiBaseUrl(), parent) {}

// The network manager is a child of the client and is deleted with it.
ApiClient::ApiClient(const QString &baseUrl, QObject *parent)
    : QObject(parent), m_baseUrl(baseUrl), m_network(new QNetworkAccessManager(this))
{
}

ApiClient::~ApiClient() = default;

// Status 429 is settled before the body is looked at, so a message sent with it is ignored.
// Otherwise "message" is used, and a list is joined into one line: ["a", "b"] reads as "a، b". A
// body that was not JSON arrives here as null and gives the generic text.
QString ApiClient::errorMessage(int status, const Json &answer)
{
    if (status == 429)
        return ApiException::tooManyText;
    if (!answer.is_object())
        return ApiException::genericText;
    const auto it = answer.find("message");
    if (it == answer.end() || it->is_null())
        return ApiException::genericText;
    if (it->is_array()) {
        QStringList parts;
        for (const auto &element : *it)
            parts.append(textOf(element));
        return parts.join(QStringLiteral("، "));
    }
    return textOf(*it);
}

// The template body can stay in this file because its callers are the member functions below. T is
// the caller's result type, and `read` must turn a const Json & into it or throw.
template <typename T, typename Read>
void ApiClient::call(const QString &method, const QString &path, Options options, QObject *context,
                     ApiCallback<T> done, Read read)
{
    ContextCallback<ApiResult<T>> callback(context, std::move(done));
    send(method, path, std::move(options),
         [callback = std::move(callback), read = std::move(read)](int status, ApiResult<Json> raw) {
             // Checked first, so no answer is decoded for a context that is already gone.
             if (!callback.alive())
                 return;
             if (!raw.ok()) {
                 callback("ApiClient", ApiResult<T>(raw.error()));
                 return;
             }
             // Filled by exactly one of the two branches below; the optional lets the result be
             // built inside the try and used after it.
             std::optional<ApiResult<T>> result;
             try {
                 result.emplace(read(raw.value()));
             } catch (...) {
                 // An answer of the wrong shape.
                 result.emplace(ApiException(ApiException::genericText, status));
             }
             // Called after the try block, so that nothing thrown while the callback runs can be
             // mistaken for an answer of the wrong shape.
             callback("ApiClient", std::move(*result));
         });
}

void ApiClient::send(const QString &method, const QString &path, Options options, RawDone done)
{
    // The path is appended as text, so it must bring its own leading slash and an already escaped
    // query.
    QNetworkRequest request(QUrl(m_baseUrl + path, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    // An empty token means no Authorization header at all, as in the sign-in calls and
    // fetchGames().
    if (!options.token.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + options.token.toUtf8());
    // The bearer token never follows a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    // Only POST, PUT and PATCH send the payload; a body set on a GET or DELETE stays unsent.
    // Without a body, the payload is empty.
    QByteArray payload;
    if (options.body)
        payload = QByteArray::fromStdString(options.body->dump(-1, ' ', false, Body::error_handler_t::replace));

    // The comparison is case-sensitive and any other text goes out as POST, so methods must be
    // spelled in capitals.
    const QString &verb = method;
    QNetworkReply *reply = nullptr;
    if (verb == QLatin1String("GET"))
        reply = m_network->get(request);
    else if (verb == QLatin1String("PATCH"))
        reply = m_network->sendCustomRequest(request, QByteArrayLiteral("PATCH"), payload);
    else if (verb == QLatin1String("PUT"))
        reply = m_network->put(request, payload);
    else if (verb == QLatin1String("DELETE"))
        reply = m_network->deleteResource(request);
    else
        reply = m_network->post(request, payload);

    // Qt's transfer time-out only counts silence; this one bounds the whole answer.
    auto timedOut = std::make_shared<bool>(false);
    // As a child of the reply, the timer cannot outlive it.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        // abort() makes the reply emit finished(), so the flag has to be set before it for the
        // handler below to see it.
        reply->abort();
    });
    timer->start(options.timeout);

    // With the client as receiver, deleting it drops this handler: calls still in flight then end
    // without a callback.
    connect(reply, &QNetworkReply::finished, this, [reply, timer, timedOut, done = std::move(done)] {
        timer->stop();
        // The reply is still emitting its signal, so it is deleted only once control returns to
        // the event loop; until then it can be read below.
        reply->deleteLater();
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Comes before the status check, because the headers may have arrived before the abort.
        // Without it, a half-received 200 answer would be read as a complete one.
        if (*timedOut) {
            done(0, ApiException(ApiException::timeoutText));
            return;
        }
        // No HTTP status means no answer came, reported as status 0. The status is tested instead
        // of reply->error() because Qt also sets an error for 4xx and 5xx answers, whose bodies
        // errorMessage() still needs.
        if (!statusAttr.isValid()) {
            if (reply->error() == QNetworkReply::TimeoutError)
                done(0, ApiException(ApiException::timeoutText));
            else
                done(0, ApiException(ApiException::connectionText));
            return;
        }
        const int status = statusAttr.toInt();
        const QByteArray bytes = reply->readAll();
        Json answer;
        if (!bytes.isEmpty()) {
            // The last argument turns parse exceptions off; a failed parse returns a discarded
            // value, which is replaced by null. An empty body leaves the default null too, so
            // readers meet a single form of "no JSON".
            answer = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (answer.is_discarded())
                answer = nullptr;
        }
        // A 204 therefore succeeds with a null answer, and it is up to the reader whether null
        // will do.
        if (status >= 200 && status <= 299)
            done(status, std::move(answer));
        else
            done(status, ApiException(errorMessage(status, answer), status));
    });
}

// The reader passes the JSON through unchanged, so even a raw request gets the context check and
// error handling of call().
void ApiClient::request(const QString &method, const QString &path, Options options, QObject *context,
                        ApiCallback<Json> done)
{
    call<Json>(method, path, std::move(options), context, std::move(done), [](const Json &answer) { return answer; });
}

void ApiClient::requestOtp(const QString &phone, QObject *context, ApiCallback<ApiDone> done)
{
    Options o;
    // A braced list whose inner pairs each begin with a string becomes a JSON object, here
    // {"phone": "..."}. The number is sent as given; normalizeMobile() is not applied here.
    o.body = Body{{"phone", utf8(phone)}};
    call<ApiDone>(QStringLiteral("POST"), QStringLiteral("/auth/otp/request"), std::move(o), context, std::move(done),
                  readNothing);
}

void ApiClient::verifyOtp(const QString &phone, const QString &code, QObject *context, ApiCallback<TokenPair> done)
{
    Options o;
    o.body = Body{{"phone", utf8(phone)}, {"code", utf8(code)}};
    call<TokenPair>(QStringLiteral("POST"), QStringLiteral("/auth/otp/verify"), std::move(o), context,
                    std::move(done), ApiAnswers::tokenPair);
}

void ApiClient::loginWithEmail(const QString &email, const QString &password, QObject *context,
                               ApiCallback<TokenPair> done)
{
    Options o;
    o.body = Body{{"email", utf8(email)}, {"password", utf8(password)}};
    call<TokenPair>(QStringLiteral("POST"), QStringLiteral("/auth/login"), std::move(o), context, std::move(done),
                    ApiAnswers::tokenPair);
}

// The refresh token travels in the body and no bearer token is set. The answer must hold both
// tokens again, or the call fails.
void ApiClient::refreshTokens(const QString &refreshToken, QObject *context, ApiCallback<TokenPair> done)
{
    Options o;
    o.body = Body{{"refreshToken", utf8(refreshToken)}};
    call<TokenPair>(QStringLiteral("POST"), QStringLiteral("/auth/refresh"), std::move(o), context, std::move(done),
                    ApiAnswers::tokenPair);
}

void ApiClient::fetchProfile(const QString &token, QObject *context, ApiCallback<UserProfile> done)
{
    Options o;
    o.token = token;
    call<UserProfile>(QStringLiteral("GET"), QStringLiteral("/profile/me"), std::move(o), context, std::move(done),
                      ApiAnswers::profile);
}

void ApiClient::listGamenets(const QString &token, QObject *context, ApiCallback<std::vector<BraxGamenet>> done)
{
    Options o;
    o.token = token;
    call<std::vector<BraxGamenet>>(QStringLiteral("GET"), QStringLiteral("/brax/gamenets"), std::move(o), context,
                                   std::move(done), ApiAnswers::gamenets);
}

// The groups are nested unchanged under their own key. On success the callback gets the answer's
// "synced" number.
void ApiClient::syncGroups(const QString &token, const QString &gamenetId, const Body &groups, QObject *context,
                           ApiCallback<qint64> done)
{
    Options o;
    o.token = token;
    o.body = Body{{"gamenetId", utf8(gamenetId)}, {"groups", groups}};
    call<qint64>(QStringLiteral("POST"), QStringLiteral("/brax/sync-groups"), std::move(o), context, std::move(done),
                 ApiAnswers::synced);
}

void ApiClient::fetchBookings(const QString &token, const QString &gamenetId, QObject *context,
                              ApiCallback<BookingsResult> done)
{
    Options o;
    o.token = token;
    // The id goes into the URL here, not into a JSON body, hence the escaping.
    call<BookingsResult>(QStringLiteral("GET"), QStringLiteral("/brax/bookings?gamenetId=") + encodeComponent(gamenetId),
                         std::move(o), context, std::move(done), ApiAnswers::bookings);
}

void ApiClient::setReservationEnabled(const QString &token, const QString &gamenetId, bool enabled, QObject *context,
                                      ApiCallback<ApiDone> done)
{
    Options o;
    o.token = token;
    o.body = Body{{"gamenetId", utf8(gamenetId)}, {"enabled", enabled}};
    call<ApiDone>(QStringLiteral("POST"), QStringLiteral("/brax/reservation-enabled"), std::move(o), context,
                  std::move(done), readNothing);
}

void ApiClient::postLive(const QString &token, const QString &gamenetId, const QString &installId,
                         const LiveCounts &counts, QObject *context, ApiCallback<ApiDone> done)
{
    Options o;
    o.token = token;
    // Half the default of 20 seconds.
    o.timeout = std::chrono::seconds(10);
    o.body = Body{{"gamenetId", utf8(gamenetId)},         {"installId", utf8(installId)},
                  {"pcTotal", counts.pcTotal},             {"pcFree", counts.pcFree},
                  {"consoleTotal", counts.consoleTotal},   {"consoleFree", counts.consoleFree}};
    call<ApiDone>(QStringLiteral("POST"), QStringLiteral("/brax/live"), std::move(o), context, std::move(done),
                  readNothing);
}

void ApiClient::createCustomerAccount(const QString &token, const QString &gamenetId, const QString &name,
                                      const QString &phone, const std::optional<QString> &nationalId,
                                      QObject *context, ApiCallback<ApiDone> done)
{
    Options o;
    o.token = token;
    Body body{{"gamenetId", utf8(gamenetId)}, {"name", utf8(name)}, {"phone", utf8(phone)}};
    // The key is left out when the id is absent or empty, so the server is never sent an empty
    // "nationalId".
    if (nationalId && !nationalId->isEmpty())
        body["nationalId"] = utf8(*nationalId);
    o.body = std::move(body);
    call<ApiDone>(QStringLiteral("POST"), QStringLiteral("/brax/customer-account"), std::move(o), context,
                  std::move(done), readNothing);
}

// The sessionRef sent here is also the key that walletCapture() and walletRelease() send, so the
// caller must keep it. Success alone does not prove a hold: a 2xx answer that is not an object
// gives 0, so the returned amount has to be checked. A time-out does not tell whether the server
// acted on the request.
void ApiClient::walletHold(const QString &token, const QString &gamenetId, const QString &ticket,
                           const QString &sessionRef, qint64 maxTokens, QObject *context, ApiCallback<qint64> done)
{
    Options o;
    o.token = token;
    o.timeout = std::chrono::seconds(8);
    o.body = Body{{"gamenetId", utf8(gamenetId)},
                  {"ticket", utf8(ticket)},
                  {"sessionRef", utf8(sessionRef)},
                  {"maxTokens", maxTokens}};
    call<qint64>(QStringLiteral("POST"), QStringLiteral("/brax/wallet/hold"), std::move(o), context, std::move(done),
                 ApiAnswers::heldTokens);
}

// Sends the used amount for the session; the held amount is neither remembered nor compared here.
void ApiClient::walletCapture(const QString &token, const QString &gamenetId, const QString &sessionRef,
                              qint64 tokensUsed, QObject *context, ApiCallback<ApiDone> done)
{
    Options o;
    o.token = token;
    o.body = Body{{"gamenetId", utf8(gamenetId)}, {"sessionRef", utf8(sessionRef)}, {"tokensUsed", tokensUsed}};
    call<ApiDone>(QStringLiteral("POST"), QStringLiteral("/brax/wallet/capture"), std::move(o), context,
                  std::move(done), readNothing);
}

// Names the session but no amount, unlike walletCapture().
void ApiClient::walletRelease(const QString &token, const QString &gamenetId, const QString &sessionRef,
                              QObject *context, ApiCallback<ApiDone> done)
{
    Options o;
    o.token = token;
    o.body = Body{{"gamenetId", utf8(gamenetId)}, {"sessionRef", utf8(sessionRef)}};
    call<ApiDone>(QStringLiteral("POST"), QStringLiteral("/brax/wallet/release"), std::move(o), context,
                  std::move(done), readNothing);
}

void ApiClient::postCash(const QString &token, const QString &gamenetId, const QString &siteUserId,
                         qint64 amountToman, const QString &sessionRef, QObject *context, ApiCallback<ApiDone> done)
{
    Options o;
    o.token = token;
    o.body = Body{{"gamenetId", utf8(gamenetId)},
                  {"siteUserId", utf8(siteUserId)},
                  {"amountToman", amountToman},
                  {"sessionRef", utf8(sessionRef)}};
    call<ApiDone>(QStringLiteral("POST"), QStringLiteral("/brax/cash"), std::move(o), context, std::move(done),
                  readNothing);
}

void ApiClient::fetchAccounting(const QString &token, const QString &gamenetId, QObject *context,
                                ApiCallback<BraxAccountSummary> done)
{
    Options o;
    o.token = token;
    call<BraxAccountSummary>(QStringLiteral("GET"),
                             QStringLiteral("/brax/accounting?gamenetId=") + encodeComponent(gamenetId), std::move(o),
                             context, std::move(done), ApiAnswers::accounting);
}

// Needs no token. ApiAnswers::games() drops entries without a title or image, so the result can be
// shorter than the page the server sent.
void ApiClient::fetchGames(QObject *context, ApiCallback<std::vector<GameArt>> done)
{
    call<std::vector<GameArt>>(QStringLiteral("GET"), QStringLiteral("/games/paged?pageSize=24&sort=rating"), Options{},
                               context, std::move(done), ApiAnswers::games);
}

// Strips separators and the country code, then restores the leading zero. "+98 912 345 6789"
// becomes "+989123456789", then "989123456789", "9123456789" and finally "09123456789".
QString normalizeMobile(const QString &text)
{
    QString digits;
    for (const QChar c : toLatinDigits(text)) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            digits.append(c);
    }
    // Only a leading plus is removed; one further in stays and makes the final match fail.
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    // A bare "98" counts as the country code only in a 12-digit number. In the 10-digit
    // "9812345678" it belongs to the number itself, which becomes "09812345678"; stripping it
    // would leave 8 digits and a rejection.
    if (digits.startsWith(QLatin1String("0098")))
        digits.remove(0, 4);
    else if (digits.startsWith(QLatin1String("98")) && digits.size() == 12)
        digits.remove(0, 2);
    if (digits.size() == 10 && digits.startsWith(QLatin1Char('9')))
        digits.prepend(QLatin1Char('0'));
    // Built once and reused. This match is the only rejection, so a wrong length or prefix left by
    // the steps above ends here as an empty text.
    static const QRegularExpression mobile(QStringLiteral("^09[0-9]{9}$"));
    return mobile.match(digits).hasMatch() ? digits : QString();
}

QString absoluteApiUrl(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1String("http")))
        return text;
    // Uses the default base URL, even when the path came from a client built with another one. The
    // two are joined as they stand, with no slash added.
    return apiBaseUrl() + text;
}
