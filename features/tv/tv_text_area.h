#pragma once

#include <QWidget>

class QPlainTextEdit;
class TextController;

// The multi-line text field of the TV dialog, drawn like the forms' one-line
// field (panel fill, rounded border, accent while focused, muted hint). Its
// height follows the text between minLines and maxLines; maxLength 0 sets no
// limit.
class TvTextArea : public QWidget
{
    Q_OBJECT

public:
    TvTextArea(TextController *controller, const QString &hint, int minLines, int maxLines, int maxLength = 0,
               QWidget *parent = nullptr);

    QPlainTextEdit *input() const { return m_input; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int lineHeight() const;
    int heightForLines(int lines) const;
    void onEdited();

    TextController *m_controller;
    QPlainTextEdit *m_input;
    QString m_hint;
    int m_minLines;
    int m_maxLines;
    int m_maxLength;
    bool m_syncing = false;
};
