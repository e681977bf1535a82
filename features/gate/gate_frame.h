#pragma once

#include <QWidget>

class ArtBackdrop;
class BraxApp;
class GlassPanel;
class QScrollArea;
class Reveal;

// The shared frame of the start-up screens: the slowly changing game-art
// backdrop and, centred and scrollable when the window is small, a glass card
// with the palette's glow, at most maxWidth wide, rising in with the reveal
// motion. The content column fills the card's width.
class GateFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr double defaultShade = 0.55;

    GateFrame(BraxApp &app, QWidget *content, int maxWidth, QWidget *parent = nullptr,
              double shade = defaultShade);
    // A new frame filling the whole of screen.
    static GateFrame *fill(QWidget *screen, BraxApp &app, QWidget *content, int maxWidth,
                           double shade = defaultShade);

    GlassPanel *panel() const { return m_panel; }
    QWidget *content() const { return m_content; }
    ArtBackdrop *backdrop() const { return m_backdrop; }
    QScrollArea *scrollArea() const { return m_scroll; }
    Reveal *reveal() const { return m_reveal; }
    int maxWidth() const { return m_maxWidth; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitPanel();

    ArtBackdrop *m_backdrop;
    QScrollArea *m_scroll;
    GlassPanel *m_panel;
    QWidget *m_content;
    Reveal *m_reveal;
    int m_maxWidth;
};
