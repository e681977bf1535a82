/*
 * Decides which Steam and local entries are shown, and carries those settings to and from JSON.
 * Reading is forgiving: a bad member falls back to its default and a bad list item is skipped, so
 * one wrong value does not discard the rest. The readers also remove duplicates, which the
 * order-free list comparison behind operator== relies on. Steam entries follow the mode and its
 * list, while local entries follow the two switches and their own block list.
 */
#include "tavrin_lan/steam_policy.h"

#include "tavrin_lan/json_read.h"

#include <QSet>

namespace {

using Json = nlohmann::ordered_json;

// Keeps the first occurrence of each positive id, in input order. Fractions are cut before the
// test, so 730.9 becomes 730 and 0.5 becomes 0 and is dropped.
QList<qint64> readIds(const Json *v)
{
    QList<qint64> out;
    if (!v || !v->is_array())
        return out;
    QSet<qint64> seen;
    for (const Json &item : *v) {
        const auto n = JsonRead::number(&item);
        if (!n)
            continue;
        const qint64 id = JsonRead::cut(*n);
        if (id <= 0 || seen.contains(id))
            continue;
        seen.insert(id);
        out.append(id);
    }
    return out;
}

// Keeps distinct, non-empty ids of up to 80 UTF-16 units. The limit of 2000 counts kept ids, so
// skipped items do not use it up.
QStringList readLocalIds(const Json *v)
{
    QStringList out;
    if (!v || !v->is_array())
        return out;
    QSet<QString> seen;
    for (const Json &item : *v) {
        const auto t = JsonRead::text(&item);
        if (!t || t->isEmpty() || t->size() > 80 || seen.contains(*t))
            continue;
        seen.insert(*t);
        out.append(*t);
        if (out.size() == 2000)
            break;
    }
    return out;
}

// Looks in one direction only. With equal sizes and no duplicates that proves the same set; with
// duplicates it does not, as [1,1,2] against [1,2,2] gives true. Short lists are searched
// directly, which spares building a hash set.
template<typename List>
bool sameElements(const List &mine, const List &theirs)
{
    if (mine.size() != theirs.size())
        return false;
    if (mine.size() <= 16) {
        for (const auto &x : theirs)
            if (!mine.contains(x))
                return false;
        return true;
    }
    const QSet<typename List::value_type> set(mine.begin(), mine.end());
    for (const auto &x : theirs)
        if (!set.contains(x))
            return false;
    return true;
}

} // namespace

// An unset member keeps the current value, whereas a set but empty list clears the old one.
SteamPolicy SteamPolicy::copyWith(const Changes &c) const
{
    SteamPolicy p = *this;
    if (c.mode)
        p.mode = *c.mode;
    if (c.blocked)
        p.blocked = *c.blocked;
    if (c.approved)
        p.approved = *c.approved;
    if (c.showLocal)
        p.showLocal = *c.showLocal;
    if (c.showApps)
        p.showApps = *c.showApps;
    if (c.blockedLocal)
        p.blockedLocal = *c.blockedLocal;
    return p;
}

nlohmann::ordered_json SteamPolicy::toJson() const
{
    Json j = Json::object();
    j["mode"] = JsonRead::str(mode);
    Json b = Json::array();
    for (qint64 id : blocked)
        b.push_back(id);
    j["blocked"] = std::move(b);
    Json a = Json::array();
    for (qint64 id : approved)
        a.push_back(id);
    j["approved"] = std::move(a);
    j["showLocal"] = showLocal;
    j["showApps"] = showApps;
    Json l = Json::array();
    for (const QString &id : blockedLocal)
        l.push_back(JsonRead::str(id));
    j["blockedLocal"] = std::move(l);
    return j;
}

SteamPolicy SteamPolicy::fromJson(const nlohmann::ordered_json &value) noexcept
{
    try {
        using namespace JsonRead;
        SteamPolicy p;
        if (!value.is_object())
            return p;
        const Json *m = member(value, "mode");
        p.mode = m && m->is_string() && m->get_ref<const std::string &>() == "approved"
            ? QStringLiteral("approved")
            : QStringLiteral("all");
        p.blocked = readIds(member(value, "blocked"));
        p.approved = readIds(member(value, "approved"));
        const Json *sl = member(value, "showLocal");
        // Only a literal false switches this off; a missing member, null or 0 leaves it on.
        p.showLocal = !(sl && sl->is_boolean() && !sl->get<bool>());
        const Json *sa = member(value, "showApps");
        p.showApps = !(sa && sa->is_boolean() && !sa->get<bool>());
        p.blockedLocal = readLocalIds(member(value, "blockedLocal"));
        return p;
    } catch (...) {
        return SteamPolicy();
    }
}

// Any mode other than "approved" acts as "all". In mode "approved" an empty list therefore hides
// every Steam app, while in "all" an empty blocked list shows every one.
bool SteamPolicy::showsSteamApp(qint64 appId) const
{
    if (mode == QLatin1String("approved"))
        return approved.contains(appId);
    return !blocked.contains(appId);
}

// showApps matters only for entries that are not games; showLocal and the block list apply to both
// kinds.
bool SteamPolicy::showsLocal(const QString &id, bool isGame) const
{
    return showLocal && (isGame || showApps) && !blockedLocal.contains(id);
}

bool SteamPolicy::operator==(const SteamPolicy &other) const
{
    return mode == other.mode && showLocal == other.showLocal && showApps == other.showApps
        && sameElements(blocked, other.blocked) && sameElements(approved, other.approved)
        && sameElements(blockedLocal, other.blockedLocal);
}
