/*
 * Maps each slide kind to its Persian label and to a fixed text name.
 */
#include "features/tv/tv_slide.h"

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
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new kind lacks a case.
    return QString();
}

// Needs a case for every new kind, just like the label function above.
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
    return QString();
}
