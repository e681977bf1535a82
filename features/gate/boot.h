#pragma once

#include <QWidget>

class BraxApp;
class LogoMark;
class Pulse;
class Reveal;
class Spinner;

// The splash of the start: a gradient from the palette's background down to
// its surface, and centred the breathing logo, the product name, the caption
// and a spinner, rising in with the reveal motion.
class Boot : public QWidget
{
    Q_OBJECT

public:
    explicit Boot(BraxApp &app, QWidget *parent = nullptr);

    LogoMark *logo() const { return m_logo; }
    Pulse *pulse() const { return m_pulse; }
    Reveal *reveal() const { return m_reveal; }
    Spinner *spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LogoMark *m_logo;
    Pulse *m_pulse;
    Reveal *m_reveal;
    Spinner *m_spinner;
};
