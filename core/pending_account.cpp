/*
 * Turns queued customers into JSON text and back. pendingAccountsText builds a list with toJson
 * for each entry; pendingAccountsFromText parses such a text and hands each element to fromJson,
 * which checks the shape before it copies anything out. Reading is lenient per entry: a bad
 * element costs only itself, not the rest of the queue.
 */
#include "core/pending_account.h"

#include "tavrin_lan/json_read.h"

namespace {

using json = nlohmann::json;

} // namespace

nlohmann::ordered_json PendingAccount::toJson() const
{
    nlohmann::ordered_json j;
    j["name"] = name.toStdString();
    j["phone"] = phone.toStdString();
    // Stored as an instant, so the time zone that `at` carries does not change the number.
    j["at"] = at.toMSecsSinceEpoch();
    // An unknown id leaves the key out instead of writing a null.
    if (nid)
        j["nid"] = nid->toStdString();
    return j;
}

std::optional<PendingAccount> PendingAccount::fromJson(const json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto name = value.find("name");
    const auto phone = value.find("phone");
    const json *at = JsonRead::member(value, "at");
    if (name == value.end() || !name->is_string() || phone == value.end() || !phone->is_string() || !at ||
        !at->is_number_integer())
        return std::nullopt;
    // A time no date can hold reads like one of a wrong type.
    const std::optional<qint64> ms = JsonRead::wholeIn(at, -JsonRead::kEpochMsLimit, JsonRead::kEpochMsLimit);
    if (!ms)
        return std::nullopt;
    PendingAccount a;
    a.name = QString::fromStdString(name->get<std::string>());
    a.phone = QString::fromStdString(phone->get<std::string>());
    // Kept in UTC: a local time would ask the system for its zone per entry.
    a.at = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    // A "nid" of a wrong type or an empty one drops just this field; the entry itself is kept.
    if (const auto nid = value.find("nid"); nid != value.end() && nid->is_string() && !nid->get<std::string>().empty())
        a.nid = QString::fromStdString(nid->get<std::string>());
    return a;
}

std::vector<PendingAccount> pendingAccountsFromText(const QString &text)
{
    std::vector<PendingAccount> accounts;
    const QByteArray bytes = text.toUtf8();
    // With exceptions switched off, a broken text parses to a discarded value, which is not an
    // array, so the check below covers it too.
    const json list = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!list.is_array())
        return accounts;
    for (const json &element : list) {
        if (std::optional<PendingAccount> a = PendingAccount::fromJson(element))
            accounts.push_back(std::move(*a));
    }
    return accounts;
}

QString pendingAccountsText(const std::vector<PendingAccount> &accounts)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PendingAccount &a : accounts)
        list.push_back(a.toJson());
    // Invalid UTF-8 in a text is replaced, where the default handler would make dump throw.
    return QString::fromStdString(list.dump(-1, ' ', false, json::error_handler_t::replace));
}
