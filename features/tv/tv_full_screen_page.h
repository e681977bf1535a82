#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class EscHint;
class FloorController;
class PaletteScope;
struct TvInfo;

// The in-window TV board: a black page over the whole window, under the
// dark palette whatever the window's theme, holding the board and, 10 px from the top and 14 px from the end edge, the Esc hint.
// Leaving it (the board's Escape) deletes the page and calls onLeft.
class TvFullScreenPage : public QWidget
{
    Q_OBJECT

public:
    TvFullScreenPage(QWidget *window, FloorController &floor, const TvInfo &info, std::function<void()> onLeft);
    ~TvFullScreenPage() override;

    QWidget *board() const { return m_board; }
    EscHint *escHint() const { return m_hint; }
    PaletteScope *scope() const { return m_scope; }
    // Leaves the page (once).
    void leave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_board;
    EscHint *m_hint;
    PaletteScope *m_scope;
    std::function<void()> m_onLeft;
    bool m_left = false;
};
