/*
 * Lays a drag area and four caption buttons in a row and ties them to actions on the window and
 * its theme. The actions look up window(), the palette and the theme controller when they run, so
 * the bar keeps no copy of the window's or theme's state.
 */
#include "ui/title_bar.h"

#include "core/theme_controller.h"
#include "ui/caption_button.h"
#include "ui/palette_scope.h"
#include "ui/title_bar_drag_area.h"

#include <QHBoxLayout>

AppTitleBar::AppTitleBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The drag area gets the same toggle as the maximize button, so both act alike.
    m_drag = new TitleBarDragArea(productName, [this] { toggleMaximized(); }, this);
    // A function rather than a stored flag, so each call reads the palette of that moment.
    const auto dark = [this] { return PaletteScope::of(this)->isDark; };
    // Icon and tooltip name the theme a click leads to, not the present one: a dark palette gives
    // light_mode.
    m_theme = new CaptionButton(
        [dark] { return dark() ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"); },
        [dark] { return dark() ? QStringLiteral("تم روشن") : QStringLiteral("تم تیره"); },
        [this] { toggleTheme(); }, false, 18, this);
    m_minimize = new CaptionButton([] { return QStringLiteral("remove"); }, [] { return QStringLiteral("کوچک کردن"); },
                                   [this] { minimizeWindow(); }, false, 19, this);
    m_maximize = new CaptionButton([] { return QStringLiteral("crop_square"); },
                                   [] { return QStringLiteral("بزرگ کردن"); }, [this] { toggleMaximized(); }, false,
                                   16, this);
    m_close = new CaptionButton([] { return QStringLiteral("close"); }, [] { return QStringLiteral("بستن"); },
                                [this] { requestClose(); }, true, 19, this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The one item with a stretch factor takes all spare width and pushes the buttons to the end
    // of the row.
    row->addWidget(m_drag, 1);
    row->addWidget(m_theme);
    row->addWidget(m_minimize);
    row->addWidget(m_maximize);
    row->addWidget(m_close);
}

void AppTitleBar::toggleTheme()
{
    ThemeController *controller = PaletteScope::controllerOf(this);
    // Without a controller in scope a click changes nothing.
    if (!controller)
        return;
    controller->setTheme(PaletteScope::of(this)->isDark ? ThemeId::braxLight : ThemeId::braxDark);
}

void AppTitleBar::minimizeWindow()
{
    window()->showMinimized();
}

void AppTitleBar::toggleMaximized()
{
    // The state is asked of the window each time, so a window maximized by other means is still
    // restored by the next call.
    QWidget *w = window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
}

void AppTitleBar::requestClose()
{
    // The main window decides what closing means (tray or quit).
    window()->close();
}
