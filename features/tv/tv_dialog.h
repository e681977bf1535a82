#pragma once

#include "features/tv/tv_info.h"

class AppDialog;
class FloorController;
class QWidget;

// Opens the hall TV dialog over context's window; callers do not wait for it.
// It edits the board's message and switches, the guests and the notices, and
// opens the board full screen here or as a TV process. Answers the dialog
// (null when the settings could not be read: an error toast says why).
AppDialog *showTvDialog(QWidget *context, FloorController &floor, const TvInfo &tv);
