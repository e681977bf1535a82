#pragma once

#include "ui/glass/glass_panel.h"

#include <QPointer>

#include <functional>
#include <optional>

class AgentManager;
class AgentsField;
class Pill;
class PrimaryButton;
class TextController;

// The admin login with which a hall PC leaves launcher mode: whether one is
// set, the id and the password twice (hidden), and save. The editors keep
// their text across refreshes; the id is never filled from the stored login.
class AdminPanel : public GlassPanel
{
    Q_OBJECT

public:
    using Toast = std::function<void(const QString &message, bool error)>;

    AdminPanel(AgentManager *manager, Toast toast, QWidget *parent = nullptr);

    void refresh();
    void saveAdmin();

    TextController *user() const { return m_user; }
    TextController *password() const { return m_password; }
    TextController *repeat() const { return m_repeat; }
    AgentsField *repeatField() const { return m_repeatField; }
    PrimaryButton *saveButton() const { return m_save; }
    Pill *statePill() const { return m_pill; }

private:
    QPointer<AgentManager> m_manager;
    Toast m_toast;
    std::optional<bool> m_has;
    TextController *m_user;
    TextController *m_password;
    TextController *m_repeat;
    AgentsField *m_repeatField;
    Pill *m_pill;
    PrimaryButton *m_save;
};
