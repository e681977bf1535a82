#pragma once

#include "features/dashboard/dash_tab_body.h"

#include <functional>
#include <optional>

class ActionTile;
class AgentManager;
class DashCard;
class EditorField;
class FilledButton;
class FlowLayout;
class QVBoxLayout;
class TextView;
struct SessionRow;

// The dashboard's control tab: a message to the customer's screen, the
// device's repair switch and session move, the agent's commands (restart,
// shut down, admin mode, self update) and the agent's recent events. Store
// changes go through the floor; agent commands through the agent manager,
// which refuses them while the agent is offline.
class ControlTab : public DashTabBody
{
    Q_OBJECT

public:
    static constexpr int messageLimit = 200;
    static constexpr int eventLimit = 12;

    explicit ControlTab(DeviceDashboardState &state, QWidget *parent = nullptr);

    void rebuild(const Device &device, int width) override;

    void sendMessage();
    void toggleRepair();
    // Picks a free device and moves the session there.
    void moveSession(qint64 sessionId);
    // Asks, then runs an agent command and reports it.
    void confirmCommand(const QString &title, const QString &body,
                        std::function<bool(AgentManager &, const QString &)> action, const QString &okText,
                        bool danger = true);
    void updateAgent();

    EditorField *messageField() const { return m_field; }
    FilledButton *sendButton() const { return m_send; }
    // The tiles by their object names: "tile-repair", "tile-move", ...
    ActionTile *tile(const QString &name) const;
    // The event lines shown, newest first.
    QStringList eventLines() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Each tile's width for the columns that fit in width.
    void sizeTiles(int width);
    void buildFirstCard(const Device &device, const std::optional<AgentRow> &agent, bool online);
    void buildTiles(const Device &device, bool online, const SessionRow *session, int width);
    void buildEvents(const std::optional<AgentRow> &agent);

    std::optional<AgentRow> m_agent;
    bool m_online = false;
    QVBoxLayout *m_column;
    DashCard *m_firstCard;
    QWidget *m_messageBody;
    EditorField *m_field;
    FilledButton *m_send;
    TextView *m_noAgentText;
    QWidget *m_tiles;
    FlowLayout *m_tileFlow;
    DashCard *m_eventsCard;
    QStringList m_eventLines;
};
