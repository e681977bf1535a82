#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The update manifest of a newer version of the program.
struct UpdateManifest
{
    QString version;
    QString url;
    QString sha256;
    QString signature;
    qint64 size = 0;
    QStringList notes;

    // None ("invalid manifest") unless the value is an object with the four
    // texts; the version dotted numbers with an optional "+" and build
    // number, sha256 64 hex digits (kept in lower case), the url an https
    // address (or http on a loopback host), size a number within 64 bits when
    // present.
    static std::optional<UpdateManifest> fromJson(const nlohmann::json &value);

    bool operator==(const UpdateManifest &) const = default;
};
