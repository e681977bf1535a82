// Customer login tickets. The input is a ticket's payload: it is signed with a
// key of this target, so that the payload's reading is reached, and checked
// at the edges of time; the input as a whole ticket text is checked too.
#include "tavrin_lan/customer_ticket.h"
#include "tools/cloud_standin/standin_keys.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// The stand-in's demo gamenet, for which the seeds were issued.
const QString kGamenet = QStringLiteral("demo-gamenet");

const QByteArray &privateKey()
{
    static const QByteArray key(32, '\x2a');
    return key;
}

const QByteArray &publicKey()
{
    static const QByteArray key = StandinKeys::publicKey(privateKey());
    return key;
}

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

void check(const QString &ticket, qint64 nowMs)
{
    const auto data = CustomerTicketData::verify(ticket, kGamenet, nowMs, publicKey());
    if (data && data->ticket != ticket)
        std::abort();
    // A ticket is taken for one gamenet only.
    if (data && CustomerTicketData::verify(ticket, QStringLiteral("another"), nowMs, publicKey()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString ticket =
        QString::fromLatin1(base64Url(payload) + '.' + base64Url(StandinKeys::sign(privateKey(), payload)));

    // While it is valid (a second after its issue), and at the edges of time.
    qint64 issued = 0;
    const auto j = nlohmann::json::parse(payload.begin(), payload.end(), nullptr, false);
    if (j.is_object() && j.contains("iat") && j["iat"].is_number_integer() && !j["iat"].is_number_unsigned()) {
        const auto iat = j["iat"].get<std::int64_t>();
        if (iat > -1000000000000 && iat < 1000000000000)
            issued = iat * 1000 + 1000;
    }
    for (const qint64 now : {issued, qint64(0), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
        check(ticket, now);

    // The input as a ticket text, signed or not.
    check(QString::fromUtf8(payload), issued);
    return 0;
}
