#pragma once

#include "core/brax_models.h"
#include "core/game_art.h"
#include "core/site_booking.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// The token pair issued at sign-in and on every refresh.
struct TokenPair
{
    QString accessToken;
    QString refreshToken;
};

// The signed-in account's profile; each text is non-empty or absent.
struct UserProfile
{
    std::optional<QString> username;
    std::optional<QString> displayName;
};

// One poll of the gamenet's site bookings.
struct BookingsResult
{
    bool reservationEnabled = true;
    std::vector<SiteBooking> bookings;
};

// The readers of the cloud API's answers, one per endpoint that reads one.
// Each throws std::runtime_error for an answer of the wrong shape (a wrong
// type, or a number beyond 64 bits, where one is required); nothing else.
namespace ApiAnswers {

using Json = nlohmann::json;

TokenPair tokenPair(const Json &answer);
UserProfile profile(const Json &answer);
std::vector<BraxGamenet> gamenets(const Json &answer);
qint64 synced(const Json &answer);
BookingsResult bookings(const Json &answer);
qint64 heldTokens(const Json &answer);
BraxAccountSummary accounting(const Json &answer);
std::vector<GameArt> games(const Json &answer);

} // namespace ApiAnswers
