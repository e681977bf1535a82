#pragma once

#include "core/brax_models.h"
#include "ui/glass/glass_panel.h"

#include <QPointer>

#include <optional>

class AgentManager;
class IconButton;
class Pill;
class QStackedLayout;
class QVBoxLayout;
class Spinner;
class TextView;

// The gamenet's settlement account with the platform: what site customers
// paid from their wallets, the commission, what was settled and what is
// still owed to the hall, their cash recorded for information, and the
// latest settlements. It reads the figures once when shown and again on
// refresh; every failure shows the offline text with refresh enabled. An
// answer that comes after the card is gone, or after a newer fetch began, is
// dropped.
class AccountCard : public GlassPanel
{
    Q_OBJECT

public:
    enum class State { fetching, offline, shown };

    explicit AccountCard(AgentManager *manager, QWidget *parent = nullptr);

    // Starts a new fetch and shows the spinner until it ends.
    void reload();

    State state() const { return m_state; }
    const std::optional<BraxAccountSummary> &summary() const { return m_summary; }
    IconButton *refreshButton() const { return m_refresh; }
    // «کارمزد ۱۲٫۵٪»-like text of the pill, empty without figures.
    QString commissionText() const;

    static QString commissionLabel(double percent);

private:
    void finish(quint64 generation, const std::optional<BraxAccountSummary> &summary);
    void showSummary(const BraxAccountSummary &summary);

    QPointer<AgentManager> m_manager;
    State m_state = State::fetching;
    std::optional<BraxAccountSummary> m_summary;
    quint64 m_generation = 0;
    Pill *m_pill;
    IconButton *m_refresh;
    QStackedLayout *m_stack;
    Spinner *m_spinner;
    QWidget *m_figures;
    QVBoxLayout *m_figuresColumn;
};
