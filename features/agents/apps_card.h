#pragma once

#include "ui/glass/glass_panel.h"

#include <QPointer>

#include <nlohmann/json.hpp>

#include <optional>

class AgentManager;
class AppDialog;
class FlowLayout;
class TextView;

// The launcher's extra apps and games: a chip per entry, which opens its
// editor, and "افزودن" for a new one. The list belongs to the agent
// manager; the card hands every change back whole and shows the refusal of
// a change it does not take.
class AppsCard : public GlassPanel
{
    Q_OBJECT

public:
    explicit AppsCard(AgentManager *manager, QWidget *parent = nullptr);

    // Follows the stored list; chips are made again only when it changed.
    void refresh();

    // The editor of an entry (none: a new one).
    AppDialog *openEditor(const std::optional<nlohmann::ordered_json> &entry);

    QStringList names() const;

private:
    AgentManager *manager() const;

    QPointer<AgentManager> m_manager;
    std::optional<nlohmann::ordered_json> m_shown;
    TextView *m_empty;
    QWidget *m_chipsHost;
    FlowLayout *m_chips;
};
