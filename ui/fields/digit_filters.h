#pragma once

#include <QString>
#include <QValidator>

// Input filters of the numeric and one-time-code fields.

// What a filter makes of an edit: the new text and the caret position in it.
struct FilteredText
{
    QString text;
    int cursor = 0;

    bool operator==(const FilteredText &) const = default;
};

// The numeric field's digit filter: every typed digit becomes ASCII, the caret
// goes to the end. As a validator it rewrites the line edit's text in place.
class Digits : public QValidator
{
    Q_OBJECT

public:
    explicit Digits(QObject *parent = nullptr);

    static FilteredText apply(const QString &typed);
    State validate(QString &input, int &pos) const override;
};

// The one-time-code field's filter: ASCII digits only, at most maxLength of
// them, the caret at the end.
class LatinDigitsFormatter : public QValidator
{
    Q_OBJECT

public:
    explicit LatinDigitsFormatter(int maxLength, QObject *parent = nullptr);

    int maxLength() const { return m_maxLength; }
    FilteredText apply(const QString &typed) const;
    State validate(QString &input, int &pos) const override;

private:
    int m_maxLength;
};
