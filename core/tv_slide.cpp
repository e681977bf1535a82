/*
 * Supplies the fixed content of the news deck: two texts for each slide kind, and the list of
 * built-in slides. The two lookups are pure functions of the enum value and share no state. The
 * list is built on the first call and then handed out by const reference, so callers read one
 * shared copy and must copy it before changing anything.
 */
#include "core/tv_slide.h"

QString tvSlideKindLabel(TvSlideKind kind)
{
    switch (kind) {
    case TvSlideKind::ad:
        return QStringLiteral("تبلیغ");
    case TvSlideKind::news:
        return QStringLiteral("خبر");
    case TvSlideKind::article:
        return QStringLiteral("مقاله");
    case TvSlideKind::review:
        return QStringLiteral("نقد");
    case TvSlideKind::story:
        return QStringLiteral("استوری");
    }
    // Reached only by a value cast from outside the enum; it gives a null string. The switch has
    // no default, so compilers that check enum switches can warn when a new kind has no text.
    return {};
}

QString tvSlideKindName(TvSlideKind kind)
{
    switch (kind) {
    case TvSlideKind::ad:
        return QStringLiteral("TvSlideKind.ad");
    case TvSlideKind::news:
        return QStringLiteral("TvSlideKind.news");
    case TvSlideKind::article:
        return QStringLiteral("TvSlideKind.article");
    case TvSlideKind::review:
        return QStringLiteral("TvSlideKind.review");
    case TvSlideKind::story:
        return QStringLiteral("TvSlideKind.story");
    }
    return {};
}

const QList<TvSlide> &tvBuiltInSlides()
{
    // A function-local static is initialised once, even with concurrent first calls, and the
    // returned reference stays valid until static objects are destroyed at exit. The fourth value
    // of each entry is the art number, running 0 to 5 in list order.
    static const QList<TvSlide> slides = {
        {TvSlideKind::ad, QStringLiteral("گیمنت نزدیکت را پیدا کن"),
         QStringLiteral("روی نقشهٔ تاورین گیمنتهای اطراف را ببین، مسیر بگیر و سیستمت را از قبل رزرو کن."),
         std::nullopt, 0, QStringLiteral("تاورین")},
        {TvSlideKind::ad, QStringLiteral("فروشگاه گیمرها"),
         QStringLiteral("لوازم گیمینگ از فروشندههای مطمئن، با پرداخت امن و پشتیبانی واقعی."), std::nullopt, 1,
         QStringLiteral("فروشگاه")},
        {TvSlideKind::article, QStringLiteral("مجلهٔ گیم تاورین"),
         QStringLiteral("نقد و مقاله و خبر بازیها به فارسی، با امتیاز کاربرها."), std::nullopt, 2,
         QStringLiteral("مجلهٔ گیم")},
        {TvSlideKind::ad, QStringLiteral("با تیمت حرف بزن"),
         QStringLiteral("چت و تماس صوتی مخصوص گیمرها، با حذف نویز و اتاقهای دوستانه."), std::nullopt, 3,
         QStringLiteral("اپ گیمرها")},
        {TvSlideKind::ad, QStringLiteral("رکورد بزن، جایزه ببر"),
         QStringLiteral("بازی مهارتی رایگان تاورین را امتحان کن و با بهترین رکورد جایزه بگیر."), std::nullopt, 4,
         QStringLiteral("بازی رایگان")},
        {TvSlideKind::ad, QStringLiteral("دنیای گیم در تاورین"),
         QStringLiteral("همهٔ گیمنتها، بازیها و گیمرها در یک سکو."), std::nullopt, 5, QStringLiteral("tavrin.ir")},
    };
    return slides;
}
