#pragma once

#include <QList>
#include <QWidget>

// The table of a device's latest sessions: a header, a divider and one row
// per session with the customer, the start, the play time, the games (only
// for a console) and the amount at the end edge; relative column widths 3,
// 3, 2, 3 and 2. Names and games take two lines at most. Without rows it
// shows its empty text. Painted in one piece; texts are plain.
class RecentSessionsList : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString customer;
        QString start;
        QString duration;
        QString games;
        QString amount;

        bool operator==(const Row &) const = default;
    };

    explicit RecentSessionsList(QWidget *parent = nullptr);

    void setRows(const QList<Row> &rows, bool withGames);
    const QList<Row> &rows() const { return m_rows; }
    bool withGames() const { return m_withGames; }
    // The header's texts in column order.
    QStringList headers() const;
    // Where row i lies (the header not counted) at the present width.
    QRectF rowRect(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The columns' start offsets and widths from the start edge.
    QList<std::pair<qreal, qreal>> columns(qreal width) const;
    qreal rowHeight(const Row &row, qreal width) const;

    QList<Row> m_rows;
    bool m_withGames = false;
};
