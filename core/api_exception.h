#pragma once

#include <QString>

#include <exception>
#include <optional>

// A failed call of the cloud API: a Persian message shown to the user as it
// stands, and the HTTP status when the server answered (none: time-out or no
// connection).
class ApiException : public std::exception
{
public:
    // The texts of the client's own failures.
    static const QString timeoutText;      // no answer within the time-out
    static const QString connectionText;   // no connection to the server
    static const QString tooManyText;      // status 429
    static const QString genericText;      // any other failure

    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt);

    QString message;
    std::optional<int> statusCode;

    // No answer from the server (time-out or connection failure).
    bool isOffline() const { return !statusCode.has_value(); }
    // The sign-in is no longer valid (401 or 403).
    bool isAuthRejected() const { return statusCode == 401 || statusCode == 403; }

    const char *what() const noexcept override;
};
