/*
 * Turns JSON into gamenets, places and account summaries, and writes a place back. The parsers are
 * templates in the unnamed namespace, and the public overloads pass both nlohmann::json and
 * ordered_json to them, so the two follow the same rules. Strictness differs by type: a gamenet
 * takes defaults for bad fields, a place is dropped when its coordinates are unusable, and a
 * summary throws on a money field of the wrong type rather than show a wrong figure.
 */
#include "core/brax_models.h"

#include "base/clock.h"
#include "tavrin_lan/json_read.h"

#include <stdexcept>
#include <string>

namespace {

// The length is passed, so a zero byte inside the text does not end it.
QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The first `max` UTF-16 units, without splitting a surrogate pair.
QString cut(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    // With max 60 and a high surrogate at index 59, 59 units are kept; half a pair would be
    // invalid text.
    qsizetype end = max;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

// Null when the key is absent. The pointer leads into object and is good only while that lives
// unchanged.
template <typename Json>
const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Never returns, so callers may use the value straight after their check.
[[noreturn]] void wrongType(const char *key, const char *wanted)
{
    throw std::runtime_error(std::string("account summary: \"") + key + "\" is not " + wanted);
}

// A number field cut toward zero that may be absent or null (0); another
// type, or a number beyond 64 bits, throws.
template <typename Json>
qint64 requiredInteger(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v || v->is_null())
        return 0;
    if (!v->is_number())
        wrongType(key, "a number");
    const std::optional<qint64> n = JsonRead::wholeIn(v);
    if (!n)
        wrongType(key, "a number within 64 bits");
    return *n;
}

// Absent or null gives 0 despite the name; only another type throws.
template <typename Json>
double requiredReal(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v || v->is_null())
        return 0;
    if (!v->is_number())
        wrongType(key, "a number");
    return v->template get<double>();
}

// An empty text and a non-text both give none, so callers need one fallback for both. A text of
// spaces alone is kept.
template <typename Json>
std::optional<QString> nonEmpty(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const auto &text = value.template get_ref<const std::string &>();
    if (text.empty())
        return std::nullopt;
    return fromUtf8(text);
}

template <typename Json>
std::optional<QString> nonEmptyMember(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const Json *v = member(object, key);
    return v ? nonEmpty(*v) : std::nullopt;
}

// A value that is not an object gives the defaults throughout, with an empty id; callers must
// check the id themselves.
template <typename Json>
BraxGamenet gamenetFromJson(const Json &value)
{
    BraxGamenet g;
    g.id = nonEmptyMember(value, "id").value_or(QString());
    g.name = nonEmptyMember(value, "name").value_or(QStringLiteral("گیمنت"));
    g.city = nonEmptyMember(value, "city").value_or(QString());
    g.avatarUrl = nonEmptyMember(value, "avatarUrl");
    g.status = nonEmptyMember(value, "status").value_or(QStringLiteral("APPROVED"));
    return g;
}

// "lat", or the long key when the short one is absent or null.
template <typename Json>
const Json *coordinate(const Json &object, const char *key, const char *longKey)
{
    const Json *v = member(object, key);
    // Only absent or null moves on to the long key. A short key holding a text is returned as it
    // is, and the place is then refused.
    if (!v || v->is_null())
        v = member(object, longKey);
    return v;
}

template <typename Json>
QString placeText(const Json &object, const char *key, qsizetype max)
{
    const Json *v = member(object, key);
    if (!v || !v->is_string())
        return QString();
    // Trimmed before the cut, so leading spaces do not use up the limit.
    return cut(fromUtf8(v->template get_ref<const std::string &>()).trimmed(), max);
}

template <typename Json>
std::optional<GamenetPlace> placeFromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const Json *lat = coordinate(value, "lat", "latitude");
    const Json *lon = coordinate(value, "lon", "longitude");
    if (!lat || !lon || !lat->is_number() || !lon->is_number())
        return std::nullopt;
    const double la = lat->template get<double>();
    const double lo = lon->template get<double>();
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(la >= -90 && la <= 90) || !(lo >= -180 && lo <= 180))
        return std::nullopt;
    // Exactly 0, 0 counts as no position; a single zero, such as lat 0 with lon 51, is kept.
    if (la == 0 && lo == 0)
        return std::nullopt;
    GamenetPlace place;
    place.name = placeText(value, "name", 60);
    place.city = placeText(value, "city", 40);
    place.address = placeText(value, "address", 160);
    place.lat = la;
    place.lon = lo;
    return place;
}

// A text comes back without quotes, anything else as compact JSON. The replace handler keeps
// dump() from throwing on invalid UTF-8.
template <typename Json>
std::string textForm(const Json &value)
{
    return value.is_string() ? value.template get<std::string>()
                             : value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <typename Json>
BraxSettlement settlementFromJson(const Json &object)
{
    BraxSettlement s;
    s.amount = requiredInteger(object, "netToman");
    const Json *created = member(object, "createdAt");
    QDateTime at;
    if (created)
        at = QDateTime::fromString(QString::fromStdString(textForm(*created)), Qt::ISODateWithMs);
    // A missing, null or unreadable date becomes the present moment, so the settlement stays in
    // the list. A null, for one, arrives here as the text "null", which does not parse.
    s.at = at.isValid() ? at.toLocalTime() : Clock::now();
    if (const Json *ref = member(object, "reference"); ref && !ref->is_null()) {
        if (!ref->is_string())
            wrongType("reference", "a text");
        s.reference = fromUtf8(ref->template get_ref<const std::string &>());
    }
    return s;
}

// All or nothing for the fields it checks: one bad amount, even inside a settlement, throws and no
// summary is returned.
template <typename Json>
BraxAccountSummary summaryFromJson(const Json &value)
{
    if (!value.is_object())
        throw std::runtime_error("account summary: not an object");
    BraxAccountSummary m;
    m.walletGrossToman = requiredInteger(value, "walletGrossToman");
    m.commissionToman = requiredInteger(value, "commissionToman");
    m.cashToman = requiredInteger(value, "cashToman");
    m.settledToman = requiredInteger(value, "settledToman");
    m.outstandingToman = requiredInteger(value, "outstandingToman");
    m.commissionPercent = requiredReal(value, "commissionPercent");
    // Present in the answer but not kept; still checked for their type.
    requiredInteger(value, "walletNetToman");
    requiredInteger(value, "walletPayments");
    // A list that is absent or not an array leaves settlements empty, and elements that are not
    // objects are skipped.
    if (const Json *list = member(value, "settlements"); list && list->is_array()) {
        for (const Json &element : *list) {
            if (element.is_object())
                m.settlements.push_back(settlementFromJson(element));
        }
    }
    return m;
}

} // namespace

// Follows the rules of requiredInteger(), but its errors do not name the key.
qint64 wholeNumber(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    if (!it->is_number())
        throw std::runtime_error("value is not a number");
    const std::optional<qint64> n = JsonRead::wholeIn(&*it);
    if (!n)
        throw std::runtime_error("number out of range");
    return *n;
}

std::optional<QString> nonEmptyString(const nlohmann::json &value)
{
    return nonEmpty(value);
}

std::optional<QString> nonEmptyString(const nlohmann::ordered_json &value)
{
    return nonEmpty(value);
}

BraxGamenet BraxGamenet::fromJson(const nlohmann::json &value)
{
    return gamenetFromJson(value);
}

BraxGamenet BraxGamenet::fromJson(const nlohmann::ordered_json &value)
{
    return gamenetFromJson(value);
}

std::optional<GamenetPlace> GamenetPlace::fromJson(const nlohmann::json &value)
{
    return placeFromJson(value);
}

std::optional<GamenetPlace> GamenetPlace::fromJson(const nlohmann::ordered_json &value)
{
    return placeFromJson(value);
}

// Writes the short coordinate keys, which fromJson() looks for first. ordered_json keeps the
// fields in the order they are set here. A place at exactly 0, 0 is written but reads back as
// none.
nlohmann::ordered_json GamenetPlace::toJson() const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["name"] = name.toStdString();
    out["city"] = city.toStdString();
    out["address"] = address.toStdString();
    out["lat"] = double(lat);
    out["lon"] = double(lon);
    return out;
}

// Throws std::runtime_error when value is not an object or a checked field has the wrong type, so
// callers must catch it.
BraxAccountSummary BraxAccountSummary::fromJson(const nlohmann::json &value)
{
    return summaryFromJson(value);
}

BraxAccountSummary BraxAccountSummary::fromJson(const nlohmann::ordered_json &value)
{
    return summaryFromJson(value);
}
