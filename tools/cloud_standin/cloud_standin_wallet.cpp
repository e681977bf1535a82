// The stand-in's site wallets: token wallets of site users, holds capped by
// what a wallet has free, capture and release of holds by ref, and the cash
// reports of the halls.
#include "tools/cloud_standin/cloud_standin.h"

#include "tools/cloud_standin/standin_replies.h"

#include <QTimer>

namespace {

using json = nlohmann::json;
using namespace StandinReplies;

// A whole number of at least `min` under key, or none.
std::optional<qint64> countOf(const json &body, const char *key, qint64 min)
{
    if (!body.is_object())
        return std::nullopt;
    const auto it = body.find(key);
    // Only JSON integers pass: 5.0, "5", true and null all count as missing.
    if (it == body.end() || !it->is_number_integer())
        return std::nullopt;
    const qint64 value = it->get<qint64>();
    return value >= min ? std::optional<qint64>(value) : std::nullopt;
}

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The payload of a ticket ("payload.signature", both base64url), or null.
json ticketPayload(const QString &ticket)
{
    const QStringList parts = ticket.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return nullptr;
    const QByteArray bytes = QByteArray::fromBase64(parts[0].toLatin1(), QByteArray::Base64UrlEncoding);
    // With exceptions off, broken JSON yields a discarded value. That is not an object either, so
    // it ends as null like an array or a number would.
    json payload = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return payload.is_object() ? payload : json(nullptr);
}

} // namespace

// Counts only what is free, since held tokens have already been taken off. An unknown user has 0.
qint64 CloudStandin::walletTokens(const QString &siteUserId) const
{
    const auto it = m_walletTokens.find(siteUserId);
    return it == m_walletTokens.end() ? 0 : it->second;
}

// A hold still waiting in m_walletLanding is not reported until its timer has moved it over.
std::optional<qint64> CloudStandin::heldTokens(const QString &ref) const
{
    const auto it = m_walletHolds.find(ref);
    return it == m_walletHolds.end() ? std::nullopt : std::optional<qint64>(it->second.tokens);
}

qint64 CloudStandin::capturedTokens(const QString &siteUserId) const
{
    const auto it = m_capturedTokens.find(siteUserId);
    return it == m_capturedTokens.end() ? 0 : it->second;
}

// Only settlements that succeeded are logged, so refused ones do not count. A ref that is
// captured, held again and released counts 2.
int CloudStandin::walletSettlements(const QString &ref) const
{
    int n = 0;
    for (const json &call : m_walletCalls) {
        if ((call["kind"] == "capture" || call["kind"] == "release") && textOf(call["body"], "sessionRef") == ref)
            ++n;
    }
    return n;
}

// The nonce and both times are fixed, so the same user and gamenet always give the same ticket.
// The second part is 64 bytes, the length of an Ed25519 signature.
QString CloudStandin::walletTicket(const QString &siteUserId, const QString &gamenetId)
{
    const json payload{{"v", 2},
                       {"kind", "cust"},
                       {"uid", utf8(siteUserId)},
                       {"name", "مشتری سایت"},
                       {"gid", utf8(gamenetId)},
                       {"nonce", utf8(siteUserId + QStringLiteral("-nonce"))},
                       {"iat", 0},
                       {"exp", 0}};
    return QString::fromLatin1(base64Url(QByteArray::fromStdString(payload.dump())) + '.' +
                               base64Url(QByteArray(64, '\0')));
}

// Tokens move from the wallet into a hold, then on to captured or back. From 100, a hold of 30
// leaves 70 free; capturing 20 of it gives 80 free and 20 captured.
void CloudStandin::installWalletRoutes()
{
    hallRoute("POST", QStringLiteral("/brax/wallet/hold"), [this](const HttpRequest &r, const QString &gamenetId) {
        const json body = r.json();
        const json payload = ticketPayload(textOf(body, "ticket"));
        const QString ref = textOf(body, "sessionRef");
        const std::optional<qint64> wanted = countOf(body, "maxTokens", 1);
        // The ticket must name the gamenet that hallRoute passes in, so one hall cannot hold
        // tokens with a ticket issued for another.
        if (payload.is_null() || textOf(payload, "gid") != gamenetId || textOf(payload, "uid").isEmpty())
            return failure(400, "بلیت ورود معتبر نیست");
        if (ref.isEmpty() || !wanted)
            return failure(400, json::array({"sessionRef و maxTokens لازم است"}));
        // The same ref again answers what it holds already.
        if (const auto it = m_walletHolds.find(ref); it != m_walletHolds.end())
            return HttpResponse::json(201, {{"heldTokens", it->second.tokens}});
        // A repeat during the lag finds its hold here and is answered at once. Without this lookup
        // the tokens would be taken twice.
        if (const auto it = m_walletLanding.find(ref); it != m_walletLanding.end())
            return HttpResponse::json(201, {{"heldTokens", it->second.tokens}});
        const QString user = textOf(payload, "uid");
        // A reference into the map, so the subtraction below changes the wallet itself. An unknown
        // user gets an entry of 0.
        qint64 &free = m_walletTokens[user];
        // Wanting 50 with 30 free holds 30, and a negative balance counts as 0. Holding 0 still
        // answers 201 but stores no record, so a later capture or release of that ref gets 404.
        const qint64 held = std::min(*wanted, std::max<qint64>(0, free));
        m_walletCalls.push_back({{"kind", "hold"}, {"body", body}});
        if (held > 0) {
            // Taken off at once even when the hold lands late, so another hold in between cannot
            // claim the same tokens.
            free -= held;
            if (m_walletHoldLagMs <= 0) {
                m_walletHolds[ref] = WalletHoldRecord{user, held};
            } else {
                // Taken late, then answered.
                m_walletLanding[ref] = WalletHoldRecord{user, held};
                QTimer::singleShot(m_walletHoldLagMs, this, [this, ref] {
                    if (const auto it = m_walletLanding.find(ref); it != m_walletLanding.end()) {
                        m_walletHolds[ref] = it->second;
                        m_walletLanding.erase(it);
                    }
                });
                HttpResponse late = HttpResponse::json(201, {{"heldTokens", held}});
                // The 50 ms margin lets the hold land before the caller hears of it: with a lag of
                // 200 the answer is delayed by 250, so a capture sent on that answer finds its
                // hold.
                late.delayMs = m_walletHoldLagMs + 50;
                return late;
            }
        }
        return HttpResponse::json(201, {{"heldTokens", held}});
    });

    hallRoute("POST", QStringLiteral("/brax/wallet/capture"), [this](const HttpRequest &r, const QString &) {
        const json body = r.json();
        const auto hold = m_walletHolds.find(textOf(body, "sessionRef"));
        if (hold == m_walletHolds.end())
            return failure(404, "نگهداشتی با این شناسه پیدا نشد");
        const std::optional<qint64> used = countOf(body, "tokensUsed", 0);
        if (!used)
            return failure(400, json::array({"tokensUsed لازم است"}));
        // Capturing ends the hold: what was not used goes back to the wallet.
        const qint64 taken = std::min(*used, hold->second.tokens);
        // Usage is capped at the hold. Of 30 held, using 20 returns 10, while a reported 40 takes
        // 30 and returns nothing.
        m_walletTokens[hold->second.siteUserId] += hold->second.tokens - taken;
        m_capturedTokens[hold->second.siteUserId] += taken;
        // Erased last, because the lines above still read through this iterator. A second capture
        // of the same ref then gets 404 and moves no tokens.
        m_walletHolds.erase(hold);
        m_walletCalls.push_back({{"kind", "capture"}, {"body", body}});
        return ok();
    });

    hallRoute("POST", QStringLiteral("/brax/wallet/release"), [this](const HttpRequest &r, const QString &) {
        const json body = r.json();
        const auto hold = m_walletHolds.find(textOf(body, "sessionRef"));
        if (hold == m_walletHolds.end())
            return failure(404, "نگهداشتی با این شناسه پیدا نشد");
        // The full hold goes back and the captured total stays as it was.
        m_walletTokens[hold->second.siteUserId] += hold->second.tokens;
        m_walletHolds.erase(hold);
        m_walletCalls.push_back({{"kind", "release"}, {"body", body}});
        return ok();
    });

    // Cash is only recorded in the call log; no wallet or hold changes.
    hallRoute("POST", QStringLiteral("/brax/cash"), [this](const HttpRequest &r, const QString &) {
        const json body = r.json();
        const QString ref = textOf(body, "sessionRef");
        const std::optional<qint64> amount = countOf(body, "amountToman", 1);
        if (ref.isEmpty() || textOf(body, "siteUserId").isEmpty() || !amount)
            return failure(400, json::array({"siteUserId، amountToman و sessionRef لازم است"}));
        // A report sent again is taken once.
        if (m_cashRefs.emplace(ref, *amount).second)
            m_walletCalls.push_back({{"kind", "cash"}, {"body", body}});
        // A repeat gets the same answer as the first report. If its amount differs, the first one
        // stays, as emplace does not overwrite.
        return ok();
    });
}
