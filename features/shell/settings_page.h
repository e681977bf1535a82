#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class BraxApp;
class GhostButton;
class KitSwitch;
class ProgressLine;
class Spinner;
class TextView;
class Updater;

// The shell's last page: the open gamenet (with the way back to the picker
// for accounts of several gamenets), the program's switches (start with the
// system, start minimised, live status on the gamenet's page, close to tray),
// the version with the update check, the build, the data folder and the
// signed-in account. Each control calls the app, the gate, the updater or the
// live link; the page stores nothing itself.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString version = QStringLiteral("1.13.0");
    static constexpr int buildNumber = 19;

    explicit SettingsPage(BraxApp &app, QWidget *parent = nullptr);

    // Changes the logon start to the wanted value, shows what the system
    // reports afterwards, and an error toast when the change did not work.
    void toggleAutostart(bool wanted);
    // The version row's button: installs a found version, else checks by hand.
    void versionAction();
    // Asks, then signs out.
    void signOut();

    // The logon start as last queried; none until the first answer.
    std::optional<bool> autostart() const { return m_autostart; }
    bool isBusy() const { return m_busy; }

    // Parts, for tests.
    KitSwitch *autostartSwitch() const { return m_autostartSwitch; }
    Spinner *autostartSpinner() const { return m_spinner; }
    KitSwitch *startMinimizedSwitch() const { return m_minimizedSwitch; }
    KitSwitch *closeToTraySwitch() const { return m_traySwitch; }
    QWidget *liveRow() const { return m_liveRow; }
    KitSwitch *liveSwitch() const { return m_liveSwitch; }
    GhostButton *switchGamenetButton() const { return m_switchGamenet; }
    GhostButton *versionButton() const { return m_versionButton; }
    ProgressLine *versionProgress() const { return m_versionProgress; }
    GhostButton *signOutButton() const { return m_signOut; }
    TextView *gamenetName() const { return m_gamenetName; }

private:
    void refresh();
    void openDataFolder();
    // The live link's switch.
    bool liveStatus() const;
    void setLiveStatus(bool on);

    BraxApp &m_app;
    QPointer<Updater> m_updater;
    std::optional<bool> m_autostart;
    bool m_busy = false;

    TextView *m_gamenetName = nullptr;
    GhostButton *m_switchGamenet = nullptr;
    KitSwitch *m_autostartSwitch = nullptr;
    Spinner *m_spinner = nullptr;
    KitSwitch *m_minimizedSwitch = nullptr;
    QWidget *m_liveRow = nullptr;
    QWidget *m_liveDivider = nullptr;
    KitSwitch *m_liveSwitch = nullptr;
    KitSwitch *m_traySwitch = nullptr;
    GhostButton *m_versionButton = nullptr;
    ProgressLine *m_versionProgress = nullptr;
    GhostButton *m_signOut = nullptr;
    TextView *m_account = nullptr;
};
