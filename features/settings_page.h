#pragma once

#include <QWidget>

class BraxApp;

// The shell's last page: the program's own switches, the version with the
// update check, the data folder and the signed-in account.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(BraxApp &app, QWidget *parent = nullptr);

private:
    BraxApp &m_app;
};
