#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Sketch;

// One picture of the model; drawn on a dark and on a light ground.
struct SketchSheet
{
    QString name;
    std::function<void(Sketch &)> draw;
};

std::vector<SketchSheet> allSheets();
// The pictures a test compares with kept copies, as file names.
QStringList keptPictures();
// "<name>_dark.png" or "<name>_light.png" of a sheet.
QString pictureName(const QString &sheet, bool dark);
QImage renderSheet(const SketchSheet &sheet, bool dark);
