#pragma once

#include "ui/kit/row_list_view.h"

#include <QList>
#include <QString>

#include <functional>

class CapsuleLoader;

// The games of the Steam card or the entries of the local card, one painted
// row each (a library of thousands costs one widget, and a capsule is asked
// for only when its row is first painted): the capsule or the kind's badge,
// the name cut with an ellipsis, «دیده میشود» or «مخفی», and a switch. A
// tap on a row asks for the other visibility unless its switch is disabled.
// At most 360 px high; it scrolls.
class GameListView : public RowListView
{
    Q_OBJECT

public:
    static constexpr int maxHeight = 360;
    static constexpr int capsuleWidth = 92;
    static constexpr int capsuleHeight = 35;
    static constexpr int badgeWidth = 62;

    enum class Kind { steam, local };

    struct Entry
    {
        QString id;         // the local entry's id
        qint64 appId = 0;   // the Steam app id
        QString name;
        bool visible = false;
        bool enabled = true; // the switch can be used
        bool isGame = true;
        QString badge;      // local entries: the kind's badge
        bool operator==(const Entry &) const = default;
    };

    GameListView(Kind kind, CapsuleLoader *capsules, std::function<void(const Entry &, bool visible)> onToggle,
                 QWidget *parent = nullptr);

    void setEntries(const QList<Entry> &entries);
    const QList<Entry> &entries() const { return m_entries; }
    // Where the switch of a row is, in viewport coordinates.
    QRect switchRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int rowCount() const override { return int(m_entries.size()); }
    void paintRow(QPainter &p, int index, const QRectF &row) override;
    void tapRow(int index, const QPoint &at) override;

private:
    Kind m_kind;
    CapsuleLoader *m_capsules;
    std::function<void(const Entry &, bool)> m_onToggle;
    QList<Entry> m_entries;
};
