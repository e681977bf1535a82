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
    // The shot needs the app to itself (keyboard focus, a toast): it renders
    // alone, after the batch of the others.
    bool alone = false;
    // Render only in this theme; both when empty.
    std::optional<ThemeId> onlyTheme = std::nullopt;
};

std::vector<Shot> &registry();

// What shots keep for the whole run (servers, signed-in runs) is ended by
// these, last added first, once every picture is written and before the
// application object goes.
void atEnd(std::function<void()> end);
void runAtEnd();

struct Register
{
    Register(std::initializer_list<Shot> shots);
};

// A busy, colourful stand-in backdrop filling host (stacked below what is
// added later) that glass panels blur: orbs, stripes and a word.
QWidget *testBackdrop(QWidget *host);

// A small muted caption under a sample, at the given rectangle of host.
QWidget *caption(QWidget *host, const QRect &at, const QString &text);
// The child of host with this object name (set by build), for act.
QWidget *child(QWidget *host, const char *name);

// Input helpers for act.
void hover(QWidget *w);
void unhover(QWidget *w);
void press(QWidget *w);
void release(QWidget *w);
void click(QWidget *w);
void focus(QWidget *w);
// Types text into w key by key (any script).
void type(QWidget *w, const QString &text);

} // namespace gallery
