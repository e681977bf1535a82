#pragma once

#include "core/models.h"

#include <QWidget>

#include <functional>
#include <vector>

class FloorController;
class FlowLayout;
class QVBoxLayout;
class TextView;

// Sells buffet products onto a running session one unit at a time and takes
// single units back: a chip per product of the floor (disabled when a
// tracked product has no stock, outlined in warning when it is low) and a row
// per line of the session with a take-one-back button.
class BuffetBlock : public QWidget
{
    Q_OBJECT

public:
    BuffetBlock(FloorController &floor, const SessionRow &session, std::vector<LineItem> items,
                std::function<void(const QString &)> onError, QWidget *parent = nullptr);

    // The host's rebuild: the session and its lines as read again.
    void setSession(const SessionRow &session, std::vector<LineItem> items);

    // The label of a product's chip: name, bare price and the stock of a
    // tracked product, in Persian digits.
    static QString chipLabel(const Product &product);

    // One unit of a product onto the session; one unit of a line back.
    void add(qint64 productId);
    void takeBack(qint64 itemId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    FloorController &m_floor;
    SessionRow m_session;
    std::vector<LineItem> m_items;
    std::function<void(const QString &)> m_onError;
    TextView *m_total;
    QWidget *m_chipArea;
    FlowLayout *m_chips;
    TextView *m_noProducts;
    QWidget *m_lines;
    QVBoxLayout *m_lineColumn;
    // What the chips and lines were last built from.
    std::vector<Product> m_builtProducts;
    std::vector<LineItem> m_builtItems;
    bool m_built = false;
};
