#pragma once

#include <QWidget>

// What a list shows when it has nothing: an icon in an accent circle, a
// title, an optional subtitle and an optional action, centred.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    EmptyState(const QString &icon, const QString &title, const QString &subtitle = QString(), QWidget *action = nullptr,
               QWidget *parent = nullptr);
};
