#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class AppTitleBar;
class BraxApp;
class CrossFade;
class UpdateBanner;

// The main window's body. It runs the start-up sequence behind the splash
// (at least minSplashMs), then shows exactly one screen chosen from the
// sign-in, the gate's stage and whether the open gamenet's services exist:
// the splash, sign-in, gamenet picker, no gamenets, database error, must
// update, or the shell. Screens cross-fade; the gate screens carry the title
// bar and, once signed in, the update banner.
class AppFlow : public QWidget
{
    Q_OBJECT

public:
    enum class Screen { splash, signIn, picker, noGamenets, dbError, mustUpdate, shell };

    static constexpr int minSplashMs = 700;
    static constexpr int screenFadeMs = 380;
    static constexpr int shellFadeMs = 400;

    explicit AppFlow(BraxApp &app, QWidget *parent = nullptr, int splashMs = minSplashMs);

    bool isReady() const { return m_ready; }
    Screen screen() const { return m_screen; }
    QWidget *current() const;
    // The open gamenet the shell on screen belongs to (empty otherwise).
    const QString &shellKey() const { return m_shellKey; }
    AppTitleBar *titleBar() const { return m_titleBar; }
    UpdateBanner *banner() const { return m_banner; }
    CrossFade *stack() const { return m_stack; }
    // Time from the start of the flow until it became ready.
    qint64 readyAfterMs() const { return m_readyAfterMs; }

    // What the flow shows for the app's state now.
    static Screen choose(const BraxApp &app, bool ready);

signals:
    // The screen on show changed (a new screen object, also a new shell).
    void screenChanged(AppFlow::Screen screen);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void becomeReady();
    QWidget *make(Screen screen);
    QWidget *makeOrFallBack(Screen screen);
    void placeOverlays();
    void refreshBanner();

    BraxApp &m_app;
    CrossFade *m_stack;
    AppTitleBar *m_titleBar;
    UpdateBanner *m_banner = nullptr;
    Screen m_screen = Screen::splash;
    QString m_shellKey;
    bool m_ready = false;
    bool m_booted = false;
    bool m_waited = false;
    QElapsedTimer m_clock;
    qint64 m_readyAfterMs = -1;
};
