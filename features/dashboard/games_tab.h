#pragma once

#include "features/dashboard/dash_tab_body.h"

#include <optional>

class DashCard;
class EditorField;
class FlowLayout;
class GamePicker;
class QVBoxLayout;
class SessionGamesList;

// The console's games tab: the running session's game, the games played
// over a period on this console or on all of them, and the catalogue of
// games the session's picker offers.
class GamesTab : public DashTabBody
{
    Q_OBJECT

public:
    explicit GamesTab(DeviceDashboardState &state, QWidget *parent = nullptr);

    void rebuild(const Device &device, int width) override;

    // Adds the name typed in the game field to the catalogue.
    void addGame();
    void pickGame(const std::optional<QString> &name);
    void deleteGame(qint64 gameId);

    GamePicker *picker() const { return m_picker; }
    EditorField *gameField() const { return m_field; }
    // The statistics lines shown: name, figures and revenue of each.
    QStringList statLines() const { return m_statLines; }
    // The catalogue chips shown, by name.
    QStringList catalogue() const { return m_catalogue; }

private:
    void buildSession(const Device &device);
    void buildPeriod();
    void buildStats(const Device &device);
    void buildCatalogue();

    QVBoxLayout *m_column;
    QWidget *m_sessionSlot;
    QVBoxLayout *m_sessionLayout;
    DashCard *m_sessionCard = nullptr;
    GamePicker *m_picker = nullptr;
    QWidget *m_playsSlot = nullptr;
    std::optional<qint64> m_sessionId;
    QWidget *m_period;
    FlowLayout *m_periodFlow;
    DashCard *m_statsCard;
    QWidget *m_catalogueChips;
    FlowLayout *m_catalogueFlow;
    EditorField *m_field;
    QStringList m_statLines;
    QStringList m_catalogue;
};
