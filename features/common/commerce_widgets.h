#pragma once

#include "core/models.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class EditorField;
class OptionChip;
class QWidget;
class TextController;

// A typed whole number: trimmed, Persian and Arabic-Indic digits read as ASCII,
// an optional leading sign; none when empty, not a whole number or beyond 64 bits.
std::optional<qint64> parseIntText(const QString &text);

// The whole number typed in a field; 0 when empty or unreadable. Never fails.
qint64 readIntField(const TextController &controller);
// The same, but a whole number beyond 64 bits is held at the nearest bound
// instead of reading 0 (an amount too large counts as too large).
qint64 readHeldIntField(const TextController &controller);

// The caption above a form field: 12.5, bold, muted, 2 px above and 6 below.
QWidget *fieldLabel(const QString &text, QWidget *parent = nullptr);

// The commerce forms' selectable chip (the management pages' option chip):
// filled in accent when selected; every tap runs the action.
OptionChip *choiceChip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);

// The commerce forms' plain text field, with an optional hint, text direction,
// keyboard and change callback.
EditorField *plainField(TextController *controller, const QString &hint = QString(),
                        Qt::LayoutDirection direction = Qt::RightToLeft, Qt::InputMethodHints keyboard = Qt::ImhNone,
                        std::function<void(const QString &)> onChanged = {}, QWidget *parent = nullptr);

// A product on the buffet menu: low on stock while it tracks stock and its
// stock is not above its minimum; sold out below one. Untracked products are
// neither.
bool isLowOnStock(const Product &product);
bool isSoldOut(const Product &product);
// Its category, or "سایر".
QString shownCategory(const Product &product);
