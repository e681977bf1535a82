#pragma once

#include <QWidget>

class BraxApp;
class GateFrame;
class GhostButton;
class PrimaryButton;
class TextView;

// Shown when the account has no gamenet: how to register one on the maker's
// site, a re-check, and signing out.
class NoGamenets : public QWidget
{
    Q_OBJECT

public:
    explicit NoGamenets(BraxApp &app, QWidget *parent = nullptr);

    PrimaryButton *registerButton() const { return m_register; }
    GhostButton *recheckButton() const { return m_recheck; }
    GhostButton *logoutButton() const { return m_logout; }
    GateFrame *frame() const { return m_frame; }
    // The text naming the account.
    static QString textFor(const QString &displayName);

private:
    void refresh();

    BraxApp &m_app;
    GateFrame *m_frame;
    TextView *m_text;
    PrimaryButton *m_register;
    GhostButton *m_recheck;
    GhostButton *m_logout;
};
