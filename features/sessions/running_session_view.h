#pragma once

#include "core/models.h"

#include <QDateTime>
#include <QWidget>

#include <optional>
#include <vector>

class BuffetBlock;
class DeviceSessionPanel;
class FloorController;
class FlowLayout;
class GamePicker;
class LiveSessionCard;
class SessionGamesList;
class QVBoxLayout;

// What the live card of a running session shows at an instant.
struct LiveFigures
{
    DeviceState state = DeviceState::busy;
    QString stateLabel;
    // The clock (remaining time while some is left, else played time).
    QString clock;
    QString caption;
    QString amount;
    // "زمان … + خوراکی …" while the session has buffet lines; else empty.
    QString split;
    QString facts;
    // The controller count and its rate, for a tariff with such rates.
    QString controllers;
    // "بازیشده: …" for a session with a limit.
    QString played;

    bool operator==(const LiveFigures &) const = default;
};

// The running session of a device panel: the live card (state, clock, amount,
// facts) that follows the floor clock, the controls that change the session
// (pause and resume, controllers, extensions, transfer), the console's game
// block, the buffet block and the button that opens the bill.
class RunningSessionView : public QWidget
{
    Q_OBJECT

public:
    RunningSessionView(DeviceSessionPanel &panel, FloorController &floor, const Device &device,
                       const SessionRow &session, QWidget *parent = nullptr);

    // The panel's rebuild after a reload: the session and its lines anew.
    void setSession(const Device &device, const SessionRow &session);
    // The floor clock's step: the card, the games and their suggestions.
    void tick();

    const SessionRow &session() const { return m_session; }
    const Device &device() const { return m_device; }
    LiveFigures figures() const { return m_figures; }
    GamePicker *gamePicker() const { return m_picker; }
    SessionGamesList *gamesList() const { return m_games; }
    BuffetBlock *buffet() const { return m_buffet; }

    static LiveFigures figuresOf(const Device &device, const SessionRow &session, const QDateTime &t);

private:
    void rebuildControls();
    // Runs a store change on the session; a refusal goes to the panel's toast.
    void change(const std::function<void(qint64 sessionId)> &action);
    void pickGame(const std::optional<QString> &name);

    DeviceSessionPanel &m_panel;
    FloorController &m_floor;
    Device m_device;
    SessionRow m_session;
    std::vector<LineItem> m_items;
    LiveFigures m_figures;
    LiveSessionCard *m_card;
    QWidget *m_controlArea;
    FlowLayout *m_controls;
    QWidget *m_gameBlock = nullptr;
    GamePicker *m_picker = nullptr;
    QWidget *m_gamesDivider = nullptr;
    SessionGamesList *m_games = nullptr;
    BuffetBlock *m_buffet;
};
