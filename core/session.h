#pragma once

#include "core/api_client.h"
#include "core/safe_call.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class Preferences;
class TokenStore;

// The signed-in account: its token pair, its profile, and the one place that
// hands out a valid access token, refreshing it 60 s before it expires with
// one refresh in flight for all callers. The refresh token is kept in the
// credential store; the access token is never stored.
//
// A start without the server (no connection, time-out, server error) keeps
// the stored refresh token and counts as signed in while offline, with no
// access token; the refresh is tried again later. Only 401 and 403 sign out.
class Session : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultOfflineRetryMs = 60000;

    Session(Preferences &prefs, ApiClient &api, TokenStore &tokenStore, QObject *parent = nullptr);
    ~Session() override;

    bool signedIn() const { return m_tokens.has_value(); }
    const std::optional<TokenPair> &tokens() const { return m_tokens; }
    const std::optional<UserProfile> &profile() const { return m_profile; }
    // True while the last refresh got no new pair for a reason other than a
    // rejected sign-in (no connection, time-out, a server error).
    bool offline() const { return m_offline; }
    // The failure of the last refresh while offline; empty otherwise.
    const std::optional<ApiException> &lastRefreshError() const { return m_lastRefreshError; }

    // The current access token, refreshed first when it expires within 60 s;
    // empty when signed out, when the refresh was rejected, or while offline
    // without one.
    void accessToken(QObject *context, std::function<void(QString)> done);
    // Keeps the pair, stores the refresh token, notifies, then loads the
    // profile unless `loadProfile` is false.
    void setTokens(const TokenPair &pair, bool loadProfile, QObject *context, std::function<void()> done);
    // Loads the profile for the current access token; failures keep it as it was.
    void loadProfile(QObject *context, std::function<void()> done);
    // The sign-in at start from the stored refresh token.
    void restore(QObject *context, std::function<void(bool)> done);
    // Signs out locally.
    void clear(QObject *context, std::function<void()> done);
    // The name to show for the account.
    QString displayName() const;

    // How long an offline session waits before it tries the refresh again.
    void setOfflineRetryInterval(int ms);

signals:
    void changed();

private:
    void startRefresh();
    void finishRefresh(const QString &token);
    void goOffline(const ApiException &error);
    void removeLegacyPreferences();

    Preferences &m_prefs;
    ApiClient &m_api;
    TokenStore &m_tokenStore;
    std::optional<TokenPair> m_tokens;
    std::optional<UserProfile> m_profile;
    bool m_offline = false;
    std::optional<ApiException> m_lastRefreshError;
    bool m_refreshing = false;
    std::vector<ContextCallback<QString>> m_waiters;
    QTimer m_retry;
};

// Whether an access token must be refreshed now: true unless it is a JSON
// Web Token whose "exp" lies more than 60 s after the current time.
bool jwtExpiresSoon(const QString &token);
