#pragma once

#include "features/agents/agent_row_view.h"

#include <QHash>
#include <QList>

class EmptyState;
class QVBoxLayout;

// The paired PCs, one row each in pairing order with thin lines between
// them, or the empty state. Rows are kept by agent id: a refresh hands each
// its data, and rows are made or dropped only when agents come or go. A hall
// of hundreds of PCs makes a list taller than many screens, so the panel is
// a plain rounded fill: a glass panel keeps a picture of all it holds.
class AgentList : public QWidget
{
    Q_OBJECT

public:
    AgentList(std::function<void(AgentRowView *, QWidget *)> onDeviceMenu,
              std::function<void(AgentRowView *, QWidget *)> onActions, QWidget *parent = nullptr);

    void setRows(const QList<AgentRowView::Data> &rows);

    AgentRowView *rowOf(const QString &agentId) const { return m_rows.value(agentId); }
    QList<AgentRowView *> rows() const;
    EmptyState *emptyState() const { return m_empty; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    std::function<void(AgentRowView *, QWidget *)> m_onDeviceMenu;
    std::function<void(AgentRowView *, QWidget *)> m_onActions;
    QStringList m_order;
    QHash<QString, AgentRowView *> m_rows;
    QList<QWidget *> m_dividers;
    EmptyState *m_empty;
};
