#pragma once

#include "core/agent_manager.h"
#include "features/agents/game_list_view.h"
#include "ui/glass/glass_panel.h"

#include <QPointer>

#include <array>
#include <optional>

class AgentsField;
class CapsuleLoader;
class OptionChip;
class Pill;
class TextController;
class TextView;

// The Steam games the hall's PCs reported, with a switch each that says
// whether customers see the game in the launcher, and the choice between
// showing every game but the hidden ones and only the approved ones. Every
// change saves a whole new policy made from the stored one. The library is
// read again only when the settings changed; a search keystroke filters the
// kept one.
class SteamCard : public GlassPanel
{
    Q_OBJECT

public:
    explicit SteamCard(AgentManager *manager, QWidget *parent = nullptr);

    void refresh();
    // Makes the games visible or hidden in one save.
    void setGamesVisible(const QList<qint64> &appIds, bool visible);
    void setMode(const QString &mode);

    QString countText() const;
    GameListView *list() const { return m_list; }
    CapsuleLoader *capsules() const { return m_capsules; }
    AgentsField *searchField() const { return m_search; }
    OptionChip *modeChip(bool approved) const { return approved ? m_approved : m_all; }

private:
    AgentManager *manager() const;
    void filter();

    QPointer<AgentManager> m_manager;
    CapsuleLoader *m_capsules;
    TextController *m_query;
    std::optional<std::array<quint64, 2>> m_stamp;
    std::vector<AgentManager::SteamGame> m_library;
    QStringList m_lowerNames;
    SteamPolicy m_policy;
    Pill *m_pill;
    OptionChip *m_all;
    OptionChip *m_approved;
    TextView *m_empty;
    QWidget *m_body;
    AgentsField *m_search;
    GameListView *m_list;
    TextView *m_notFound;
};
