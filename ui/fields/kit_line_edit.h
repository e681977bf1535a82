#pragma once

#include "ui/fields/text_controller.h"
#include "ui/kit/app_text_style.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

// The kit's one-line input: no frame or fill of its own (its field paints the
// box), the kit's text style, a caret in the palette's accent colour at its
// own width, "•" for hidden passwords, and an optional TextController kept in
// step both ways.
class KitLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit KitLineEdit(QWidget *parent = nullptr);

    void setTextStyle(const AppTextStyle &style);
    void setCaretWidth(qreal width);
    // A hint shown in its own style (muted) while the text is empty.
    void setHint(const QString &hint, const AppTextStyle &style);
    QString hint() const { return m_hint; }
    // Binds the text to a controller owned elsewhere (null to unbind).
    void bind(TextController *controller);
    TextController *controller() const { return m_controller; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void restartBlink();

    QPointer<TextController> m_controller;
    qreal m_caretWidth = 1.8;
    QString m_hint;
    AppTextStyle m_hintStyle;
    QTimer m_blink;
    bool m_caretOn = true;
    bool m_syncing = false;
};
