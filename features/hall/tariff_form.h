#pragma once

#include "core/models.h"
#include "ui/fields/text_controller.h"

#include <QStringList>

#include <array>
#include <optional>

// What the tariff editor edits: the texts of its fields (ASCII digits), the
// mode and the round-up, and the preview tariff made from them.
class TariffForm
{
public:
    // The round-up choices of an hourly tariff, in minutes.
    static constexpr std::array<qint64, 6> roundChoices = {0, 5, 10, 15, 30, 60};
    // The controller counts the editor shows prices for.
    static constexpr std::array<int, 3> controllerCounts = {2, 3, 4};

    // Filled from a stored tariff, or empty for a new one (hourly, 15).
    explicit TariffForm(const std::optional<Tariff> &tariff = std::nullopt);

    std::optional<Tariff> tariff;
    TextController name;
    TextController rate;
    TextController packageMinutes;
    TextController packagePrice;
    TextController minimumMinutes;
    TariffMode mode = TariffMode::hourly;
    qint64 roundMinutes = 15;
    // Prices for 2, 3 and 4 controllers.
    std::array<TextController, 3> controllerPrices;

    // The controller prices typed (a count only with a price of 1 or more),
    // with the stored tariff's rates for counts the editor does not show.
    ControllerRates readCtrl() const;
    // The tariff the typed figures make, or none while they make none.
    std::optional<Tariff> previewTariff() const;

    // The preview's lines: the prices of 10, 30, 60, 90 and 180 minutes,
    // and one hour with 1 to the greatest controller count (empty without
    // controller rates).
    struct Preview
    {
        QStringList durations;
        QStringList controllers;
    };
    static Preview previewOf(const Tariff &tariff);
};
