#include "core/theme_controller.h"

#include "core/preferences.h"

ThemeController::ThemeController(Preferences *prefs, QObject *parent) : QObject(parent), m_prefs(prefs)
{
    if (m_prefs) {
        if (const std::optional<QString> stored = m_prefs->getString(preferenceKey))
            m_id = themeIdFromName(*stored).value_or(ThemeId::braxDark);
    }
}

void ThemeController::setTheme(ThemeId id)
{
    if (id == m_id)
        return;
    m_id = id;
    // QSettings writes lazily; a failed write leaves the choice in force for the run.
    if (m_prefs)
        m_prefs->setString(preferenceKey, themeIdName(id));
    emit changed();
}
