#include "features/tv/tv_dialog.h"

// The TV wall's dialog comes with the TV wall; nothing opens yet.
void showTvDialog(QWidget *, FloorController &, const TvInfo &)
{
}
