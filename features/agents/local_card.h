#pragma once

#include "core/agent_manager.h"
#include "features/agents/game_list_view.h"
#include "ui/glass/glass_panel.h"

#include <QPointer>

#include <array>
#include <optional>

class AgentsField;
class KitSwitch;
class Pill;
class TextController;
class TextView;

// The games of other launchers and the ordinary programs the hall's PCs
// reported, with a switch each, and the two general switches: local entries
// at all, and programs that are not games. Every change saves a whole new
// policy made from the stored one.
class LocalCard : public GlassPanel
{
    Q_OBJECT

public:
    explicit LocalCard(AgentManager *manager, QWidget *parent = nullptr);

    void refresh();
    void setEntriesVisible(const QStringList &ids, bool visible);
    void setShowLocal(bool on);
    void setShowApps(bool on);

    // «Epic», «GOG», «Ubisoft», «بازی», else «برنامه».
    static QString badgeOf(const QString &kind);

    QString countText() const;
    GameListView *list() const { return m_list; }
    AgentsField *searchField() const { return m_search; }
    KitSwitch *showLocalSwitch() const { return m_showLocal; }
    KitSwitch *showAppsSwitch() const { return m_showApps; }

private:
    AgentManager *manager() const;
    void filter();

    QPointer<AgentManager> m_manager;
    TextController *m_query;
    std::optional<std::array<quint64, 2>> m_stamp;
    std::vector<AgentManager::LocalEntry> m_library;
    QStringList m_lowerNames;
    SteamPolicy m_policy;
    Pill *m_pill;
    KitSwitch *m_showLocal;
    KitSwitch *m_showApps;
    TextView *m_showAppsTitle;
    TextView *m_empty;
    QWidget *m_body;
    AgentsField *m_search;
    GameListView *m_list;
    TextView *m_notFound;
};
