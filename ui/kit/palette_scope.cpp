#include "ui/kit/palette_scope.h"

#include "core/theme_controller.h"
#include "ui/motion/curve.h"
#include "ui/motion/window_blend.h"

#include <QEvent>

#include <QWidget>
#include <QtDebug>

namespace {
// The attached scopes, newest last. Elements look their scope up on every
// paint: comparing pointers up the parent chain is quick.
QList<PaletteScope *> &attached()
{
    static QList<PaletteScope *> scopes;
    return scopes;
}
}

PaletteScope::PaletteScope(ThemeController *controller, QObject *parent) : QObject(parent), m_controller(controller)
{
    m_current = LauncherPalette::forTheme(m_controller->id());
    m_from = m_current;
    m_to = m_current;
    m_anim.setDuration(blendMs);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, &PaletteScope::onTick);
    connect(&m_anim, &QAbstractAnimation::finished, this, &PaletteScope::onFinished);
    connect(m_controller, &ThemeController::changed, this, &PaletteScope::onThemeChanged);
}

PaletteScope::~PaletteScope()
{
    m_anim.stop();
    delete m_cover.data();
    if (m_root)
        m_root->removeEventFilter(this);
    attached().removeAll(this);
}

void PaletteScope::attach(QWidget *root)
{
    attached().removeAll(this);
    dropCover();
    if (m_root)
        m_root->removeEventFilter(this);
    m_root = root;
    root->installEventFilter(this);
    attached().append(this);
    root->setPalette(qtPalette(*m_current));
    root->update();
}

void PaletteScope::onThemeChanged()
{
    // A second switch during a blend starts from the colours on screen.
    m_from = m_current;
    m_to = LauncherPalette::forTheme(m_controller->id());
    m_anim.stop();
    try {
        coverWindow();
    } catch (...) {
        // Without a cover every step repaints the window.
        dropCover();
    }
    m_anim.start();
}

bool PaletteScope::coverWindow()
{
    if (!m_root || !m_root->isVisible() || m_root->size().isEmpty())
        return false;
    // The frame on screen, a running cover's mix included, is the blend's start.
    QImage from = WindowBlend::frameOnScreen(m_root);
    dropCover();
    // The window drawn once in the new theme is its end.
    m_current = m_to;
    m_root->setPalette(qtPalette(*m_to));
    emit paletteChanged();
    QImage to = WindowBlend::render(m_root, from.format());
    if (to.size() != from.size())
        return false;
    m_cover = new WindowBlend(m_root, std::move(from), std::move(to));
    return true;
}

WindowBlend *PaletteScope::windowBlend() const
{
    return m_cover.data();
}

void PaletteScope::dropCover()
{
    if (WindowBlend *cover = m_cover.data()) {
        m_cover = nullptr;
        cover->hide();
        cover->deleteLater();
    }
}

void PaletteScope::onTick(const QVariant &value)
{
    const double t = Curve::easeInOutCubic().transform(value.toDouble());
    m_current = LauncherPalette::lerp(m_from, m_to, t);
    if (m_cover) {
        // Only the cover shows the step; what lies beneath waits for the end.
        m_cover->setProgress(t);
        emit paletteChanged();
        return;
    }
    publish();
}

void PaletteScope::onFinished()
{
    if (!m_cover)
        return;
    dropCover();
    publish();
}

bool PaletteScope::eventFilter(QObject *watched, QEvent *event)
{
    // A window that changes size or hides mid-blend no longer matches its
    // pictures: the cover goes and the rest of the blend repaints the window.
    if (m_cover && watched == m_root && (event->type() == QEvent::Resize || event->type() == QEvent::Hide)) {
        WindowBlend *cover = m_cover.data();
        m_cover = nullptr;
        cover->deleteLater();
        if (event->type() == QEvent::Resize)
            publish();
    }
    return QObject::eventFilter(watched, event);
}

void PaletteScope::publish()
{
    if (m_root) {
        m_root->setPalette(qtPalette(*m_current));
        // Colours that have no Qt role change too: repaint the whole tree.
        m_root->update();
    }
    emit paletteChanged();
}

PaletteScope *PaletteScope::scopeOf(const QWidget *w)
{
    const QList<PaletteScope *> &scopes = attached();
    for (const QWidget *at = w; at; at = at->parentWidget()) {
        // The scope attached last to a root wins.
        for (auto it = scopes.crbegin(); it != scopes.crend(); ++it) {
            if ((*it)->m_root == at)
                return *it;
        }
    }
    return nullptr;
}

PalettePtr PaletteScope::of(const QWidget *w)
{
    if (PaletteScope *scope = scopeOf(w))
        return scope->palette();
    // Elements not yet placed under a scope may ask while being built.
    static bool warned = false;
    if (!warned && w && w->isVisible()) {
        warned = true;
        qWarning("PaletteScope: no scope above %s; using the dark palette", w ? w->metaObject()->className() : "null");
    }
    return LauncherPalette::forTheme(ThemeId::braxDark);
}

ThemeController *PaletteScope::controllerOf(const QWidget *w)
{
    PaletteScope *scope = scopeOf(w);
    return scope ? scope->controller() : nullptr;
}

QPalette PaletteScope::qtPalette(const LauncherPalette &p)
{
    QPalette q;
    const QColor panel = p.opaquePanel();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        q.setColor(g, QPalette::Window, p.background);
        q.setColor(g, QPalette::WindowText, p.text);
        q.setColor(g, QPalette::Base, p.surface);
        q.setColor(g, QPalette::AlternateBase, panel);
        q.setColor(g, QPalette::Button, panel);
        q.setColor(g, QPalette::ButtonText, p.text);
        q.setColor(g, QPalette::Text, p.text);
        q.setColor(g, QPalette::BrightText, p.onAccent);
        q.setColor(g, QPalette::PlaceholderText, p.textMuted);
        q.setColor(g, QPalette::Highlight, PaletteColor::withOpacity(p.accent, 0.30));
        q.setColor(g, QPalette::HighlightedText, p.text);
        q.setColor(g, QPalette::Link, p.accent);
        q.setColor(g, QPalette::LinkVisited, p.accentDeep);
        q.setColor(g, QPalette::Light, p.panelStrong);
        q.setColor(g, QPalette::Mid, p.border);
        q.setColor(g, QPalette::Dark, p.border);
        q.setColor(g, QPalette::Shadow, QColor(0, 0, 0, 90));
        q.setColor(g, QPalette::ToolTipBase, p.isDark ? QColor(27, 36, 51) : p.text);
        q.setColor(g, QPalette::ToolTipText, p.isDark ? p.text : QColor(255, 255, 255));
    }
    q.setColor(QPalette::Disabled, QPalette::Text, p.textMuted);
    q.setColor(QPalette::Disabled, QPalette::WindowText, p.textMuted);
    q.setColor(QPalette::Disabled, QPalette::ButtonText, p.textMuted);
    return q;
}
