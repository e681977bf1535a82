/*
 * Turns a hold into its stored JSON entry and back, checking types before reading so that a
 * malformed entry gives none.
 */
#include "core/wallet_hold.h"

#include "core/wallet_job.h"

nlohmann::json WalletHold::toJson() const
{
    return {{"ref", ref.toStdString()}, {"tokens", tokens}};
}

std::optional<WalletHold> WalletHold::fromJson(const nlohmann::json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto ref = entry.find("ref");
    const auto tokens = entry.find("tokens");
    if (ref == entry.end() || !ref->is_string() || tokens == entry.end())
        return std::nullopt;
    // 2.9 is kept as 2 tokens, while 0.5 is cut to 0 and refused.
    const std::optional<qint64> t = walletWholeNumber(*tokens, 1, maxTokens);
    if (!t)
        return std::nullopt;
    return WalletHold{QString::fromStdString(ref->get<std::string>()), *t};
}
