#pragma once

// The Persian texts of Qt's own elements (the context menu of text inputs,
// standard buttons and dialogs), embedded from Debian's qt6-translations-l10n
// and installed once per process.
namespace ToolkitTranslations {

inline constexpr const char *resourcePath = ":/translations/qtbase_fa.qm";

// Answers whether the translations are installed.
bool install();

} // namespace ToolkitTranslations
