#include "core/wallet_job.h"

#include <cmath>

namespace {

using json = nlohmann::json;

// A member read as a whole number in [0, max]: missing or null gives 0.
std::optional<qint64> countOf(const json &object, const char *key, qint64 max)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    return walletWholeNumber(*it, 0, max);
}

} // namespace

std::optional<qint64> walletWholeNumber(const json &value, qint64 min, qint64 max)
{
    if (value.is_number_unsigned()) {
        const auto n = value.get<json::number_unsigned_t>();
        if (min > 0 && n < json::number_unsigned_t(min))
            return std::nullopt;
        if (max < 0 || n > json::number_unsigned_t(max))
            return std::nullopt;
        return qint64(n);
    }
    if (value.is_number_integer()) {
        const qint64 n = value.get<json::number_integer_t>();
        return n >= min && n <= max ? std::optional<qint64>(n) : std::nullopt;
    }
    if (value.is_number_float()) {
        // Compared as doubles before the cast: a value beyond 64 bits never
        // reaches it (NaN fails both comparisons).
        const double d = std::trunc(value.get<double>());
        if (!(d >= double(min) && d <= double(max)) || std::fabs(d) >= 9223372036854775807.0)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return std::nullopt;
}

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
    if (unanswered)
        j["p"] = true;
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
    const std::optional<qint64> atMs = walletWholeNumber(*at, 0, maxAtMs);
    const std::optional<qint64> tokens = countOf(value, "t", maxTokens);
    const std::optional<qint64> amount = countOf(value, "a", maxAmount);
    if (!atMs || !tokens || !amount)
        return std::nullopt;
    WalletJob job;
    if (const auto u = value.find("u"); u != value.end()) {
        if (!u->is_string())
            return std::nullopt;
        job.siteUserId = QString::fromStdString(u->get<std::string>());
    }
    if (const auto p = value.find("p"); p != value.end()) {
        if (!p->is_boolean())
            return std::nullopt;
        job.unanswered = p->get<bool>();
    }
    job.kind = QString::fromStdString(k->get<std::string>());
    job.ref = QString::fromStdString(r->get<std::string>());
    job.tokens = *tokens;
    job.amount = *amount;
    // Kept in UTC: a local time would ask the system for its zone per entry.
    job.at = QDateTime::fromMSecsSinceEpoch(*atMs, Qt::UTC);
    return job;
}

std::vector<WalletJob> WalletJob::listFromText(std::string_view text)
{
    std::vector<WalletJob> jobs;
    const json list = json::parse(text.begin(), text.end(), nullptr, false);
    if (!list.is_array())
        return jobs;
    // A bad entry is skipped alone: emptying the queue would lose every
    // capture and release behind it at the next save.
    for (const json &entry : list) {
        if (std::optional<WalletJob> job = fromJson(entry))
            jobs.push_back(std::move(*job));
    }
    return jobs;
}
