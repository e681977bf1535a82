#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class EditorField;
class FloorController;
class FlowLayout;
class TextController;

// Chooses the game a console session plays: chips of the games played most
// in the last 30 days and the other catalogue games, a no-game chip, and a
// field for a new name. It only reports the choice through onPick; what is
// selected follows `current` as the owner passes it.
class GamePicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxNameLength = 60;

    using OnPick = std::function<void(const std::optional<QString> &name)>;

    GamePicker(FloorController &floor, std::optional<QString> current, OnPick onPick, bool showNone = true,
               int maxSuggestions = 14, QWidget *parent = nullptr);

    // The owner's build: the current choice, and the suggestions read again.
    void setCurrent(const std::optional<QString> &current);
    void refresh();
    // Both at once.
    void follow(const std::optional<QString> &current);

    // The ordered, de-duplicated suggested names read at the last refresh.
    const QStringList &suggestions() const { return m_suggestions; }
    // The names of the game chips as shown, in order.
    QStringList shown() const;
    const std::optional<QString> &current() const { return m_current; }
    TextController *typed() const { return m_typed; }

    // Hands the typed name (trimmed) to onPick and empties the field; does
    // nothing for a name of blanks.
    void add();

    // The suggestions from the store at now: game statistics of the last 30
    // days, then the catalogue, first written form of each name.
    static QStringList readSuggestions(FloorController &floor);

private:
    void rebuildChips();

    FloorController &m_floor;
    std::optional<QString> m_current;
    OnPick m_onPick;
    bool m_showNone;
    int m_maxSuggestions;
    QStringList m_suggestions;
    QStringList m_shown;
    TextController *m_typed;
    QWidget *m_chipArea;
    FlowLayout *m_chips;
    EditorField *m_field;
    // What the chips were last built from.
    QStringList m_builtShown;
    std::optional<QString> m_builtCurrent;
    bool m_built = false;
};
