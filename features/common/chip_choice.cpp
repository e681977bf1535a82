/*
 * Keeps a row of chips in step with one chosen key. A tap runs setChosen first and the owner's
 * callback second, so the callback already finds the new choice in place. A setChosen call from
 * the owner updates the chips without reporting.
 */
#include "features/common/chip_choice.h"

#include "core/safe_call.h"
#include "features/common/option_chip.h"
#include "ui/kit/flow_layout.h"

ChipChoice::ChipChoice(std::function<void(Key)> onChosen, QWidget *parent)
    : QWidget(parent), m_flow(new FlowLayout(this, 8, 8)), m_onChosen(std::move(onChosen))
{
}

OptionChip *ChipChoice::addChoice(const QString &label, Key key, std::optional<ColorRef> color)
{
    // The choice starts as none, so a chip keyed none is selected at once.
    auto *chip = optionChip(label, key == m_chosen, [this, key] {
        setChosen(key);
        if (m_onChosen) {
            // The local copy keeps the callable alive even if the report destroys this widget.
            const std::function<void(Key)> report = m_onChosen;
            callSafely("ChipChoice", report, key);
        }
    }, color, this);
    m_flow->addWidget(chip);
    m_chips.emplace_back(chip, key);
    return chip;
}

void ChipChoice::setChosen(Key key)
{
    m_chosen = key;
    for (auto &[chip, k] : m_chips)
        chip->setSelected(k == key);
}

OptionChip *ChipChoice::chipOf(Key key) const
{
    for (const auto &[chip, k] : m_chips) {
        if (k == key)
            return chip;
    }
    return nullptr;
}

ChipChoice *ChipChoice::ofKinds(DeviceKind chosen, std::function<void(DeviceKind)> onChosen)
{
    auto *kinds = new ChipChoice([onChosen = std::move(onChosen)](Key key) { onChosen(DeviceKind(*key)); });
    for (const DeviceKind kind : {DeviceKind::pc, DeviceKind::console, DeviceKind::other})
        kinds->addChoice(label(kind), qint64(kind));
    kinds->setChosen(qint64(chosen));
    return kinds;
}
