#pragma once

#include <QString>

// The folder of the program's per-user data (the gamenet databases, the art
// cache): "Tavrin Games/Tavrin Brax" under the folder named by the environment
// variable APPDATA when it is set, else under the user's application-data
// location, else under the temporary folder. Written with native separators;
// the folder is not created here.
QString appDataDirectory();
