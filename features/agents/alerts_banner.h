#pragma once

#include "core/telemetry_book.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <utility>

class QVBoxLayout;
class TextView;

// The health alerts of the online PCs in one warning panel: a line
// «• name: alert» each, the name from the agent rows («کامپیوتر» for an id
// without one). Nothing (hidden) without alerts.
class AlertsBanner : public QWidget
{
    Q_OBJECT

public:
    using Alerts = QList<std::pair<QString, TelemetryAlert>>;

    explicit AlertsBanner(QWidget *parent = nullptr);

    // Shows these alerts in their order; keeps the lines' widgets.
    void setAlerts(const Alerts &alerts, const QHash<QString, QString> &names);
    QStringList lines() const;

    static QString lineText(const QString &name, TelemetryAlert alert);

private:
    QVBoxLayout *m_lines;
    QList<TextView *> m_views;
    QStringList m_texts;
};
