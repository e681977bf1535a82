/*
 * Holds the account's tokens in memory and refreshes them through the API when the access token is
 * about to expire. accessToken queues its caller and startRefresh sends one request for the whole
 * queue, which finishRefresh then answers. A refresh ends in one of three ways: setTokens keeps
 * the new pair, clear signs out, or goOffline keeps the old tokens and starts the retry timer.
 * setTokens and clear change the state in memory first and emit changed once the token store has
 * replied. restore runs the first refresh at start and ends in the same three ways.
 */
#include "core/session.h"

#include "base/clock.h"
#include "core/preferences.h"
#include "core/token_store.h"

#include <nlohmann/json.hpp>

namespace {

// Stored in clear by earlier versions; read once to move into the credential
// store, then removed.
const QString legacyRefreshKey = QStringLiteral("brax.refreshToken");
const QString legacyAccessKey = QStringLiteral("brax.accessToken");

} // namespace

bool jwtExpiresSoon(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // Whatever cannot be read counts as expiring, so doubt leads to a refresh. The empty token of
    // an offline start has a single part and ends here.
    if (parts.size() < 2)
        return true;
    QByteArray payload = parts[1].toLatin1();
    // Base64 never leaves one character over after groups of four. Other lengths get the padding
    // that web tokens omit: 6 characters gain two "=".
    if (payload.size() % 4 == 1)
        return true;
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded =
        QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return true;
    const QByteArray &bytes = decoded.decoded;
    const nlohmann::json claims = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!claims.is_object())
        return true;
    const auto exp = claims.find("exp");
    if (exp == claims.end() || !exp->is_number())
        return true;
    const qint64 nowSeconds = Clock::nowMs() / 1000;
    // With an "exp" of 1000 the token is still used at second 939 and refreshed from second 940
    // on.
    return !(double(nowSeconds) < exp->get<double>() - 60.0);
}

Session::Session(Preferences &prefs, ApiClient &api, TokenStore &tokenStore, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_api(api), m_tokenStore(tokenStore)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(defaultOfflineRetryMs);
    // The token itself is ignored; asking for it is what starts the refresh. The timer fires once,
    // and goOffline starts it again after each failure.
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_tokens && m_offline)
            accessToken(this, [](const QString &) {});
    });
}

Session::~Session() = default;

void Session::setOfflineRetryInterval(int ms)
{
    m_retry.setInterval(ms);
}

void Session::accessToken(QObject *context, std::function<void(QString)> done)
{
    ContextCallback<QString> callback(context, std::move(done));
    // Without tokens, or with one that is still good, the callback runs before this method
    // returns.
    if (!m_tokens) {
        callback("Session", QString());
        return;
    }
    if (!jwtExpiresSoon(m_tokens->accessToken)) {
        callback("Session", m_tokens->accessToken);
        return;
    }
    // Queued before the refresh starts, so the caller is already in the list whenever the answer
    // comes. If a refresh is running, it just joins the queue.
    m_waiters.push_back(std::move(callback));
    if (!m_refreshing)
        startRefresh();
}

void Session::startRefresh()
{
    m_refreshing = true;
    // The token sent is kept, so that the answer can be matched with the sign-in it belongs to.
    const QString refreshToken = m_tokens->refreshToken;
    m_api.refreshTokens(refreshToken, this, [this, refreshToken](ApiResult<TokenPair> result) {
        // Signed out, or signed in anew, while the refresh ran: its answer is stale.
        if (!m_tokens || m_tokens->refreshToken != refreshToken) {
            finishRefresh(m_tokens ? m_tokens->accessToken : QString());
            return;
        }
        if (result.ok()) {
            const QString access = result.value().accessToken;
            // m_refreshing stays true until the token store has replied, so callers that need a
            // refresh meanwhile join this one.
            setTokens(result.value(), false, this, [this, access] {
                finishRefresh(access);
                // A session restored without the server has no profile yet.
                if (!m_profile)
                    loadProfile(this, [] {});
            });
            return;
        }
        if (result.error().isAuthRejected()) {
            clear(this, [this] { finishRefresh(QString()); });
            return;
        }
        goOffline(result.error());
        // The waiters get the old access token, which may be expiring, or is empty after a start
        // without the server.
        finishRefresh(m_tokens->accessToken);
    });
}

void Session::finishRefresh(const QString &token)
{
    // The flag is lowered and the list moved out before any waiter runs: a waiter may ask for a
    // token again, which can start a new refresh and add to m_waiters during the loop.
    m_refreshing = false;
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (const auto &waiter : waiters)
        waiter("Session", token);
}

void Session::goOffline(const ApiException &error)
{
    // Only the step from online to offline is announced; further failures just replace the error
    // and restart the timer.
    const bool was = m_offline;
    m_offline = true;
    m_lastRefreshError = error;
    m_retry.start();
    if (!was)
        emit changed();
}

void Session::removeLegacyPreferences()
{
    // Checked first, so the settings are written out only when there was something to remove.
    if (m_prefs.contains(legacyRefreshKey) || m_prefs.contains(legacyAccessKey)) {
        m_prefs.remove(legacyRefreshKey);
        m_prefs.remove(legacyAccessKey);
        m_prefs.sync();
    }
}

void Session::setTokens(const TokenPair &pair, bool loadProfile_, QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    // The new pair counts at once, before it is stored, so accessToken can already hand it out
    // while the write runs.
    m_tokens = pair;
    m_offline = false;
    m_lastRefreshError.reset();
    m_retry.stop();
    removeLegacyPreferences();
    m_tokenStore.write(pair.refreshToken, this, [this, loadProfile_, callback] {
        emit changed();
        // `changed` has been emitted by now with the old profile; loading a new one emits it a
        // second time.
        if (loadProfile_)
            loadProfile(this, [callback] { callback("Session"); });
        else
            callback("Session");
    });
}

void Session::loadProfile(QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    // Offline without an access token there is nothing to ask with; `done` still runs so that the
    // caller goes on.
    if (!m_tokens || m_tokens->accessToken.isEmpty()) {
        callback("Session");
        return;
    }
    m_api.fetchProfile(m_tokens->accessToken, this, [this, callback](ApiResult<UserProfile> result) {
        if (result.ok()) {
            m_profile = result.value();
            emit changed();
        }
        callback("Session");
    });
}

void Session::restore(QObject *context, std::function<void(bool)> done)
{
    ContextCallback<bool> callback(context, std::move(done));
    m_tokenStore.read(this, [this, callback](std::optional<QString> stored) {
        QString refreshToken = stored.value_or(QString());
        // The credential store comes first; the old preference is looked at only when it holds
        // nothing.
        if (refreshToken.isEmpty()) {
            refreshToken = m_prefs.getString(legacyRefreshKey).value_or(QString());
            if (!refreshToken.isEmpty()) {
                m_tokenStore.write(refreshToken, this, [] {});
                removeLegacyPreferences();
            }
        }
        if (refreshToken.isEmpty()) {
            callback("Session", false);
            return;
        }
        // Calls the API directly and not through startRefresh, which reads the refresh token from
        // m_tokens, and that is not set yet.
        m_api.refreshTokens(refreshToken, this, [this, refreshToken, callback](ApiResult<TokenPair> result) {
            if (result.ok()) {
                setTokens(result.value(), false, this,
                          [this, callback] { loadProfile(this, [callback] { callback("Session", true); }); });
                return;
            }
            if (result.error().isAuthRejected()) {
                clear(this, [callback] { callback("Session", false); });
                return;
            }
            // The server could not be reached (or failed): work on with the
            // stored refresh token and try again later.
            m_tokens = TokenPair{QString(), refreshToken};
            // Reset first so that goOffline sees a change and emits `changed`, as the session now
            // counts as signed in.
            m_offline = false;
            goOffline(result.error());
            callback("Session", true);
        });
    });
}

void Session::clear(QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    // Dropped before the store is asked, so a refresh still under way finds no tokens and treats
    // its answer as stale.
    m_tokens.reset();
    m_profile.reset();
    m_offline = false;
    m_lastRefreshError.reset();
    m_retry.stop();
    removeLegacyPreferences();
    m_tokenStore.remove(this, [this, callback] {
        emit changed();
        callback("Session");
    });
}

QString Session::displayName() const
{
    // Without a loaded profile a general word stands in; a profile gives its display name, then
    // its user name, then a different general text.
    if (!m_profile)
        return QStringLiteral("گیمر");
    if (m_profile->displayName)
        return *m_profile->displayName;
    if (m_profile->username)
        return *m_profile->username;
    return QStringLiteral("مدیر گیمنت");
}
