#pragma once

#include "ui/glass/glass_panel.h"

#include <QPointer>
#include <QString>

#include <vector>

class FlowLayout;
class GhostButton;
class KitSwitch;
class LiveSync;
class Pill;
class QVBoxLayout;
class TextView;

// The dashboard card of the live link: whether the hall's counts show on the
// gamenet's public page, the online-reservation switch, the next bookings
// made on the site and three actions (push groups and prices, open the page,
// poll again). It owns nothing and reads the live link afresh whenever that
// notifies.
class LivePanel : public GlassPanel
{
    Q_OBJECT

public:
    // Booking rows shown at most.
    static constexpr int maxRows = 6;

    LivePanel(LiveSync &liveSync, QString gamenetId, QString gamenetName, QWidget *parent = nullptr);

    // The gamenet's page on the maker's site.
    QString pageUrl() const;

    // Reads the live link again (at the clock's now).
    void rebuild();

    // Parts, for tests and the gallery.
    Pill *statusPill() const { return m_statusPill; }
    QWidget *statusDot() const { return m_dot; }
    TextView *explanation() const { return m_explanation; }
    KitSwitch *reservationSwitch() const { return m_switch; }
    TextView *reservationLine() const { return m_reservationLine; }
    Pill *soonPill() const { return m_soonPill; }
    TextView *listNote() const { return m_listNote; }
    // The booking rows now shown, in order.
    const std::vector<QWidget *> &rows() const { return m_rows; }
    GhostButton *syncButton() const { return m_sync; }
    GhostButton *openButton() const { return m_open; }
    GhostButton *refreshButton() const { return m_refresh; }

private:
    void askSync();
    void toggleReservation(bool on);

    QPointer<LiveSync> m_live;
    QString m_gamenetId;
    QString m_gamenetName;

    QWidget *m_dot;
    Pill *m_statusPill;
    TextView *m_explanation;
    KitSwitch *m_switch;
    TextView *m_reservationLine;
    Pill *m_soonPill;
    QVBoxLayout *m_list;
    TextView *m_listNote;
    std::vector<QWidget *> m_rows;
    GhostButton *m_sync;
    GhostButton *m_open;
    GhostButton *m_refresh;
};
