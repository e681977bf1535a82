#pragma once

#include "core/models.h"
#include "ui/kit/color_ref.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class FlowLayout;
class OptionChip;

// A wrapping row of option chips of which one is chosen: each chip stands
// for a key (none for a "no choice" chip). A tap chooses its key, also the
// chosen one again, and reports it; the owner may also set the choice.
class ChipChoice : public QWidget
{
    Q_OBJECT

public:
    using Key = std::optional<qint64>;

    explicit ChipChoice(std::function<void(Key)> onChosen = {}, QWidget *parent = nullptr);

    OptionChip *addChoice(const QString &label, Key key, std::optional<ColorRef> color = std::nullopt);
    void setChosen(Key key);
    Key chosen() const { return m_chosen; }
    // The chip of a key, or null.
    OptionChip *chipOf(Key key) const;

    // The three device kinds, pc, console and other, by their labels.
    static ChipChoice *ofKinds(DeviceKind chosen, std::function<void(DeviceKind)> onChosen);

private:
    FlowLayout *m_flow;
    std::function<void(Key)> m_onChosen;
    std::vector<std::pair<OptionChip *, Key>> m_chips;
    Key m_chosen;
};
