#pragma once

#include "core/models.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class DashCard;
class DeviceDashboardState;
class GhostButton;
class Pill;
class QVBoxLayout;

// The overview's card of the device's state now: the state and what to do
// without a session, the running session's rows with one. It follows every
// tick of the floor clock by itself; rows keep their widgets while the set
// of rows stays the same.
class LiveCard : public QWidget
{
    Q_OBJECT

public:
    LiveCard(DeviceDashboardState &state, const Device &device, QWidget *parent = nullptr);

    void tick(const QDateTime &now);
    // Label and value of each row (or the state and note without a session).
    QStringList lines() const;
    QString title() const;

private:
    // The rows for now, as label, value and whether the value is in danger.
    struct Row
    {
        QString label;
        QString value;
        int color = 0; // 0 text, 1 danger, 2 accent
    };
    std::vector<Row> rowsFor(const Device &device, const SessionRow &session, const QDateTime &now) const;

    DeviceDashboardState &m_state;
    Device m_device;
    DashCard *m_card;
    Pill *m_pill;
    QStringList m_labels;
    QStringList m_lines;
    bool m_hadSession = false;
    bool m_built = false;
};
