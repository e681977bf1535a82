#pragma once

#include <QVariantAnimation>
#include <QWidget>

// A spinning progress ring in the accent colour, for work of unknown length.
class ProgressRing : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressRing(int size = 22, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation m_spin;
};
