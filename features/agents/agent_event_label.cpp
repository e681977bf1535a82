/*
 * Translates the kind of a logged agent event into the Persian name shown to the user, by a lookup
 * in a fixed table.
 */
#include "features/agents/agent_event_label.h"

#include <QHash>

QString agentEventLabel(const QString &kind)
{
    // Built once, on the first call, and shared by all later ones.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("update-requested"), QStringLiteral("درخواست بهروزرسانی")},
        {QStringLiteral("paired"), QStringLiteral("جفتسازی")},
        {QStringLiteral("login"), QStringLiteral("ورود مشتری")},
        {QStringLiteral("session-closed"), QStringLiteral("پایان نشست")},
        {QStringLiteral("admin-exit"), QStringLiteral("خروج مدیر")},
        {QStringLiteral("admin-fail"), QStringLiteral("رمز مدیر اشتباه")},
        {QStringLiteral("admin-config"), QStringLiteral("رمز مدیر")},
        {QStringLiteral("command"), QStringLiteral("فرمان")},
        {QStringLiteral("alert"), QStringLiteral("هشدار سلامت")},
        {QStringLiteral("agent-drop"), QStringLiteral("قطع ارتباط حین نشست")},
        {QStringLiteral("error"), QStringLiteral("خطا")},
    };
    // The second argument is the fallback, so an unlisted kind comes back unchanged instead of as
    // an empty text.
    return labels.value(kind, kind);
}
