/*
 * Keeps one row widget per agent id and separates two kinds of update. When the sequence of ids
 * changes, setRows() reuses, creates and drops rows and lays out the column again; otherwise the
 * layout is left alone. In both cases each row then receives its new data. m_order holds the
 * sequence on display and m_rows finds the widget for an id.
 */
#include "features/agents/agent_list.h"

#include "features/common/empty_state.h"
#include "ui/kit/divider.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>
#include <QPaintEvent>
#include <QVBoxLayout>

AgentList::AgentList(std::function<void(AgentRowView *, QWidget *)> onDeviceMenu,
                     std::function<void(AgentRowView *, QWidget *)> onActions, QWidget *parent)
    : QWidget(parent), m_onDeviceMenu(std::move(onDeviceMenu)), m_onActions(std::move(onActions)),
      m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("agentList"));
    m_column->setContentsMargins(20, 8, 20, 8);
    m_column->setSpacing(0);
    m_empty = new EmptyState(QStringLiteral("computer"), QStringLiteral("هنوز کامپیوتری جفت نشده"),
                             QStringLiteral("کد جفتسازی بگیر و در برنامهٔ ایجنت وارد کن."));
    m_empty->setObjectName(QStringLiteral("agentsEmpty"));
    m_empty->setFixedHeight(180);
    m_column->addWidget(m_empty);
}

QList<AgentRowView *> AgentList::rows() const
{
    QList<AgentRowView *> out;
    for (const QString &id : m_order)
        out << m_rows.value(id);
    return out;
}

void AgentList::setRows(const QList<AgentRowView::Data> &rows)
{
    // The ids have to be distinct, since m_rows holds a single row for each.
    QStringList order;
    order.reserve(rows.size());
    for (const AgentRowView::Data &d : rows)
        order << d.row.id;
    if (order != m_order) {
        // Agents came, went or moved: make and drop rows, then lay them out
        // again in order.
        QHash<QString, AgentRowView *> kept;
        for (const QString &id : order) {
            // take() moves reused rows out of m_rows, so what is left there after the loop belongs
            // to agents that are gone.
            AgentRowView *row = m_rows.take(id);
            if (!row)
                row = new AgentRowView(m_onDeviceMenu, m_onActions);
            kept.insert(id, row);
        }
        for (AgentRowView *gone : std::as_const(m_rows)) {
            gone->hide();
            gone->deleteLater();
        }
        m_rows = kept;
        // Deletes the layout items only; the rows, dividers and empty state are widgets that live
        // on and are added again below.
        while (m_column->count() > 0)
            delete m_column->takeAt(0);
        m_column->addWidget(m_empty);
        // Signed sizes matter here: an empty list gives -1, so no divider is made. Dividers are
        // never deleted, only hidden and reused.
        while (m_dividers.size() < order.size() - 1)
            m_dividers << new Divider(Qt::Horizontal, this);
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (i > 0) {
                m_column->addWidget(m_dividers[i - 1]);
                m_dividers[i - 1]->show();
            }
            m_column->addWidget(m_rows.value(order[i]));
            m_rows.value(order[i])->show();
        }
        // n rows need n - 1 dividers. Going from 5 rows to 2 leaves 4 dividers, of which index 0
        // is shown and 1 to 3 are hidden; qMax keeps the start at 0 for an empty list.
        for (qsizetype i = qMax<qsizetype>(0, order.size() - 1); i < m_dividers.size(); ++i)
            m_dividers[i]->hide();
        m_order = order;
        m_empty->setVisible(order.isEmpty());
    }
    // Runs after the rebuild, when every id in the list has its row.
    for (const AgentRowView::Data &d : rows)
        m_rows.value(d.row.id)->setData(d);
}

void AgentList::paintEvent(QPaintEvent *event)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(event->rect());
    p.setBrush(pal->panel);
    p.setPen(QPen(pal->border, 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
}
