#pragma once

#include <functional>

class FloorController;
class QWidget;
struct TvInfo;

// The TV board shown inside the main window (TvWall over floor and info,
// turning every 28 s); onExit leaves it. Escape on the board calls onExit.
QWidget *makeTvBoard(FloorController &floor, const TvInfo &info, std::function<void()> onExit, QWidget *parent);
