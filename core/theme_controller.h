#pragma once

#include "core/launcher_palette.h"

#include <QObject>

class Preferences;

// Which built-in theme is chosen; kept in the preference "brax.theme".
class ThemeController : public QObject
{
    Q_OBJECT

public:
    static inline const QString preferenceKey = QStringLiteral("brax.theme");

    // Reads the stored choice at once; an absent or unknown value is braxDark.
    // prefs may be null (nothing is read or written then).
    explicit ThemeController(Preferences *prefs, QObject *parent = nullptr);

    ThemeId id() const { return m_id; }

    // Switches and stores the theme; the theme already in force changes nothing.
    void setTheme(ThemeId id);

signals:
    void changed();

private:
    Preferences *m_prefs;
    ThemeId m_id = ThemeId::braxDark;
};
