/*
 * Supplies the fixed texts and colours of each guest kind. A table of UTF-8 literals is converted
 * to Qt strings once, on the first lookup, and later lookups return references into that converted
 * list. The tables are indexed by the enum's value, so their rows must stay in its order.
 */
#include "core/iso/npc_kind.h"

#include <vector>

namespace {

// Raw form of NpcInfo. The lines are a vector because the kinds have different numbers of them,
// four for the scientist and three for the others.
struct KindText
{
    const char *name;
    quint32 color;
    std::vector<const char *> lines;
};

const KindText &textOf(NpcKind kind)
{
    static const KindText kinds[npcKindCount] = {
        {"دانشمند دیوانه", 0xFF22D3EE, {"فرضیه: اگه این راند رو ببرم، جهانهای موازی هم تشویقم میکنن!", "علم دقیق میگه پینگ بالا فقط حسادت سرورهاست… پرتاب!", "یه ربات ساختم که فقط نوشابه بیاره؛ آخرش خودش همه رو خورد.", "کار نمیکنه؟ طبیعیه. علم یعنی ۹۹ بار شکست و یک بار لگ!"}},
        {"نوجوان دستپاچه", 0xFFFACC15, {"ا-ا-اینجا همیشه اینقدر شلوغه؟ من فقط اومدم یه راند بازی کنم!", "گفتم آخرین راند… دروغ نبود؛ آخرین راندِ این ساعت بود!", "ن-نگاه نکنید، دارم تمرین میکنم تا حرفهای شم."}},
        {"کماندوی نقابدار", 0xFFEF4444, {"…هدف: آخرین بستهٔ چیپس. عملیات شروع شد.", "سکوت رادیویی. فقط صدای کلیک موس باقی میماند.", "پشتم رو بپایید؛ من جلوی صف نوشابهام."}},
        {"فرمانده ریشو", 0xFF84CC16, {"بچهها، تیم رو جمع کنید؛ نقشه سادهست: بازی، برد، قهوه.", "این رو من بیست سال پیش هم بلد بودم؛ فقط ماوسها فرق کرده.", "ساعت شلوغیه؛ هر کس سیستم نداره، تو صف بایسته!"}},
        {"اسبمرد", 0xFFF97316, {"نوشیدنی دیگهای هم هست؟ فقط برای دقت نشونهگیری…", "میگن بازی وقت تلفکنیه؛ من وقت رو به ۶۰ فریم تبدیل میکنم.", "یه راند دیگه، بعد جدی میرم زندگی رو درست کنم… فردا."}},
        {"ربات ولگرد", 0xFFA78BFA, {"بیپبوپ! لگ تشخیص داده شد؛ مقصر شما هستید.", "شارژ ۱۰۰٪. انگیزهٔ کار ۰٪. انگیزهٔ بازی ۱۰۰٪.", "آمار میگه داغترین نقطهٔ سالن همینجاست."}},
    };
    return kinds[static_cast<int>(kind)];
}

} // namespace

QString toText(NpcKind kind)
{
    // Must match the enum in order and length, since the index is not checked: teen is 1 and gives
    // "NpcKind.teen".
    static const char *const names[] = {"scientist", "teen", "commando", "commander", "horseman", "robot"};
    return QStringLiteral("NpcKind.") + QLatin1String(names[static_cast<int>(kind)]);
}

const NpcInfo &NpcInfo::of(NpcKind kind)
{
    // Built by the first call and not changed afterwards, so a returned reference stays valid
    // until the program's statics are destroyed. Looping up to npcKindCount gives each valid kind
    // an entry.
    static const std::vector<NpcInfo> infos = [] {
        std::vector<NpcInfo> all;
        for (int k = 0; k < npcKindCount; ++k) {
            const KindText &t = textOf(static_cast<NpcKind>(k));
            NpcInfo info;
            info.name = QString::fromUtf8(t.name);
            info.color = t.color;
            for (const char *line : t.lines)
                info.lines.push_back(QString::fromUtf8(line));
            all.push_back(info);
        }
        return all;
    }();
    return infos[static_cast<std::size_t>(kind)];
}
