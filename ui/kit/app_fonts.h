#pragma once

#include <QString>

// The fonts embedded in the application: Vazirmatn in its static weights and
// the rounded Material icon font.
class AppFonts
{
public:
    static inline const QString textFamily = QStringLiteral("Vazirmatn");
    static inline const QString iconFamily = QStringLiteral("Material Icons Round");

    // Registers the embedded fonts with the font database once per process.
    // Answers false when one of them could not be read.
    static bool ensureLoaded();
};
