#pragma once

#include <QWidget>

#include <functional>

class IconButton;

// A catalogue game on the games tab: its name on a chip with a delete button.
class GameChip : public QWidget
{
    Q_OBJECT

public:
    GameChip(const QString &name, std::function<void()> onDelete, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    IconButton *deleteButton() const { return m_delete; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    IconButton *m_delete;
};
