#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FloorController;
class QWidget;
struct TvInfo;

// The arguments of the TV process: "--tv", "--gamenet=", "--name=" and,
// with a logo, "--logo=", each value percent-encoded as a URI component.
QStringList tvLaunchArguments(const TvInfo &info);

// Starts program (the running executable when empty) detached as the TV
// process of info's gamenet. Nothing on success, else the Persian text to
// show.
std::optional<QString> launchTvWindow(const TvInfo &info, const QString &program = QString());

// Shows the TV board over context's whole window, the window full screen,
// until the board is left with Escape; then the window goes back to how it
// was and done runs. Window-manager failures are ignored.
void showTvFullScreen(QWidget *context, FloorController &floor, const TvInfo &info, std::function<void()> done = {});
