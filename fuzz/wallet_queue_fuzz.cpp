// The stored site-wallet values: the queue ("wallet.jobs") as the coordinator
// reads it, and the remembered holds ("wallet.holds"), with the round trips
// that must hold for what is accepted.
#include "core/wallet_hold.h"
#include "core/wallet_job.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

using json = nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    for (const WalletJob &job : WalletJob::listFromText(text)) {
        if (job.tokens < 0 || job.tokens > WalletJob::maxTokens || job.amount < 0 || job.amount > WalletJob::maxAmount)
            std::abort();
        // What is written back reads back the same.
        const auto back = WalletJob::fromJson(json::parse(job.toJson().dump(-1, ' ', false, json::error_handler_t::replace)));
        if (!back || back->tokens != job.tokens || back->amount != job.amount || back->at != job.at ||
            back->unanswered != job.unanswered || back->siteUserId.has_value() != job.siteUserId.has_value())
            std::abort();
    }

    const json value = json::parse(text, nullptr, false);
    if (value.is_discarded())
        return 0;
    if (value.is_object()) {
        for (const auto &[key, entry] : value.items()) {
            if (const auto hold = WalletHold::fromJson(entry)) {
                if (hold->tokens < 1 || hold->tokens > WalletHold::maxTokens)
                    std::abort();
                if (WalletHold::fromJson(hold->toJson()) != hold)
                    std::abort();
            }
        }
    }
    // Every number in range, at the edges of 64 bits too.
    for (const qint64 max : {qint64(0), WalletJob::maxAmount, std::numeric_limits<qint64>::max()}) {
        if (const auto n = walletWholeNumber(value, -max, max); n && (*n < -max || *n > max))
            std::abort();
    }
    return 0;
}
