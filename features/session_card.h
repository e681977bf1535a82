#pragma once

#include "core/models.h"
#include "ui/glass_panel.h"

#include <QDateTime>

#include <functional>
#include <optional>

// One running session on the dashboard (300 px wide): the device's state tile,
// its name over the customer (or the tariff), and the clock over the amount.
// The clock counts down to a limit and, without one or past it, shows the
// played time. A tap calls the tap action.
class SessionCard : public GlassPanel
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 300;

    SessionCard(const QString &deviceName, const SessionRow &session, const QDateTime &now,
                std::optional<Device> device, QWidget *parent = nullptr);

    void set(const QString &deviceName, const SessionRow &session, const QDateTime &now,
             std::optional<Device> device);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

    // What the card shows now.
    DeviceState state() const;
    QString deviceName() const { return m_name; }
    QString subtitle() const;
    QString clockText() const;
    QString amountText() const;
    const SessionRow &session() const { return m_session; }

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class SessionCardBody;
    void refreshBorder();

    QString m_name;
    SessionRow m_session;
    QDateTime m_now;
    std::optional<Device> m_device;
    std::function<void()> m_onTap;
    bool m_down = false;
    QWidget *m_body;
};
