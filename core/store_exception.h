#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A refusal of the store: message is a Persian text ready for the user.
class StoreException : public std::exception
{
public:
    explicit StoreException(const QString &message) : message(message), m_utf8(message.toUtf8()) {}

    const char *what() const noexcept override { return m_utf8.constData(); }

    const QString message;

private:
    QByteArray m_utf8;
};
