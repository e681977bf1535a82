/*
 * Offers game names as chips and takes new ones from a text field. Names are read from the store
 * into m_suggestions, cut to the allowed number and joined by the current game, and then turned
 * into chips. A tap or a typed name goes only to the owner's callback; the mark moves when the
 * owner hands the choice back through setCurrent() or follow(). The chips are kept as long as
 * neither the names nor the current game change.
 */
#include "features/sessions/game_picker.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/editor_field.h"
#include "features/common/filled_button.h"
#include "features/common/option_chip.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

namespace {

// 30 times 86400 seconds, so the window rolls with the clock and does not follow calendar months.
constexpr qint64 kMonthSec = 2592000;
constexpr qint64 kDaySec = 86400;
constexpr int kRowHeight = 42;

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The floor is held by reference and must outlive the picker. refresh() comes last because it uses
// both the chip layout and the input field.
GamePicker::GamePicker(FloorController &floor, std::optional<QString> current, OnPick onPick, bool showNone,
                       int maxSuggestions, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_current(std::move(current)), m_onPick(std::move(onPick)),
      m_showNone(showNone), m_maxSuggestions(maxSuggestions)
{
    m_typed = new TextController(QString(), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_chipArea = new QWidget(this);
    m_chips = new FlowLayout(m_chipArea, 8, 8);
    column->addWidget(m_chipArea);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_field = editorField(m_typed, QString(), this);
    m_field->setObjectName(QStringLiteral("game-new"));
    m_field->setIcon(QStringLiteral("add"));
    m_field->setFieldHeight(kRowHeight);
    m_field->setMaxLength(maxNameLength);
    m_field->setOnSubmit([this] { add(); });
    auto *button = new FilledButton(QStringLiteral("ثبت"), TextRole::buttonLabel(), [this] {
        const PalettePtr pal = PaletteScope::of(this);
        return dialogButtonStyle(pal->accent, pal->onAccent, 14, QSizeF(72, kRowHeight));
    }, this);
    button->setObjectName(QStringLiteral("game-add"));
    button->setOnTap([this] { add(); });
    row->addWidget(m_field, 1);
    row->addWidget(button);
    column->addLayout(row);
    refresh();
}

QStringList GamePicker::readSuggestions(FloorController &floor)
{
    const QDateTime now = floor.now();
    BraxStore &store = floor.store();
    QStringList out;
    QSet<QString> seen;
    // Names are compared in lower case but kept as first written: FIFA 24 from the statistics
    // followed by fifa 24 from the catalogue gives the one entry FIFA 24. Reading the statistics
    // first therefore decides both the order and the spelling.
    const auto keep = [&](const QString &name) {
        const QString key = name.toLower();
        if (seen.contains(key))
            return;
        seen.insert(key);
        out.append(name);
    };
    for (const GameStat &stat : store.gameStats(now.addSecs(-kMonthSec), now.addSecs(kDaySec), now))
        keep(stat.game);
    for (const ConsoleGame &game : store.consoleGames())
        keep(game.name);
    return out;
}

void GamePicker::setCurrent(const std::optional<QString> &current)
{
    m_current = current;
    rebuildChips();
}

void GamePicker::follow(const std::optional<QString> &current)
{
    m_current = current;
    refresh();
}

void GamePicker::refresh()
{
    try {
        // The member is assigned only once the read has succeeded, so after an exception the
        // earlier suggestions stay and the chips are still brought up to date.
        m_suggestions = readSuggestions(m_floor);
    } catch (const std::exception &e) {
        qWarning("game suggestions failed: %s", e.what());
    }
    rebuildChips();
}

QStringList GamePicker::shown() const
{
    return m_shown;
}

void GamePicker::rebuildChips()
{
    // A negative maximum counts as 0, because mid() would take a negative length as the whole rest
    // of the list.
    QStringList shown = m_suggestions.mid(0, std::max(0, m_maxSuggestions));
    // The current game is shown even if it is new or falls past the cut, so there is always a chip
    // to mark. It comes on top of the maximum: 14 suggestions can give 15 game chips.
    if (m_current && std::none_of(shown.begin(), shown.end(), [&](const QString &n) { return sameName(n, *m_current); }))
        shown.prepend(*m_current);
    m_shown = shown;
    const QString hint = m_suggestions.isEmpty() ? QStringLiteral("نام بازی را بنویس (مثلاً FIFA 24)")
                                                 : QStringLiteral("بازی دیگر…");
    if (m_field->input()->hint() != hint)
        m_field->input()->setHint(hint, TextRole::bodyLarge());
    // The chips change only when what they show changes.
    if (m_built && shown == m_builtShown && m_current == m_builtCurrent)
        return;
    m_built = true;
    m_builtShown = shown;
    m_builtCurrent = m_current;
    m_chips->clear();
    if (m_showNone) {
        auto *none = optionChip(QStringLiteral("بدون بازی"), !m_current, [this] {
            if (m_onPick)
                m_onPick(std::nullopt);
        }, std::nullopt, m_chipArea);
        none->setIcon(QStringLiteral("block"), &LauncherPalette::textMuted);
        none->setObjectName(QStringLiteral("game-none"));
        m_chips->addWidget(none);
    }
    for (const QString &name : shown) {
        // Uses the same comparison as the test above, so a current game that differs from a
        // suggestion only in case marks that chip and adds no second one.
        const bool selected = m_current && sameName(name, *m_current);
        auto *chip = optionChip(name, selected, [this, name] {
            if (m_onPick)
                m_onPick(name);
        }, std::nullopt, m_chipArea);
        chip->setIcon(QStringLiteral("sports_esports"), &LauncherPalette::accent);
        chip->setObjectName(QStringLiteral("game-chip"));
        m_chips->addWidget(chip);
    }
    m_chipArea->updateGeometry();
}

void GamePicker::add()
{
    const QString name = m_typed->text().trimmed();
    if (name.isEmpty())
        return;
    // The name is already copied, so the field is emptied before the callback, which may refresh
    // this picker while it runs.
    m_typed->clear();
    if (m_onPick)
        m_onPick(name);
}
