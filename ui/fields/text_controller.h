#pragma once

#include <QObject>
#include <QString>

// The text of an input, owned by the screen that shows the input: the screen
// creates it before building the field (or opening a dialog with it) and reads
// it afterwards; fields keep it in step both ways.
class TextController : public QObject
{
    Q_OBJECT

public:
    explicit TextController(const QString &text = QString(), QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString &text);

private:
    QString m_text;
};
