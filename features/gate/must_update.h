#pragma once

#include <QPointer>
#include <QWidget>

class BraxApp;
class GateFrame;
class PrimaryButton;
class ProgressLine;
class TextView;
class Updater;

// Shown when this version may no longer be used: the way to the newest one,
// following the updater (check, download progress, install, error code).
class MustUpdate : public QWidget
{
    Q_OBJECT

public:
    explicit MustUpdate(BraxApp &app, QWidget *parent = nullptr);

    PrimaryButton *actionButton() const { return m_button; }
    ProgressLine *progressLine() const { return m_progress; }
    TextView *errorLine() const { return m_error; }
    GateFrame *frame() const { return m_frame; }
    // The error line for an updater code, empty when none is shown.
    static QString errorText(const QString &code);

private:
    void refresh();
    void act();

    BraxApp &m_app;
    QPointer<Updater> m_updater;
    GateFrame *m_frame;
    ProgressLine *m_progress;
    PrimaryButton *m_button;
    TextView *m_error;
};
