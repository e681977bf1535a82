#pragma once

#include <QWidget>

#include <functional>

class KitLineEdit;
class TextController;

// The plain text field of the management and commerce forms: a filled box
// with the hint in muted text, outlined in border and, while it has the
// focus, in accent 1.6 px wide. It sets no length limit and no input filter
// unless told; an optional icon stands at its start.
class EditorField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int defaultHeight = 48;

    EditorField(TextController *controller, const QString &hint = QString(), QWidget *parent = nullptr);

    // A leading icon (muted, accent while focused); empty for none.
    void setIcon(const QString &icon);
    // The text's direction: right to left unless told (phones, ids).
    void setTextDirection(Qt::LayoutDirection direction);
    void setInputHints(Qt::InputMethodHints hints);
    // At most this many characters (0: no limit).
    void setMaxLength(int length);
    void setFieldHeight(int height);
    // Called with the text after every change.
    void setOnChanged(std::function<void(const QString &)> onChanged);
    // Called when Enter is pressed in the field.
    void setOnSubmit(std::function<void()> onSubmit);

    KitLineEdit *input() const { return m_input; }
    QString icon() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutInput();

    KitLineEdit *m_input;
    QString m_icon;
    int m_height = defaultHeight;
    std::function<void(const QString &)> m_onChanged;
    std::function<void()> m_onSubmit;
};

// The form helper of the management and commerce pages: a new field.
EditorField *editorField(TextController *controller, const QString &hint = QString(), QWidget *parent = nullptr);
