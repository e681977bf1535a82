#pragma once

#include <QComboBox>

#include <functional>

// The kit's drop-down: a closed box like the plain form field (panel fill,
// border outline, accent while focused or open) showing the current entry
// and a down arrow; the list opens in the application style's menu look.
// Choosing an entry, also by keyboard, reports its index.
class DropDown : public QComboBox
{
    Q_OBJECT

public:
    explicit DropDown(std::function<void(int index)> onChosen = {}, QWidget *parent = nullptr);

    void setOnChosen(std::function<void(int index)> onChosen) { m_onChosen = std::move(onChosen); }

    void showPopup() override;
    void hidePopup() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(int index)> m_onChosen;
    bool m_open = false;
};
