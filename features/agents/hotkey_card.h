#pragma once

#include "ui/glass/glass_panel.h"

#include <QPointer>

#include <functional>
#include <optional>

class AgentManager;
class HotkeyRecorder;
class Pill;
class PrimaryButton;
class QKeyEvent;
class TextButton;
class TextView;

// The card on which the operator picks the key combination that opens the
// admin login on the hall's PCs: the current one in a pill, a recorder box
// that takes the combination from the physical keys (so a Persian layout
// records Latin letters), save, and back to Ctrl + Shift + Alt + A.
class HotkeyCard : public GlassPanel
{
    Q_OBJECT

public:
    using Toast = std::function<void(const QString &message, bool error)>;

    HotkeyCard(AgentManager *manager, Toast toast, QWidget *parent = nullptr);

    // Follows the stored hot key; the recording stays.
    void refresh();

    // A key event that reached the focused recorder; always consumed.
    bool onKey(QKeyEvent *event);
    void save();
    void backToDefault();

    const std::optional<QString> &recorded() const { return m_recorded; }
    const std::optional<QString> &error() const { return m_error; }
    HotkeyRecorder *recorder() const { return m_recorder; }
    Pill *currentPill() const { return m_pill; }
    PrimaryButton *saveButton() const { return m_save; }
    TextButton *defaultButton() const { return m_default; }

private:
    AgentManager *manager() const;
    void showState();

    QPointer<AgentManager> m_manager;
    Toast m_toast;
    std::optional<QString> m_recorded;
    std::optional<QString> m_error;
    Pill *m_pill;
    HotkeyRecorder *m_recorder;
    TextView *m_errorView;
    PrimaryButton *m_save;
    TextButton *m_default;
};
