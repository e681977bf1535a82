// Update manifests: the reader over one parsed value and its members; a
// manifest it takes has the forms it promises and reads back to itself.
#include "core/endpoints.h"
#include "core/update_manifest.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

using Json = nlohmann::json;

// An accepted manifest has to pass the pattern checks and the round trip; a refused one just
// returns, and any broken promise aborts so that the fuzzer records the input.
void read(const Json &v)
{
    // "1.2.3+45" matches, while "1..2" and "1.2+" do not.
    static const QRegularExpression version(QStringLiteral("^[0-9]+(\\.[0-9]+)*(\\+[0-9]+)?$"));
    static const QRegularExpression sha(QStringLiteral("^[0-9a-f]{64}$"));
    const auto m = UpdateManifest::fromJson(v);
    if (!m)
        return;
    if (!version.match(m->version).hasMatch() || !sha.match(m->sha256).hasMatch()
        || !Endpoints::acceptedUrl(m->url))
        std::abort();
    Json notes = Json::array();
    for (const QString &note : m->notes)
        notes.push_back(note.toStdString());
    const Json again{{"version", m->version.toStdString()}, {"url", m->url.toStdString()},
                     {"sha256", m->sha256.toStdString()},   {"signature", m->signature.toStdString()},
                     {"size", m->size},                     {"notes", notes}};
    // Both sides are optionals, so a rebuilt manifest that the reader refuses also differs from m
    // and aborts.
    if (UpdateManifest::fromJson(again) != m)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // With exceptions turned off, malformed input comes back as a discarded value.
    const Json v = Json::parse(data, data + size, nullptr, false);
    if (v.is_discarded())
        return 0;
    read(v);
    // Goes one level down, into array elements or object members.
    if (v.is_structured())
        for (const auto &member : v)
            read(member);
    return 0;
}
