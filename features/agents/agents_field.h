#pragma once

#include <QWidget>

#include <functional>

class EditorField;
class KitLineEdit;
class TextController;

// The one text field of the agents page, its dialogs and cards: the label
// in muted text above a dense filled box, outlined in border and, while
// focused, in accent 1.6 px wide. Codes, paths and addresses are written
// left to right.
class AgentsField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fieldHeight = 42;

    AgentsField(const QString &label, TextController *controller,
                Qt::LayoutDirection direction = Qt::RightToLeft, QWidget *parent = nullptr);

    // Hidden text (passwords).
    void setObscured(bool obscured);
    void setOnSubmit(std::function<void()> submit);

    EditorField *field() const { return m_field; }
    KitLineEdit *input() const;
    QString label() const { return m_label; }

private:
    QString m_label;
    EditorField *m_field;
};
