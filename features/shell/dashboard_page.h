#pragma once

#include "core/models.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class BraxApp;
class FloorController;
class GhostButton;
class KpiCard;
class PrimaryButton;
class SectionTitle;
class SessionCard;

// The shell's first page. On a hall without devices (when it opens) a welcome
// card leads to the quick set-up or the devices page; otherwise the live view
// shows the day's four key figures and up to twelve running sessions, nearest
// end first, rebuilt on every change of the floor and every tick of its clock.
class DashboardPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxCards = 12;
    // The page indexes the page leads to.
    static constexpr int floorPageIndex = 1;
    static constexpr int devicesPageIndex = 7;

    DashboardPage(BraxApp &app, FloorController &floor, std::function<void(int)> onNavigate,
                  QWidget *parent = nullptr);

    bool isWelcome() const { return m_welcome; }

    // The live view from the snapshot and the clock now (the day's figures read
    // anew). Does nothing on the welcome card.
    void rebuild();

    // Key figures on one line for a row this wide.
    static int figuresPerLine(int width);
    // The open sessions by remaining time at now, the unlimited last, at most
    // maxCards of them.
    static std::vector<const SessionRow *> runningOrder(const std::vector<SessionRow> &sessions,
                                                        const QDateTime &now);

    // Parts, for tests.
    const std::vector<KpiCard *> &figures() const { return m_figures; }
    // The session cards on screen, in order.
    std::vector<SessionCard *> sessionCards() const;
    SectionTitle *sessionsTitle() const { return m_title; }
    QWidget *idlePanel() const { return m_idle; }
    PrimaryButton *quickSetupButton() const { return m_quickSetup; }
    GhostButton *manualButton() const { return m_manual; }

private:
    void buildWelcome();
    void buildLive();
    void openQuickSetup();
    void openDevice(qint64 deviceId);
    // The gamenet's live panel, once the live link brings it; none until then.
    QWidget *makeLivePanel();

    BraxApp &m_app;
    QPointer<FloorController> m_floor;
    std::function<void(int)> m_onNavigate;
    bool m_welcome = false;

    std::vector<KpiCard *> m_figures;
    SectionTitle *m_title = nullptr;
    QWidget *m_cardsBox = nullptr;
    std::vector<SessionCard *> m_cards;
    QWidget *m_idle = nullptr;
    PrimaryButton *m_quickSetup = nullptr;
    GhostButton *m_manual = nullptr;
};
