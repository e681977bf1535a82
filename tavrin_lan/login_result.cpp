/*
 * Writes a login answer with all three keys present, so a reader finds null rather than a missing
 * member.
 */
#include "tavrin_lan/login_result.h"

#include "tavrin_lan/json_read.h"

nlohmann::ordered_json LoginResult::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["ok"] = ok;
    j["reason"] = reason ? JsonRead::str(*reason) : nlohmann::ordered_json();
    j["message"] = message ? JsonRead::str(*message) : nlohmann::ordered_json();
    return j;
}
