#pragma once

// Small helpers shared by the stand-in's route files.

#include "tools/cloud_standin/http_standin_server.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace StandinReplies {

// The text under key of a JSON object; empty when missing or not a text.
inline QString textOf(const nlohmann::json &body, const char *key)
{
    if (!body.is_object())
        return {};
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

inline std::string utf8(const QString &text)
{
    return text.toStdString();
}

// An error answer in the API's shape: {"statusCode", "message"}.
inline HttpResponse failure(int status, const nlohmann::json &message)
{
    return HttpResponse::json(status, {{"statusCode", status}, {"message", message}});
}

inline HttpResponse unauthorized()
{
    return failure(401, "ورود شما معتبر نیست؛ دوباره وارد شو");
}

inline HttpResponse ok()
{
    return HttpResponse::json(200, {{"ok", true}});
}

} // namespace StandinReplies
