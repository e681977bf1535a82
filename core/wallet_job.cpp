#include "core/wallet_job.h"

#include "core/brax_models.h"

#include <stdexcept>

namespace {

using json = nlohmann::json;

// A number taken as an integer; missing or null gives 0, another type none.
std::optional<qint64> wholeOf(const json &object, const char *key)
{
    try {
        return wholeNumber(object, key);
    } catch (const std::runtime_error &) {
        return std::nullopt;
    }
}

} // namespace

nlohmann::ordered_json WalletJob::toJson() const
{
    nlohmann::ordered_json j;
    j["k"] = kind.toStdString();
    j["r"] = ref.toStdString();
    j["t"] = tokens;
    if (siteUserId)
        j["u"] = siteUserId->toStdString();
    j["a"] = amount;
    j["at"] = at.toMSecsSinceEpoch();
    return j;
}

std::optional<WalletJob> WalletJob::fromJson(const json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto k = value.find("k");
    const auto r = value.find("r");
    const auto at = value.find("at");
    if (k == value.end() || !k->is_string() || r == value.end() || !r->is_string() || at == value.end() ||
        !at->is_number_integer())
        return std::nullopt;
    const std::optional<qint64> tokens = wholeOf(value, "t");
    const std::optional<qint64> amount = wholeOf(value, "a");
    if (!tokens || !amount)
        return std::nullopt;
    WalletJob job;
    if (const auto u = value.find("u"); u != value.end()) {
        if (!u->is_string())
            return std::nullopt;
        job.siteUserId = QString::fromStdString(u->get<std::string>());
    }
    job.kind = QString::fromStdString(k->get<std::string>());
    job.ref = QString::fromStdString(r->get<std::string>());
    job.tokens = *tokens;
    job.amount = *amount;
    // Kept in UTC: a local time would ask the system for its zone per entry.
    job.at = QDateTime::fromMSecsSinceEpoch(at->get<qint64>(), Qt::UTC);
    return job;
}
