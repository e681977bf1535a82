/*
 * Builds the wall board with its default turning period and passes the exit callback on.
 */
#include "features/tv/tv_board_maker.h"

#include "features/tv/tv_info.h"
#include "features/tv/tv_wall.h"

QWidget *makeTvBoard(FloorController &floor, const TvInfo &info, std::function<void()> onExit, QWidget *parent)
{
    return new TvWall(floor, info, std::move(onExit), TvWall::defaultRotateEvery, parent);
}
