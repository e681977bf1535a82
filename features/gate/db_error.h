#pragma once

#include <QWidget>

class BraxApp;
class GateFrame;
class PrimaryButton;

// Shown when the chosen gamenet's database did not open: what happened, and
// a retry that opens it again (the data files are not touched).
class DbError : public QWidget
{
    Q_OBJECT

public:
    explicit DbError(BraxApp &app, QWidget *parent = nullptr);

    PrimaryButton *retryButton() const { return m_retry; }
    GateFrame *frame() const { return m_frame; }

private:
    BraxApp &m_app;
    GateFrame *m_frame;
    PrimaryButton *m_retry;
};
