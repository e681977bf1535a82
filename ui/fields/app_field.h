#pragma once

#include "ui/glass/box_shadow.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AnimatedValue;
class KitLineEdit;
class OuterShadow;
class TextController;

// A labelled one-line input with a leading icon (account id, password, mobile
// number): the label above, then a 52 px box whose fill, border and glow
// follow focus and hover. The text is laid out left to right in every case;
// a password field has a reveal button.
class AppField : public QWidget
{
    Q_OBJECT

public:
    // What Enter does besides the submit action.
    enum class InputAction { none, next, done };

    AppField(const QString &label, TextController *controller, const QString &icon, QWidget *parent = nullptr);
    ~AppField() override;

    void setObscure(bool obscure);
    void setInputHints(Qt::InputMethodHints hints);
    void setOnSubmit(std::function<void(const QString &)> submit);
    void setAutofocus(bool autofocus);
    void setInputAction(InputAction action);

    KitLineEdit *input() const { return m_input; }
    bool isObscure() const { return m_obscure; }
    bool isRevealed() const { return m_revealed; }
    bool isHovered() const { return m_hovered; }
    bool hasInputFocus() const;
    // The reveal button (null without the obscure flag).
    QWidget *revealButton() const { return m_reveal; }
    // Flips revealed, as the reveal button does.
    void toggleReveal();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class AppFieldBox;
    void layoutBox();
    void updateLook();
    void applyEcho();
    void refreshGlow();

    QString m_label;
    QString m_icon;
    bool m_obscure = false;
    bool m_revealed = false;
    bool m_hovered = false;
    bool m_autofocus = false;
    bool m_autofocusDone = false;
    InputAction m_action = InputAction::none;
    std::function<void(const QString &)> m_submit;
    QWidget *m_box;
    KitLineEdit *m_input;
    QWidget *m_reveal = nullptr;
    // The box's focus glow, beneath the field.
    QPointer<OuterShadow> m_glow;
    BoxShadows m_glowShadows;
    AnimatedValue *m_focus;      // 0..1 focused look
    AnimatedValue *m_hover;      // 0..1 hovered look
    AnimatedValue *m_labelFocus; // 0..1 label colour
};
