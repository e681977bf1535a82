#pragma once

#include "core/models.h"
#include "ui/glass/glass_panel.h"

#include <QHash>
#include <QList>

#include <vector>

class TextView;

// The newest agent events: when, which PC («—» for a hall-wide event or an
// agent no longer paired), what (in words) and its data on one line cut
// with an ellipsis; «هنوز رویدادی ثبت نشده.» without any. Rows are kept and
// filled again.
class EventsPanel : public GlassPanel
{
    Q_OBJECT

public:
    static constexpr int limit = 15;

    explicit EventsPanel(QWidget *parent = nullptr);

    // names: agent id -> name of the paired agents.
    void setEvents(const std::vector<AgentEvent> &events, const QHash<QString, QString> &names);

    // The shown rows' texts: time, name, label, data.
    QList<QStringList> rows() const;

private:
    struct Row
    {
        QWidget *host = nullptr;
        TextView *time = nullptr;
        TextView *name = nullptr;
        TextView *label = nullptr;
        TextView *data = nullptr;
    };

    TextView *m_empty;
    QList<Row> m_rows;
    int m_shown = 0;
};
