#pragma once

// A hall for the session screens' shots: tariffs with and without controller
// rates, PCs and consoles in every state, customers, buffet products and a
// month of console plays, with the program's clock held at one instant.

#include <QtGlobal>

class FloorController;
class QWidget;

namespace gallery {

struct PanelHall
{
    FloorController *floor = nullptr;
    qint64 pcFree = 0;
    qint64 pcOpen = 0;
    qint64 pcOvertime = 0;
    qint64 pcPaused = 0;
    qint64 pcRepair = 0;
    qint64 consoleFree = 0;
    qint64 consoleWarning = 0;
    qint64 consoleBill = 0;
    qint64 padsTariff = 0;
};

// Made on first use and kept for the run.
PanelHall &panelHall();

// A page of the shell under the dashboard frame: the art backdrop.
void panelPage(QWidget *host);

} // namespace gallery
