/*
 * Gives the commerce forms their number parsing, small widget builders and stock rules. Both field
 * readers go through parseIntText and differ only in what they make of a failure: readIntField
 * gives 0 for all of them, while readHeldIntField looks at the text again to tell an overflow from
 * malformed input. The product functions are plain tests on the product passed in and keep no
 * state.
 */
#include "features/common/commerce_widgets.h"

#include "core/digits.h"
#include "features/common/editor_field.h"
#include "features/common/option_chip.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QVBoxLayout>

#include <algorithm>
#include <limits>

std::optional<qint64> parseIntText(const QString &text)
{
    const QString latin = toLatinDigits(text.trimmed());
    if (latin.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (latin.at(0) == u'+' || latin.at(0) == u'-')
        i = 1;
    if (i == latin.size())
        return std::nullopt;
    for (qsizetype k = i; k < latin.size(); ++k) {
        if (latin.at(k) < u'0' || latin.at(k) > u'9')
            return std::nullopt;
    }
    // The text is now an optional sign and ASCII digits, so only a value out of range can still
    // fail: 9223372036854775808 is one too many.
    bool ok = false;
    const qint64 value = latin.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

qint64 readIntField(const TextController &controller)
{
    return parseIntText(controller.text()).value_or(0);
}

qint64 readHeldIntField(const TextController &controller)
{
    const QString text = controller.text();
    if (const std::optional<qint64> value = parseIntText(text))
        return *value;
    // Only a well-formed whole number that did not fit is held.
    const QString latin = toLatinDigits(text.trimmed());
    const bool negative = latin.startsWith(u'-');
    const QString digits = latin.startsWith(u'-') || latin.startsWith(u'+') ? latin.mid(1) : latin;
    // Empty text, a lone sign or a stray character ends here as 0, so what remains below failed by
    // size alone.
    if (digits.isEmpty() || std::any_of(digits.begin(), digits.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return 0;
    // The sign picks the bound: 9223372036854775808 is held at 9223372036854775807, and a negative
    // overflow at the minimum.
    return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

QWidget *fieldLabel(const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    // 2 px at the sides keep the ink of a first or last letter unclipped.
    column->setContentsMargins(2, 2, 2, 6);
    column->setSpacing(0);
    auto *caption = new TextView(text, TextRole::fieldLabel().withHeight(1.4), &LauncherPalette::textMuted);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    column->addWidget(caption);
    // The fixed vertical policy keeps the caption at its hinted height when the form has room to
    // spare.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return box;
}

OptionChip *choiceChip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent)
{
    return optionChip(label, selected, std::move(onTap), std::nullopt, parent);
}

EditorField *plainField(TextController *controller, const QString &hint, Qt::LayoutDirection direction,
                        Qt::InputMethodHints keyboard, std::function<void(const QString &)> onChanged, QWidget *parent)
{
    EditorField *field = editorField(controller, hint, parent);
    field->setTextDirection(direction);
    if (keyboard != Qt::ImhNone)
        field->setInputHints(keyboard);
    if (onChanged)
        field->setOnChanged(std::move(onChanged));
    return field;
}

bool isLowOnStock(const Product &product)
{
    // The minimum itself counts as low: with a minimum of 5, a stock of 5 is low and 6 is not.
    return product.trackStock && product.stock <= product.minStock;
}

bool isSoldOut(const Product &product)
{
    return product.trackStock && product.stock < 1;
}

QString shownCategory(const Product &product)
{
    // A category that is set but empty counts as missing.
    return product.category && !product.category->isEmpty() ? *product.category : QStringLiteral("سایر");
}
