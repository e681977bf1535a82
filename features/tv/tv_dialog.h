#pragma once

#include "features/tv/tv_info.h"

class FloorController;
class QWidget;

// Opens the hall TV dialog over context's window; callers do not wait for it.
void showTvDialog(QWidget *context, FloorController &floor, const TvInfo &tv);
