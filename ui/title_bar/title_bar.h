#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class CaptionButton;

// The window's own title bar, 44 px high: a drag area with the product name
// that moves the window (double-click maximises or restores), then the theme,
// minimise, maximise/restore and close buttons. Right to left, the name sits
// at the right edge and close is the leftmost button.
//
// A modal overlay (a dialog, a device's dashboard) dims the whole window,
// this bar too; a click that lands on such an overlay's barrier over the bar
// still reaches the bar instead of closing the overlay.
class AppTitleBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 44;
    static inline const QString productName = QStringLiteral("Tavrin Brax");

    explicit AppTitleBar(QWidget *parent = nullptr);

    CaptionButton *themeButton() const { return m_theme; }
    CaptionButton *minimizeButton() const { return m_minimize; }
    CaptionButton *maximizeButton() const { return m_maximize; }
    CaptionButton *closeButton() const { return m_close; }
    QWidget *dragArea() const { return m_drag; }

    // What the buttons do, to the window the bar is in.
    void toggleTheme();
    void minimizeWindow();
    void toggleMaximized();
    void requestClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Hands a mouse event that reached an overlay's barrier over the bar to
    // the part of the bar under it; false when it is not for the bar.
    bool forwardFromOverlay(QWidget *target, QEvent *event);

    QWidget *m_drag;
    CaptionButton *m_theme;
    CaptionButton *m_minimize;
    CaptionButton *m_maximize;
    CaptionButton *m_close;
    // The part of the bar a press from an overlay went to: its release and
    // moves follow it there.
    QPointer<QWidget> m_forwarded;
};
