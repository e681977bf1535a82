/*
 * Turns the decoded JSON of each cloud API answer into the typed value callers work with. A wrong
 * outer shape throws, which ApiClient::call() turns into a failed result, while heldTokens() and
 * games() settle for 0 or an empty list. Inside a list, elements that are not objects are skipped,
 * so a stray null or number does not cost the rest.
 */
#include "core/api_answers.h"

#include <stdexcept>

namespace {

using Json = ApiAnswers::Json;

// Returns the very reference it was given, so the result lives only as long as the caller's
// answer.
const Json &requireObject(const Json &answer)
{
    if (!answer.is_object())
        throw std::runtime_error("answer is not an object");
    return answer;
}

// Absent when the key is missing; otherwise nonEmptyString() decides.
std::optional<QString> nonEmptyText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : nonEmptyString(*it);
}

} // namespace

namespace ApiAnswers {

TokenPair tokenPair(const Json &answer)
{
    const Json &object = requireObject(answer);
    const auto access = object.find("accessToken");
    const auto refresh = object.find("refreshToken");
    // Half a pair fails the whole answer, so a caller never receives one token without the other.
    if (access == object.end() || !access->is_string() || refresh == object.end() || !refresh->is_string())
        throw std::runtime_error("answer holds no token pair");
    return TokenPair{QString::fromStdString(access->get<std::string>()),
                     QString::fromStdString(refresh->get<std::string>())};
}

UserProfile profile(const Json &answer)
{
    const Json &object = requireObject(answer);
    return UserProfile{nonEmptyText(object, "username"), nonEmptyText(object, "displayName")};
}

std::vector<BraxGamenet> gamenets(const Json &answer)
{
    if (!answer.is_array())
        throw std::runtime_error("answer is not a list");
    std::vector<BraxGamenet> out;
    for (const auto &element : answer) {
        if (element.is_object())
            out.push_back(BraxGamenet::fromJson(element));
    }
    return out;
}

qint64 synced(const Json &answer)
{
    return wholeNumber(requireObject(answer), "synced");
}

BookingsResult bookings(const Json &answer)
{
    const Json &object = requireObject(answer);
    BookingsResult result;
    if (const auto it = object.find("bookings"); it != object.end() && it->is_array()) {
        for (const auto &element : *it) {
            if (element.is_object())
                result.bookings.push_back(SiteBooking::fromJson(element));
        }
    }
    const auto enabled = object.find("reservationEnabled");
    // Only an explicit false switches this off: a missing key, null, 0 or the text "false" all
    // leave it true.
    result.reservationEnabled = !(enabled != object.end() && enabled->is_boolean() && !enabled->get<bool>());
    return result;
}

qint64 heldTokens(const Json &answer)
{
    return answer.is_object() ? wholeNumber(answer, "heldTokens") : 0;
}

BraxAccountSummary accounting(const Json &answer)
{
    return BraxAccountSummary::fromJson(requireObject(answer));
}

std::vector<GameArt> games(const Json &answer)
{
    std::vector<GameArt> out;
    if (!answer.is_object())
        return out;
    const auto items = answer.find("items");
    if (items == answer.end() || !items->is_array())
        return out;
    for (const auto &element : *items) {
        if (!element.is_object())
            continue;
        GameArt art = GameArt::fromJson(element);
        // An entry needs both a title and an image URL to be kept.
        if (!art.title.isEmpty() && art.imageUrl())
            out.push_back(std::move(art));
    }
    return out;
}

} // namespace ApiAnswers
