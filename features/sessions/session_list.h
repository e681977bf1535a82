#pragma once

#include <QString>
#include <QWidget>

#include <vector>

// The closed sessions of the sessions page, one painted row each: device,
// start, played time, details, buffet and discount pills and the amount.
// Only the rows on screen are painted.
class SessionList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 54;

    // What a row shows, ready to paint (Persian digits).
    struct Row
    {
        QString device;
        QString start;
        QString played;
        QString details;
        QString buffet;   // empty for none
        QString discount; // empty for none
        QString amount;
    };

    explicit SessionList(QWidget *parent = nullptr);

    void setRows(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return m_rows; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Row> m_rows;
};
