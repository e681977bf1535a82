#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Where the refresh token of the signed-in account is kept between runs.
// The calls complete through their callbacks, which are dropped when the
// context object is gone; they never fail: a store that cannot keep the
// token keeps it for this run only.
class TokenStore
{
public:
    virtual ~TokenStore() = default;

    virtual void read(QObject *context, std::function<void(std::optional<QString>)> done) = 0;
    virtual void write(const QString &token, QObject *context, std::function<void()> done) = 0;
    virtual void remove(QObject *context, std::function<void()> done) = 0;
};
