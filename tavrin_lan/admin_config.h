#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The admin login of the hall's PCs: the user name and a salted PBKDF2 hash of
// the password (the password itself is never kept). The user name is bound
// into the hash through the salt input: salt bytes | "|" | user.
struct AdminConfig
{
    static constexpr int kIterations = 120000;

    QString user;   // trimmed, lower case
    QString salt;   // 32 hex digits
    QString hash;   // 64 hex digits
    qint64 iter = kIterations;

    // Runs 120000 HMAC rounds; called once per save of the admin login.
    static AdminConfig create(const QString &userName, const QString &password);
    // The same with a given salt of 32 hex digits (throws HexFormatError on
    // bad hex): what a PC computes to check a typed login.
    static AdminConfig create(const QString &userName, const QString &password,
                              const QString &saltHex);

    nlohmann::ordered_json toJson() const;
    // Nothing unless user, salt and hash are texts and iter an integer.
    static std::optional<AdminConfig> fromJson(const nlohmann::ordered_json &value) noexcept;

    bool operator==(const AdminConfig &) const = default;
};

QString normalizeAdminUser(const QString &text);

// PBKDF2-HMAC-SHA256, 120000 iterations, 32 bytes.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt);
