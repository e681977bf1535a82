/*
 * Names the settings widget and keeps the app by reference.
 */
#include "features/settings_page.h"

SettingsPage::SettingsPage(BraxApp &app, QWidget *parent) : QWidget(parent), m_app(app)
{
    setObjectName(QStringLiteral("settings-page"));
}
