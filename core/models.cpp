/*
 * Converts enumerations to stored names and display labels, and tariffs, controller rates and
 * controller changes to JSON text and back. Enumeration values index the constant tables directly,
 * so the tables and the declarations must stay in the same order. Reading is layered: text is
 * parsed without parser exceptions, numbers pass through wholeNumber, and the column readers skip
 * bad entries, while Tariff::fromJson throws for most wrongly typed members. The rates column and
 * the tariff snapshot share one filter and one writer, so both hold rates in the same form.
 */
#include "core/models.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

// Parsed JSON keeps member order: rates are kept in stored order.
using json = nlohmann::ordered_json;

namespace {

// Reads an enumeration by member name from a fixed table of names.
template <typename E, std::size_t N>
std::optional<E> fromName(const QString &text, const char *const (&names)[N])
{
    // The position of the match becomes the enumeration value: "ps5" is found at index 2 and
    // yields DeviceModel::ps5. The comparison is case-sensitive.
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <typename E, std::size_t N>
QString nameOf(E value, const char *const (&names)[N])
{
    // The unsigned cast turns a negative value into a huge index, so one comparison catches values
    // outside the table on both sides and they give an empty string.
    const auto i = static_cast<std::size_t>(value);
    return i < N ? QString::fromLatin1(names[i]) : QString();
}

template <typename E, std::size_t N>
QString labelOf(E value, const char *const (&labels)[N])
{
    // Labels hold text beyond Latin-1, so they are decoded as UTF-8, unlike the ASCII names.
    const auto i = static_cast<std::size_t>(value);
    return i < N ? QString::fromUtf8(labels[i]) : QString();
}

const char *const kDeviceKindNames[] = {"pc", "console", "other"};
const char *const kDeviceKindLabels[] = {"کامپیوتر", "کنسول", "سایر"};

const char *const kDeviceModelNames[] = {"pc", "pcVip", "ps5", "xbox", "sim"};
const char *const kDeviceModelLabels[] = {"PC گیمینگ", "PC VIP", "PlayStation 5", "Xbox", "شبیهساز رانندگی"};
struct ModelShape
{
    int w;
    int d;
    bool multiplayer;
};
// One row per DeviceModel in declaration order: width, depth, multiplayer.
const ModelShape kDeviceModelShapes[] = {{2, 2, false}, {2, 2, false}, {3, 2, true}, {3, 2, true}, {3, 3, false}};

const char *const kDeviceStateLabels[] = {"آزاد", "در حال بازی", "متوقف", "رو به پایان", "زمان تمام شد", "تعمیر"};

const char *const kTariffModeNames[] = {"perMinute", "hourly", "package"};
const char *const kTariffModeLabels[] = {"دقیقهای", "ساعتی", "بستهای"};

const char *const kSessionStatusNames[] = {"active", "paused", "closed"};

const char *const kPayMethodNames[] = {"cash", "card", "credit", "debt"};
const char *const kPayMethodLabels[] = {"نقد", "کارت", "اعتبار مشتری", "نسیه"};

// A JSON number as a whole number: reals are truncated, values beyond the
// 64-bit range are held at its ends. Empty for anything but a number.
std::optional<qint64> wholeNumber(const json &value)
{
    // nlohmann also reports unsigned values as integers. They are left to the next branch, because
    // reading one above the signed maximum as int64 would wrap to a negative number.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : static_cast<qint64>(u);
    }
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // NaN fails both range tests below and would reach the cast, where the conversion is
        // undefined.
        if (std::isnan(d))
            return 0;
        // 2^63 is exactly representable; anything at or beyond it is held.
        if (d >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        // The lower bound is strict because -2^63 itself fits in a qint64, whereas +2^63 does not.
        if (d < -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(d);
    }
    return std::nullopt;
}

// Controller counts and other small integers kept in an int.
int clampToInt(qint64 v)
{
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Parses JSON without throwing; a discarded value when the text is not JSON.
json parseTolerant(const std::optional<QString> &value)
{
    // A discarded value is neither an object nor an array, so the column readers treat missing,
    // empty and malformed text alike and return an empty list.
    if (!value || value->isEmpty())
        return json::value_t::discarded;
    const QByteArray utf8 = value->toUtf8();
    return json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, /*allow_exceptions=*/false);
}

// The filter shared by the rates column and the snapshot's "cr" member.
ControllerRates ratesFromObject(const json &object)
{
    ControllerRates rates;
    if (!object.is_object())
        return rates;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string &key = it.key();
        int count = 0;
        // The whole key must be a number from 2 to 8: "3" passes, while "3x", "+3", "1" and "9"
        // are skipped. Checking end rejects trailing characters that from_chars would otherwise
        // leave unread.
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), count);
        if (ec != std::errc() || end != key.data() + key.size() || count <= 1 || count > 8)
            continue;
        // Truncation comes before the test for a positive rate, so 0.5 becomes 0 and the entry is
        // dropped.
        const std::optional<qint64> rate = wholeNumber(it.value());
        if (!rate || *rate <= 0)
            continue;
        // Different keys can name the same count. {"2":80000,"02":90000} gives the single entry
        // (2, 90000): the later rate wins but keeps the first one's place.
        bool replaced = false;
        for (auto &entry : rates) {
            if (entry.first == count) {
                entry.second = *rate;
                replaced = true;
            }
        }
        if (!replaced)
            rates.emplace_back(count, *rate);
    }
    return rates;
}

json ratesToJson(const ControllerRates &rates)
{
    // The ordered object keeps insertion order, so a round trip through ratesFromObject does not
    // rearrange the rates.
    json object = json::object();
    for (const auto &[count, rate] : rates)
        object[std::to_string(count)] = rate;
    return object;
}

QString dumpJson(const json &value)
{
    // Writes compact text. The replace handler substitutes invalid UTF-8 bytes, where the default
    // handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// A snapshot member that must be a number, null or absent.
qint64 snapshotNumber(const json &object, const char *key, qint64 fallback)
{
    // Absent and null both take the fallback. A string, boolean, array or object has no whole
    // number and reaches the throw, which names the key.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (const std::optional<qint64> n = wholeNumber(*it))
        return *n;
    throw std::runtime_error(std::string("tariff snapshot: \"") + key + "\" is not a number");
}

} // namespace

// ---- enumerations ----

QString name(DeviceKind kind)
{
    return nameOf(kind, kDeviceKindNames);
}

QString label(DeviceKind kind)
{
    return labelOf(kind, kDeviceKindLabels);
}

DeviceKind deviceKindFromName(const QString &text)
{
    return fromName<DeviceKind>(text, kDeviceKindNames).value_or(DeviceKind::pc);
}

QString name(DeviceModel model)
{
    return nameOf(model, kDeviceModelNames);
}

QString label(DeviceModel model)
{
    return labelOf(model, kDeviceModelLabels);
}

std::optional<DeviceModel> deviceModelFromName(const QString &text)
{
    return fromName<DeviceModel>(text, kDeviceModelNames);
}

std::pair<int, int> footprint(DeviceModel model, int rotation)
{
    // The table is indexed without a range check, so model must be one of the declared
    // enumerators.
    const ModelShape &shape = kDeviceModelShapes[static_cast<std::size_t>(model)];
    if (rotation & 1)
        return {shape.d, shape.w};
    return {shape.w, shape.d};
}

bool multiplayer(DeviceModel model)
{
    return kDeviceModelShapes[static_cast<std::size_t>(model)].multiplayer;
}

QString label(DeviceState state)
{
    return labelOf(state, kDeviceStateLabels);
}

QString name(TariffMode mode)
{
    return nameOf(mode, kTariffModeNames);
}

QString label(TariffMode mode)
{
    return labelOf(mode, kTariffModeLabels);
}

TariffMode tariffModeFromName(const QString &text)
{
    return fromName<TariffMode>(text, kTariffModeNames).value_or(TariffMode::hourly);
}

QString name(SessionStatus status)
{
    return nameOf(status, kSessionStatusNames);
}

SessionStatus sessionStatusFromName(const QString &text)
{
    return fromName<SessionStatus>(text, kSessionStatusNames).value_or(SessionStatus::closed);
}

QString name(PayMethod method)
{
    return nameOf(method, kPayMethodNames);
}

QString label(PayMethod method)
{
    return labelOf(method, kPayMethodLabels);
}

std::optional<PayMethod> payMethodFromName(const QString &text)
{
    // There is no fallback method here: unknown text stays empty and the caller decides what it
    // means.
    return fromName<PayMethod>(text, kPayMethodNames);
}

// ---- rows ----

DeviceModel Device::effectiveModel() const
{
    if (model)
        return *model;
    return kind == DeviceKind::console ? DeviceModel::ps5 : DeviceModel::pc;
}

QString Tariff::toSnapshot() const
{
    json snapshot = json::object();
    snapshot["id"] = id;
    snapshot["name"] = name.toStdString();
    // The :: is needed because the member Tariff::name hides the free function name().
    snapshot["mode"] = ::name(mode).toStdString();
    snapshot["rate"] = ratePerHour;
    snapshot["pm"] = packageMinutes;
    snapshot["pp"] = packagePrice;
    snapshot["round"] = roundMinutes;
    snapshot["min"] = minimumMinutes;
    // "cr" is written only when there are rates; fromJson reads its absence as none.
    if (!controllerRates.empty())
        snapshot["cr"] = ratesToJson(controllerRates);
    return dumpJson(snapshot);
}

Tariff Tariff::fromJson(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // With exceptions off, malformed text comes back discarded, so the object test below rejects
    // it with the same runtime_error as valid JSON of another kind.
    const json snapshot = json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (!snapshot.is_object())
        throw std::runtime_error("tariff snapshot is not a JSON object");

    Tariff t;
    t.id = snapshotNumber(snapshot, "id", 0);
    if (const auto it = snapshot.find("name"); it != snapshot.end() && !it->is_null()) {
        if (!it->is_string())
            throw std::runtime_error("tariff snapshot: \"name\" is not a text");
        t.name = QString::fromStdString(it->get<std::string>());
    }
    // A mode that is missing or not a string reads as hourly without throwing, as does an unknown
    // mode name; a name of the wrong type throws.
    if (const auto it = snapshot.find("mode"); it != snapshot.end() && it->is_string())
        t.mode = tariffModeFromName(QString::fromStdString(it->get<std::string>()));
    else
        t.mode = TariffMode::hourly;
    t.ratePerHour = snapshotNumber(snapshot, "rate", 0);
    t.packageMinutes = snapshotNumber(snapshot, "pm", 0);
    t.packagePrice = snapshotNumber(snapshot, "pp", 0);
    // A missing rounding step reads as 15, the same default as Tariff::roundMinutes. Changing one
    // without the other would make a snapshot lacking it price differently from a new tariff.
    t.roundMinutes = snapshotNumber(snapshot, "round", 15);
    t.minimumMinutes = snapshotNumber(snapshot, "min", 0);
    // The shared filter returns no rates for a "cr" that is not an object, so damage here does not
    // make the snapshot unreadable.
    if (const auto it = snapshot.find("cr"); it != snapshot.end())
        t.controllerRates = ratesFromObject(*it);
    return t;
}

// ---- JSON forms inside rows ----

std::optional<QString> encodeControllerRates(const ControllerRates &rates)
{
    if (rates.empty())
        return std::nullopt;
    return dumpJson(ratesToJson(rates));
}

ControllerRates parseControllerRates(const std::optional<QString> &value)
{
    return ratesFromObject(parseTolerant(value));
}

std::vector<ControllerChange> parseControllerChanges(const std::optional<QString> &value)
{
    std::vector<ControllerChange> changes;
    const json list = parseTolerant(value);
    if (!list.is_array())
        return changes;
    for (const json &element : list) {
        // Bad elements are skipped one by one, keeping the rest in order: [[600,3],["x",2],[900]]
        // yields only the change to 3 controllers at 600 seconds.
        if (!element.is_array() || element.size() != 2)
            continue;
        const std::optional<qint64> at = wholeNumber(element[0]);
        const std::optional<qint64> count = wholeNumber(element[1]);
        if (!at || !count)
            continue;
        // The time keeps its full 64-bit range; the count is held to the range of int, not to the
        // 2..8 allowed for rates.
        changes.push_back({*at, clampToInt(*count)});
    }
    return changes;
}

std::optional<QString> encodeControllerChanges(const std::vector<ControllerChange> &changes)
{
    if (changes.empty())
        return std::nullopt;
    json list = json::array();
    // Each change is written as [atSec, count], the element order parseControllerChanges reads
    // back.
    for (const ControllerChange &change : changes)
        list.push_back(json::array({change.atSec, change.count}));
    return dumpJson(list);
}
