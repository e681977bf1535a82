/*
 * Shows the current PC health alerts as lines of text in one panel and hides the panel when there
 * are none. setAlerts() turns the alerts into strings, stops if they match m_texts, and otherwise
 * fills a pool of line widgets that grows but is not shrunk.
 */
#include "features/agents/alerts_banner.h"

#include "ui/glass/tinted_box.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

AlertsBanner::AlertsBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alertsBanner"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new TintedBox(&LauncherPalette::warning);
    outer->addWidget(box);
    box->row()->setContentsMargins(16, 14, 16, 14);
    box->row()->setSpacing(12);
    box->row()->addWidget(new IconView(QStringLiteral("warning"), 24, &LauncherPalette::warning), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(new TextView(QStringLiteral("هشدار سلامت کامپیوترها"), TextRole::blockTitle()));
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(2);
    column->addLayout(m_lines);
    box->row()->addLayout(column, 1);
    hide();
}

QString AlertsBanner::lineText(const QString &name, TelemetryAlert alert)
{
    return QStringLiteral("• ") + name + QStringLiteral(": ") + telemetryAlertLabel(alert);
}

void AlertsBanner::setAlerts(const Alerts &alerts, const QHash<QString, QString> &names)
{
    QStringList texts;
    for (const auto &[id, alert] : alerts)
        texts << lineText(names.value(id, QStringLiteral("کامپیوتر")), alert);
    // The finished strings are compared, so a changed name redraws the panel as much as a changed
    // alert. An empty first call also returns here, which is right because the constructor already
    // hid the panel.
    if (texts == m_texts)
        return;
    m_texts = texts;
    while (m_views.size() < texts.size()) {
        auto *view = new TextView(QString(), TextRole::label());
        view->setWrap(true);
        view->setMaxLines(2);
        m_lines->addWidget(view);
        m_views << view;
    }
    // Going from three alerts to one keeps three views: the first gets new text, the other two are
    // hidden.
    for (qsizetype i = 0; i < m_views.size(); ++i) {
        if (i < texts.size())
            m_views[i]->setText(texts[i]);
        m_views[i]->setVisible(i < texts.size());
    }
    setVisible(!texts.isEmpty());
}

QStringList AlertsBanner::lines() const
{
    return m_texts;
}
