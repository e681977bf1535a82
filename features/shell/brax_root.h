#pragma once

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <memory>

class AppFlow;
class BraxApp;
class PaletteScope;
class Preferences;
class QAction;
class ThemeController;

// The main window and the root of the screens. It owns the two objects that
// live for the whole run, BraxApp and the theme, publishes the palette and the
// theme of Qt's own elements, shows AppFlow, intercepts closing (to the tray
// or out), and keeps the tray icon with its menu.
class BraxRoot : public QWidget
{
    Q_OBJECT

public:
    static inline const QString windowTitle = QStringLiteral("Tavrin Brax");
    static constexpr QSize windowSize{1280, 800};
    static constexpr QSize minimumWindowSize{1040, 680};
    static inline const QString openKey = QStringLiteral("open");
    static inline const QString quitKey = QStringLiteral("quit");

    // Takes the preferences store; an empty app is made over it.
    explicit BraxRoot(std::unique_ptr<Preferences> prefs, std::unique_ptr<BraxApp> app = nullptr,
                      int splashMs = 700, QWidget *parent = nullptr);
    ~BraxRoot() override;

    Preferences &prefs() const { return *m_prefs; }
    BraxApp &app() const { return *m_app; }
    ThemeController &theme() const { return *m_theme; }
    PaletteScope &scope() const { return *m_scope; }
    AppFlow *flow() const { return m_flow; }
    QSystemTrayIcon *tray() const { return m_tray; }
    QMenu *trayMenu() const { return m_menu; }
    bool isQuitting() const { return m_quitting; }

    // Frameless window with our title bar, 1280 × 800 centred on its screen,
    // at least 1040 × 680, the product's title and icon.
    void applyWindowOptions();
    // The user closed the window: hidden to the tray while close-to-tray is
    // on, otherwise the program ends.
    void onWindowClose();
    // The full exit: the tray icon goes, then the window (whose end ends the
    // program).
    void quitApp();
    // Brings the hidden or minimised window back, in front, with the focus.
    void showMainWindow();
    // Makes the tray icon with its tooltip and menu; errors are ignored.
    void setupTray();
    // Left click: the window back; right click: the menu.
    void onTrayEvent(QSystemTrayIcon::ActivationReason reason);
    // An item of the tray menu by its key: "open" or "quit"; others nothing.
    void onTrayMenuItem(QAction *action);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Gives every other native top-level window of the program a title of its
    // own: untitled, the platform would name it after the program, and a
    // second start looks for the window of that title.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTheme();

    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<ThemeController> m_theme;
    std::unique_ptr<PaletteScope> m_scope;
    std::unique_ptr<BraxApp> m_app;
    AppFlow *m_flow = nullptr;
    QPointer<QSystemTrayIcon> m_tray;
    QPointer<QMenu> m_menu;
    bool m_quitting = false;
};
