#pragma once

#include "core/models.h"

#include <QWidget>

#include <vector>

class FloorController;
class KpiCard;
class PrimaryButton;
class QGridLayout;
class QStackedLayout;
class QVBoxLayout;
class TextController;
class TextView;
class TintedBox;

// The shell's cash-register page: the figures since the last closing, the
// count of the drawer with its difference to the expected cash, the closing
// itself (refused while a session is open) and the 15 newest closings. Every
// build reads the figures and the history from the store; a hidden page does
// not build and catches up when shown.
class RegisterPage : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterPage(FloorController &floor, QWidget *parent = nullptr);
    ~RegisterPage() override;

    // Reads the figures, the open sessions and the history again.
    void rebuild();
    // Asks to close the register with the counted cash typed now.
    void closeRegister();

    TextController *countedController() const { return m_counted; }
    TextController *noteController() const { return m_note; }
    const RegisterSummary &figures() const { return m_figures; }
    // Columns of the figure grid now (4 above 1000 px of width, else 2).
    int figureColumns() const { return m_columns; }
    static int columnsFor(int width) { return width > 1000 ? 4 : 2; }
    int buildCount() const { return m_builds; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFigures();
    void updateDifference();
    void rebuildHistory(const std::vector<RegisterClosing> &closings);

    FloorController &m_floor;
    TextController *m_counted;
    TextController *m_note;
    RegisterSummary m_figures;
    bool m_dirty = true;
    int m_builds = 0;
    int m_columns = 0;

    QWidget *m_content;
    TextView *m_period;
    QGridLayout *m_grid;
    std::vector<KpiCard *> m_cards;
    QStackedLayout *m_closing;
    TintedBox *m_notice;
    TextView *m_noticeText;
    QWidget *m_form;
    TextView *m_difference;
    PrimaryButton *m_closeButton;
    QVBoxLayout *m_history;
    QWidget *m_historyPanel;
};
