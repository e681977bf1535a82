#pragma once

// The gallery's registry. A file shots_NAME.cpp registers its shots with a
// static gallery::Register object; the program renders each shot in both
// themes (unless told otherwise) into NAME-dark.png and NAME-light.png.

#include "core/launcher_palette.h"

#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QWidget;

namespace gallery {

struct Shot
{
    // File name without theme suffix and extension, e.g. "buttons-primary".
    QString name;
    // Size of the host window.
    QSize size{480, 240};
    // Builds the content into host. The host already carries a palette scope
    // and paints the palette's background; give it a layout or place children.
    std::function<void(QWidget *host)> build;
    // Runs after the host is shown: hover, press, focus, type, open overlays.
    std::function<void(QWidget *host)> act = {};
    // Time the shown state needs to settle (animations), in milliseconds.
    int settleMs = 0;
    // The shot gives keyboard focus: it gets a window of its own turn.
    bool needsFocus = false;
    // Render only in this theme; both when empty.
    std::optional<ThemeId> onlyTheme = std::nullopt;
};

std::vector<Shot> &registry();

struct Register
{
    Register(std::initializer_list<Shot> shots);
};

// Input helpers for act.
void hover(QWidget *w);
void unhover(QWidget *w);
void press(QWidget *w);
void release(QWidget *w);
void click(QWidget *w);
void focus(QWidget *w);

} // namespace gallery
