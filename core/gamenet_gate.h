#pragma once

#include "core/api_exception.h"
#include "core/brax_models.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ApiClient;
class Preferences;
class Session;

// The gate's stages, in order.
enum class GateStage { checking, needGamenet, noGamenets, active, mustUpdate };

// Decides which of the account's gamenets is open: reopens the one chosen
// last time (also without a connection), chooses by itself when the account
// has only one, and otherwise asks through the picker. Every change notifies
// synchronously; BraxApp opens or closes the gamenet's services on it.
class GamenetGate : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *gamenetIdKey = "brax.gamenetId";

    GamenetGate(ApiClient &api, Preferences &prefs, Session &session, QObject *parent = nullptr);
    ~GamenetGate() override;

    GateStage stage() const { return m_stage; }
    const std::vector<BraxGamenet> &gamenets() const { return m_gamenets; }
    const std::optional<BraxGamenet> &selected() const { return m_selected; }
    // True while the hall works without a fresh list: the last load got no
    // answer, or the server failed it (a rejected sign-in is not offline).
    bool offline() const { return listUnreachable(); }
    // Why the last load of the list failed, kept until a load succeeds; the
    // start-up screens show it with a retry (start).
    const std::optional<ApiException> &loadError() const { return m_loadError; }

    // Loads the list and decides the stage.
    void start(QObject *context = nullptr, std::function<void()> done = {});
    // Refreshes `gamenets` and `loadError` (and so `offline`); does not notify.
    void loadGamenets(QObject *context, std::function<void()> done);
    // Chooses a gamenet (of any status) and opens it.
    void select(const BraxGamenet &gamenet);
    void setStage(GateStage stage);
    // Forgets the chosen gamenet, reloads the list and goes back to choosing.
    void switchGamenet(QObject *context = nullptr, std::function<void()> done = {});
    // Sign-out: forgets the chosen gamenet and the list; back to checking.
    void clear();
    // The id stored under "brax.gamenetId", or empty.
    QString savedGamenetId() const;

signals:
    void changed();

private:
    // The list could not be read for a reason other than a rejected sign-in.
    bool listUnreachable() const;
    // The stage for an empty list.
    GateStage stageForEmptyList() const;
    void onSessionChanged();

    ApiClient &m_api;
    Preferences &m_prefs;
    Session &m_session;
    GateStage m_stage = GateStage::checking;
    std::vector<BraxGamenet> m_gamenets;
    std::optional<BraxGamenet> m_selected;
    std::optional<ApiException> m_loadError;
    bool m_reloadingAfterReconnect = false;
};
