/*
 * Carries a tariff between its stored figures and the editor's text fields. The constructor fills
 * the texts, previewTariff parses them back into a Tariff, and previewOf turns such a tariff into
 * display lines. Nothing is cached, so a preview follows whatever the texts, the mode and the
 * round-up hold at the moment of the call.
 */
#include "features/hall/tariff_form.h"

#include "core/digits.h"
#include "features/common/commerce_widgets.h"
#include "features/common/text_format.h"

#include <algorithm>

namespace {

// Zero becomes an empty text, so an unset figure shows as a blank field rather than 0.
QString figure(qint64 value)
{
    return value != 0 ? QString::number(value) : QString();
}

} // namespace

TariffForm::TariffForm(const std::optional<Tariff> &stored) : tariff(stored)
{
    if (!stored)
        return;
    name.setText(stored->name);
    rate.setText(figure(stored->ratePerHour));
    packageMinutes.setText(figure(stored->packageMinutes));
    packagePrice.setText(figure(stored->packagePrice));
    minimumMinutes.setText(figure(stored->minimumMinutes));
    mode = stored->mode;
    roundMinutes = stored->roundMinutes;
    for (std::size_t i = 0; i < controllerCounts.size(); ++i) {
        // Position i ties a price field to controllerCounts[i]: a stored rate for 3 controllers
        // lands in field 1, and one for 5 matches no field.
        for (const auto &[count, price] : stored->controllerRates) {
            if (count == controllerCounts[i])
                controllerPrices[i].setText(QString::number(price));
        }
    }
}

ControllerRates TariffForm::readCtrl() const
{
    ControllerRates rates;
    for (std::size_t i = 0; i < controllerCounts.size(); ++i) {
        const std::optional<qint64> price = parseIntText(controllerPrices[i].text());
        if (price && *price >= 1)
            rates.emplace_back(controllerCounts[i], *price);
    }
    // Counts the editor does not show keep what is stored.
    if (tariff) {
        // With 2 and 5 stored, clearing the field of 2 drops that rate, while 5 is carried over.
        for (const auto &entry : tariff->controllerRates) {
            if (std::find(controllerCounts.begin(), controllerCounts.end(), entry.first) == controllerCounts.end())
                rates.push_back(entry);
        }
    }
    std::sort(rates.begin(), rates.end());
    return rates;
}

std::optional<Tariff> TariffForm::previewTariff() const
{
    const qint64 r = readIntField(rate);
    const qint64 minutes = readIntField(packageMinutes);
    const qint64 price = readIntField(packagePrice);
    // A package needs both a length and a price; the other modes need an hourly rate above zero.
    const bool exists = mode == TariffMode::package ? minutes > 0 && price > 0 : r > 0;
    if (!exists)
        return std::nullopt;
    Tariff t;
    t.mode = mode;
    t.ratePerHour = r;
    t.packageMinutes = minutes;
    t.packagePrice = price;
    t.roundMinutes = roundMinutes;
    t.minimumMinutes = readIntField(minimumMinutes);
    if (mode != TariffMode::package)
        t.controllerRates = readCtrl();
    return t;
}

TariffForm::Preview TariffForm::previewOf(const Tariff &tariff)
{
    Preview preview;
    // Prices are asked in seconds, so 90 minutes goes in as 5400.
    for (const qint64 minutes : {10, 30, 60, 90, 180})
        preview.durations << formatDuration(minutes * 60) + QStringLiteral(": ") + formatToman(tariff.price(minutes * 60));
    if (tariff.hasControllerRates()) {
        for (int n = 1; n <= tariff.maxControllers(); ++n)
            preview.controllers << faDigits(n) + QStringLiteral(" دسته: ") + formatToman(tariff.price(3600, n));
    }
    return preview;
}
