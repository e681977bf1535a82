/*
 * Decides which gamenet is open from three inputs: the list the API gives, the id saved in the
 * preferences and the state of the session. start(), switchGamenet() and the reconnect handler go
 * through loadGamenets(), which only updates the list and the error; the caller then picks the
 * stage and notifies. An active stage with no selected record means that the saved gamenet was
 * opened without the server, and onSessionChanged() waits for that state to fill the record in
 * later.
 */
#include "core/gamenet_gate.h"

#include "core/api_client.h"
#include "core/preferences.h"
#include "core/safe_call.h"
#include "core/session.h"

namespace {

const QString idKey = QString::fromLatin1(GamenetGate::gamenetIdKey);

} // namespace

GamenetGate::GamenetGate(ApiClient &api, Preferences &prefs, Session &session, QObject *parent)
    : QObject(parent), m_api(api), m_prefs(prefs), m_session(session)
{
    connect(&m_session, &Session::changed, this, &GamenetGate::onSessionChanged);
}

GamenetGate::~GamenetGate() = default;

QString GamenetGate::savedGamenetId() const
{
    return m_prefs.getString(idKey).value_or(QString());
}

bool GamenetGate::listUnreachable() const
{
    return m_loadError && !m_loadError->isAuthRejected();
}

GateStage GamenetGate::stageForEmptyList() const
{
    // A list that could not be read is not an account without gamenets.
    return listUnreachable() ? GateStage::needGamenet : GateStage::noGamenets;
}

void GamenetGate::loadGamenets(QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    // Signed in from the stored token without reaching the server: the list
    // cannot be read either. Asking for a token now would wait for a second
    // refresh; the session tries again on its own timer.
    const auto markUnreachable = [this] {
        const auto &error = m_session.lastRefreshError();
        m_loadError = error ? *error : ApiException(ApiException::connectionText);
    };
    // The order of the tests matters: tokens() is dereferenced only once signedIn() holds.
    if (m_session.signedIn() && m_session.offline() && m_session.tokens()->accessToken.isEmpty()) {
        markUnreachable();
        callback("GamenetGate");
        return;
    }
    m_session.accessToken(this, [this, callback, markUnreachable](const QString &token) {
        // Without a token the old list is kept, and the error changes only when the session is
        // signed in but offline. The callback still runs, so a waiting caller goes on.
        if (token.isEmpty()) {
            if (m_session.signedIn() && m_session.offline())
                markUnreachable();
            callback("GamenetGate");
            return;
        }
        m_api.listGamenets(token, this, [this, callback](ApiResult<std::vector<BraxGamenet>> result) {
            if (result.ok()) {
                m_gamenets = std::move(result.value());
                m_loadError.reset();
            } else {
                // A failed load leaves m_gamenets as it was, so callers may see an error together
                // with a list from an earlier load.
                m_loadError = result.error();
            }
            callback("GamenetGate");
        });
    });
}

void GamenetGate::start(QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    loadGamenets(this, [this, callback] {
        const QString saved = savedGamenetId();
        // An empty saved id skips the search, so it can never match a record.
        const auto match = saved.isEmpty() ? m_gamenets.end()
                                           : std::find_if(m_gamenets.begin(), m_gamenets.end(),
                                                          [&](const BraxGamenet &g) { return g.id == saved; });
        if (match != m_gamenets.end()) {
            m_selected = *match;
            setStage(GateStage::active);
        } else if (m_gamenets.size() == 1 && saved.isEmpty()) {
            // The only gamenet is opened unasked just when no id is saved. If "a" is saved and the
            // list holds only "b", the picker is shown instead.
            select(m_gamenets.front());
        } else if (m_gamenets.empty() && !listUnreachable()) {
            setStage(GateStage::noGamenets);
        } else if (m_gamenets.empty() && listUnreachable() && !saved.isEmpty()) {
            // Without the server: open the saved gamenet with no record.
            m_selected.reset();
            setStage(GateStage::active);
        } else {
            setStage(GateStage::needGamenet);
        }
        callback("GamenetGate");
    });
}

void GamenetGate::select(const BraxGamenet &gamenet)
{
    m_selected = gamenet;
    m_prefs.setString(idKey, gamenet.id);
    // The id is stored before setStage() notifies, so listeners already find the new choice in the
    // preferences.
    m_prefs.sync();
    setStage(GateStage::active);
}

void GamenetGate::setStage(GateStage stage)
{
    m_stage = stage;
    emit changed();
}

void GamenetGate::switchGamenet(QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    m_prefs.remove(idKey);
    m_prefs.sync();
    m_selected.reset();
    loadGamenets(this, [this, callback] {
        // Unlike start(), this asks even when the list holds a single gamenet, as the user wants
        // to choose again.
        setStage(m_gamenets.empty() ? stageForEmptyList() : GateStage::needGamenet);
        callback("GamenetGate");
    });
}

void GamenetGate::clear()
{
    m_prefs.remove(idKey);
    m_prefs.sync();
    m_selected.reset();
    m_gamenets.clear();
    m_stage = GateStage::checking;
    emit changed();
}

void GamenetGate::onSessionChanged()
{
    // A gamenet opened without the server gets its record and loses the
    // offline mark once the session reaches the server again.
    if (m_reloadingAfterReconnect || m_stage != GateStage::active || m_selected || !m_session.signedIn()
        || m_session.offline() || !listUnreachable())
        return;
    // Set before the load, because a session change during it would otherwise start a second one.
    m_reloadingAfterReconnect = true;
    loadGamenets(this, [this] {
        m_reloadingAfterReconnect = false;
        // select() or clear() may have run while the list was loading; their result must not be
        // overwritten.
        if (m_stage != GateStage::active || m_selected)
            return;
        const QString saved = savedGamenetId();
        for (const auto &g : m_gamenets) {
            if (g.id == saved) {
                m_selected = g;
                break;
            }
        }
        // Notifies even when the saved id is not in the list, since offline() may have changed
        // with the load.
        emit changed();
    });
}
