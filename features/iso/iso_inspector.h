#pragma once

#include "features/iso/iso_panel.h"

#include <QPointer>

class IsoFloorView;
class LabelField;
class QScrollArea;
class QVBoxLayout;

// The floor view's inspector in edit mode, 236 wide: one card for what the
// operator does. The place tool explains placing, a drawing tool its tool; a
// selected device or item shows its properties and the buttons that change
// it; nothing selected shows the hall's size. Every change runs through the
// view's runOp. The card is made again only when what it shows changed; a
// room's label field lives on while that room stays selected.
class IsoInspector : public IsoPanel
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 236;

    enum class Card { placing, drawing, device, item, hall };

    IsoInspector(IsoFloorView &view, QWidget *parent = nullptr);

    void refresh();
    Card card() const { return m_card; }
    QWidget *body() const { return m_body; }
    // Scrolls the card when the view is too short for it.
    QScrollArea *scrollArea() const { return m_scroll; }
    LabelField *labelField() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    Card cardNow() const;
    // Everything the card shows; the card is made again when it changes.
    QString keyNow() const;
    void build();
    void buildPlacing(QVBoxLayout *column);
    void buildDrawing(QVBoxLayout *column);
    void buildDevice(QVBoxLayout *column);
    void buildItem(QVBoxLayout *column);
    void buildHall(QVBoxLayout *column);

    IsoFloorView &m_view;
    QVBoxLayout *m_outer;
    QScrollArea *m_scroll;
    QWidget *m_body = nullptr;
    Card m_card = Card::hall;
    QString m_key;
    QPointer<LabelField> m_label;
    QString m_labelKey;
};
