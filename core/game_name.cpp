#include "core/game_name.h"

namespace {

constexpr int kMaxGameName = 60;

} // namespace

QString normalizeGameName(const QString &name)
{
    QString n = name.simplified();
    if (n.size() > kMaxGameName) {
        qsizetype cut = kMaxGameName;
        // Never split a character made of two UTF-16 units.
        if (n.at(cut - 1).isHighSurrogate())
            --cut;
        n = n.left(cut).trimmed();
    }
    return n;
}
