#pragma once

#include "core/launcher_palette.h"

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;
class ThemeController;
class WindowBlend;

// Publishes the current palette to a widget tree. When the controller switches
// the theme, the palette on screen blends into the new one over 600 ms; every
// element reads its colours with PaletteScope::of at paint time. A shown
// window is drawn once in the new theme and covered, for the blend, by the mix
// of that picture and the frame that was on screen; a window not shown is
// repainted on each step instead.
class PaletteScope : public QObject
{
    Q_OBJECT

public:
    static constexpr int blendMs = 600;

    explicit PaletteScope(ThemeController *controller, QObject *parent = nullptr);
    ~PaletteScope() override;

    // The palette on screen now (a blend while a switch runs).
    PalettePtr palette() const { return m_current; }
    ThemeController *controller() const { return m_controller; }

    // Publishes this scope to root and everything under it (overlays of the
    // window included) and keeps root's Qt palette in step.
    void attach(QWidget *root);

    // The palette of the nearest scope above w. Without one the dark palette
    // is answered and a warning is logged once.
    static PalettePtr of(const QWidget *w);
    static ThemeController *controllerOf(const QWidget *w);
    static PaletteScope *scopeOf(const QWidget *w);

    // The Qt palette made from a theme palette: texts, selection, tool tips.
    static QPalette qtPalette(const LauncherPalette &p);

    // The running blend, for tests that step it.
    QVariantAnimation *blendAnimation() { return &m_anim; }
    // The cover of the window while a blend runs, else null.
    WindowBlend *windowBlend() const;

signals:
    // A new palette object is on screen.
    void paletteChanged();

private:
    void onThemeChanged();
    void onTick(const QVariant &value);
    void onFinished();
    void publish();
    // Covers the window with the frame on screen and the window drawn in the
    // palette m_to; false when there is no shown window to cover.
    bool coverWindow();
    void dropCover();
    bool eventFilter(QObject *watched, QEvent *event) override;

    ThemeController *m_controller;
    QVariantAnimation m_anim;
    PalettePtr m_from;
    PalettePtr m_to;
    PalettePtr m_current;
    QPointer<QWidget> m_root;
    QPointer<WindowBlend> m_cover;
};
