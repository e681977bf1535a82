/*
 * Validates an already parsed JSON value and turns it into an UpdateManifest, or answers nothing
 * at the first required part that fails. Required texts come first, then their form, then the
 * address, and last the optional size and notes. No partly filled manifest gets out.
 */
#include "core/update_manifest.h"

#include "core/endpoints.h"
#include "tavrin_lan/json_read.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

using json = nlohmann::json;

// A missing key and a value of another type both answer nothing, so the caller needs one test for
// the two cases.
std::optional<QString> textMember(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::fromJson(const json &value)
{
    // For example "1.4.2+17" and "2" match, while "1..2", "1.4-beta" and "v1.4" do not.
    static const QRegularExpression version(QStringLiteral("^[0-9]+(\\.[0-9]+)*(\\+[0-9]+)?$"));
    static const QRegularExpression sha(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!value.is_object())
        return std::nullopt;
    UpdateManifest m;
    const auto v = textMember(value, "version");
    const auto url = textMember(value, "url");
    const auto sum = textMember(value, "sha256");
    const auto signature = textMember(value, "signature");
    if (!v || !url || !sum || !signature)
        return std::nullopt;
    // The version goes into a file name and a script: digits and dots only.
    if (!version.match(*v).hasMatch() || !sha.match(*sum).hasMatch())
        return std::nullopt;
    const QUrl address(*url, QUrl::StrictMode);
    if (!address.isValid() || !Endpoints::acceptedUrl(*url))
        return std::nullopt;
    m.version = *v;
    m.url = *url;
    // The updater compares this text directly with the lower-case hex it computes, so upper-case
    // digits would read as a wrong hash.
    m.sha256 = sum->toLower();
    m.signature = *signature;
    // A missing or null size leaves 0, which the updater takes as an unknown length.
    if (const json *size = JsonRead::member(value, "size"); size && !size->is_null()) {
        // Another type and a number beyond 64 bits alike make the manifest invalid.
        const std::optional<qint64> n = JsonRead::wholeIn(size);
        if (!n)
            return std::nullopt;
        m.size = *n;
    }
    // Notes are optional: a value that is no array is ignored, and entries that are not strings
    // are skipped without rejecting the manifest.
    if (const auto it = value.find("notes"); it != value.end() && it->is_array()) {
        for (const auto &note : *it) {
            if (note.is_string())
                m.notes.append(QString::fromStdString(note.get<std::string>()));
        }
    }
    return m;
}
