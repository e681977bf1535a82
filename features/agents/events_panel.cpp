/*
 * Lists agent events as rows of time, PC name, label and data. setEvents() creates rows until
 * there are enough, fills the first ones and hides the rest; m_shown records how many are in use,
 * which rows() relies on.
 */
#include "features/agents/events_panel.h"

#include "features/agents/agent_event_label.h"
#include "features/common/text_format.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

EventsPanel::EventsPanel(QWidget *parent) : GlassPanel(parent)
{
    setObjectName(QStringLiteral("eventsPanel"));
    setPadding(QMargins(20, 14, 20, 14));
    contentLayout()->setSpacing(6);
    m_empty = new TextView(QStringLiteral("هنوز رویدادی ثبت نشده."), TextRole::body(), &LauncherPalette::textMuted);
    m_empty->setObjectName(QStringLiteral("eventsEmpty"));
    contentLayout()->addWidget(m_empty);
}

void EventsPanel::setEvents(const std::vector<AgentEvent> &events, const QHash<QString, QString> &names)
{
    // The first 15 events are taken in the given order, without sorting, so the caller has to put
    // the newest first.
    const int n = int(std::min<std::size_t>(events.size(), limit));
    while (m_rows.size() < n) {
        Row row;
        row.host = new QWidget;
        row.host->setObjectName(QStringLiteral("eventRow"));
        auto *line = new QHBoxLayout(row.host);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(14);
        row.time = new TextView(QString(), TextRole::bodySmall(), &LauncherPalette::textMuted);
        row.time->setFixedWidth(110);
        row.name = new TextView(QString(), TextRole::bodySmall().withWeight(600));
        row.name->setFixedWidth(150);
        row.label = new TextView(QString(), TextRole::bodyStrong(), &LauncherPalette::accent);
        row.label->setFixedWidth(150);
        row.data = new TextView(QString(), TextRole::bodySmall(), &LauncherPalette::textMuted);
        // An ignored width keeps long data from widening the panel; the stretch gives this column
        // whatever the three fixed ones leave.
        row.data->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(row.time);
        line->addWidget(row.name);
        line->addWidget(row.label);
        line->addWidget(row.data, 1);
        contentLayout()->addWidget(row.host);
        m_rows << row;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        // Hidden rows keep their old texts until they are needed again.
        if (i >= n) {
            row.host->hide();
            continue;
        }
        const AgentEvent &e = events[std::size_t(i)];
        row.time->setText(jalaliDayTime(e.createdAt));
        row.name->setText(e.agentId && names.contains(*e.agentId) ? names.value(*e.agentId) : QStringLiteral("—"));
        row.label->setText(agentEventLabel(e.kind));
        row.label->setRole(e.kind == QLatin1String("admin-exit") ? &LauncherPalette::warning : &LauncherPalette::accent);
        row.data->setText(e.data);
        // Data such as JSON reads left to right.
        row.data->setDirection(e.data.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        // The side follows the panel, not the data: in a right-to-left panel JSON reads left to
        // right but sits at the right. AlignAbsolute stops Qt from mirroring the side chosen here.
        row.data->setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                               Qt::AlignAbsolute | Qt::AlignVCenter);
        row.host->show();
    }
    m_shown = n;
    m_empty->setVisible(n == 0);
}

QList<QStringList> EventsPanel::rows() const
{
    QList<QStringList> out;
    // Stops at m_shown, since m_rows can be longer: after 10 events and then 4, six hidden rows
    // still hold old texts.
    for (int i = 0; i < m_shown; ++i) {
        const Row &r = m_rows[i];
        out << QStringList{r.time->text(), r.name->text(), r.label->text(), r.data->text()};
    }
    return out;
}
