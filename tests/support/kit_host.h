#pragma once

// A shown window under a palette scope, for tests that drive kit elements.

#include "core/theme_controller.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QWidget>

#include <memory>

class KitHost
{
public:
    explicit KitHost(ThemeId theme = ThemeId::braxDark, QSize size = QSize(800, 600))
    {
        controller.setTheme(theme);
        scope = std::make_unique<PaletteScope>(&controller);
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(size);
        scope->attach(&window);
    }

    // Shows the window and makes it the active one (for keyboard focus).
    void show()
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }

    ThemeController controller{nullptr};
    std::unique_ptr<PaletteScope> scope;
    QWidget window;
};
