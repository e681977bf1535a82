#pragma once

#include <QList>
#include <QString>

#include <optional>

// What a slide of the TV wall's news deck is; the order is kept (the deck
// picks its accent by the index).
enum class TvSlideKind
{
    ad,
    news,
    article,
    review,
    story,
};

// The tag shown in a slide's corner pill ("خبر", ...).
QString tvSlideKindLabel(TvSlideKind kind);
// "TvSlideKind." and the member's name.
QString tvSlideKindName(TvSlideKind kind);

// One slide of the news deck.
struct TvSlide
{
    TvSlideKind kind = TvSlideKind::ad;
    QString title;
    QString text;
    // An absolute http(s) address of the picture; none: drawn art only.
    std::optional<QString> image;
    // The drawn background (0..5) shown without a picture or while it loads.
    int art = 0;
    QString label;

    bool operator==(const TvSlide &) const = default;
};

// The six built-in promotion slides, in order.
const QList<TvSlide> &tvBuiltInSlides();
