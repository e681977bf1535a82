#pragma once

#include <QString>

#include <optional>

// What a slide of the news deck is; the order picks the deck's accent.
enum class TvSlideKind { ad, news, article, review, story };

// "تبلیغ", "خبر", "مقاله", "نقد", "استوری".
QString tvSlideKindLabel(TvSlideKind kind);
// "TvSlideKind." followed by the member's name.
QString tvSlideKindName(TvSlideKind kind);

// One slide of the news deck.
struct TvSlide
{
    TvSlideKind kind = TvSlideKind::ad;
    QString title;
    QString text;
    // An absolute http or https URL of the picture; none for drawn art only.
    std::optional<QString> image;
    // The drawn background (TvArtPainter), 0..5.
    int art = 0;
    // The tag of the slide's corner pill.
    QString label;

    bool operator==(const TvSlide &) const = default;
};
