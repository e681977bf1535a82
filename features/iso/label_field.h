#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class KitLineEdit;

// The text field that names a room: one line of at most 30 characters on the
// tile fill, outlined in the border colour, with a muted hint. It commits on
// Enter and on any press outside it, also on a button that takes no focus:
// a text other than the last committed one becomes the saved text and goes
// to onCommit (as typed; the store trims it). A press inside host commits
// before the press acts; a press elsewhere right after it.
class LabelField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxLength = 30;

    LabelField(const QString &text, const QString &hint, std::function<void(const QString &)> onCommit,
               QWidget *host, QWidget *parent = nullptr);
    ~LabelField() override;

    QString text() const;
    // The last committed text (first the text it was made with).
    QString saved() const { return m_saved; }
    KitLineEdit *input() const { return m_c; }
    void commit();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KitLineEdit *m_c;
    QString m_saved;
    std::function<void(const QString &)> m_onCommit;
    QPointer<QWidget> m_host;
};
