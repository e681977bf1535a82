#pragma once

#include "core/models.h"

#include <QWidget>

#include <optional>

class FloorController;
class QScrollArea;

// The price plans of play time: a card per tariff with its figures and the
// groups that use it, each opening the tariff editor, and the new tariff
// action. It redraws on every change of the controller.
class TariffsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TariffsPage(FloorController &floor, QWidget *parent = nullptr);

    void edit(const std::optional<Tariff> &tariff);
    void rebuild();
    // The one-line summary of a card.
    static QString priceSummary(const Tariff &tariff);

    QWidget *content() const { return m_content; }

private:
    FloorController &m_floor;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
};
