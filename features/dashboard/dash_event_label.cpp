/*
 * Turns an agent event into one line of text by its kind; of the known kinds, only command and
 * alert add the event's data.
 */
#include "features/dashboard/dash_event_label.h"

QString dashEventLabel(const AgentEvent &event)
{
    const QString &data = event.data;
    if (event.kind == QLatin1String("paired"))
        return QStringLiteral("جفت شد");
    if (event.kind == QLatin1String("command"))
        return QStringLiteral("فرمان: ") + data;
    if (event.kind == QLatin1String("alert"))
        return QStringLiteral("هشدار: ") + data;
    if (event.kind == QLatin1String("agent-drop"))
        return QStringLiteral("قطع ارتباط حین نشست باز");
    if (event.kind == QLatin1String("login"))
        return QStringLiteral("ورود مشتری");
    if (event.kind == QLatin1String("logout"))
        return QStringLiteral("خروج مشتری");
    // An unknown kind "x" with data "y" gives "x: y", and with empty data just "x".
    return data.isEmpty() ? event.kind : event.kind + QStringLiteral(": ") + data;
}
