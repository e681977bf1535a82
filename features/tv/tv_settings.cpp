/*
 * Loads and saves the TV settings as text values in the store's meta table, with the switches
 * written as "1" or "0". Both directions share the key constants below, so a key changed there
 * changes for reading and writing together.
 */
#include "features/tv/tv_settings.h"

#include "core/store.h"
#include "core/tv_notice.h"

namespace {

const QString kMessage = QStringLiteral("tv.message");
const QString kRotate = QStringLiteral("tv.rotate");
const QString kGames = QStringLiteral("tv.games");
const QString kGuests = QStringLiteral("npc.on");
const QString kCity = QStringLiteral("tv.city");

bool flag(BraxStore &store, const QString &key)
{
    // A missing key counts as on, because it reads as an empty string, which differs from "0". Any
    // other text is on as well.
    return store.getMeta(key).value_or(QString()) != QLatin1String("0");
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TvSettings TvSettings::load(BraxStore &store)
{
    TvSettings s;
    s.message = store.getMeta(kMessage).value_or(QString());
    s.rotate = flag(store, kRotate);
    s.showGames = flag(store, kGames);
    s.guests = flag(store, kGuests);
    s.city = flag(store, kCity);
    return s;
}

void TvSettings::save(const TvSettings &settings, BraxStore &store)
{
    // The cut applies to the stored text only; the caller's settings object keeps its full message
    // until it is loaded again.
    store.setMeta(kMessage, cutUtf16(settings.message, maxMessageLength));
    store.setMeta(kRotate, flagText(settings.rotate));
    store.setMeta(kGames, flagText(settings.showGames));
    store.setMeta(kGuests, flagText(settings.guests));
    store.setMeta(kCity, flagText(settings.city));
}

TvSettings TvSettings::copyWith(const Changes &changes) const
{
    TvSettings s = *this;
    // The test is whether a change was given, not its value, so an empty message or a false switch
    // is still applied.
    if (changes.message)
        s.message = *changes.message;
    if (changes.rotate)
        s.rotate = *changes.rotate;
    if (changes.showGames)
        s.showGames = *changes.showGames;
    if (changes.guests)
        s.guests = *changes.guests;
    if (changes.city)
        s.city = *changes.city;
    return s;
}
