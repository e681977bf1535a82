// The stand-in's update service: a signed manifest of the offered version and
// its installer, with faults to script.
#include "tools/cloud_standin/cloud_standin.h"

#include "tools/cloud_standin/standin_keys.h"
#include "tools/cloud_standin/standin_replies.h"

#include <QCryptographicHash>

namespace {

using json = nlohmann::json;
using namespace StandinReplies;

} // namespace

// An empty version means that nothing is offered, and both update routes then answer 404.
void CloudStandin::offerUpdate(const QString &version, QByteArray installer, const QStringList &notes)
{
    m_updateVersion = version;
    m_installer = std::move(installer);
    m_updateNotes = notes;
}

QString CloudStandin::updatePublicKey() const
{
    return QString::fromLatin1(StandinKeys::publicKey(m_updateKey).toBase64());
}

// Built anew for each request from the stored installer and the current fault, so hash, size and
// signature follow a change of either.
json CloudStandin::updateManifest() const
{
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(m_installer, QCryptographicHash::Sha256).toHex());
    // The signed text is tag, version and hex hash joined by "|". Size, url and notes are not part
    // of it, so the size faults below leave the signature valid.
    const QByteArray signedText = (m_updateTag + QLatin1Char('|') + m_updateVersion + QLatin1Char('|') + sha).toUtf8();
    // For badSignature the key signs a text with one more letter, which gives a well-formed
    // signature that does not match the manifest.
    const QByteArray signature =
        StandinKeys::sign(m_updateKey, m_updateFault == UpdateFault::badSignature ? signedText + "x" : signedText);
    // For an installer of 1000 bytes, oversize announces 999, so the download runs past the
    // promised size, and wrongSize announces 1001, so it ends short.
    qint64 size = m_installer.size();
    if (m_updateFault == UpdateFault::oversize)
        size -= 1;
    else if (m_updateFault == UpdateFault::wrongSize)
        size += 1;
    json notes = json::array();
    for (const QString &note : m_updateNotes)
        notes.push_back(utf8(note));
    return {{"version", utf8(m_updateVersion)},
            {"url", utf8(baseUrl() + QStringLiteral("/desktop/installer/") + m_updateVersion)},
            {"sha256", sha.toStdString()},
            {"signature", signature.toBase64().toStdString()},
            {"size", size},
            {"notes", notes}};
}

void CloudStandin::installUpdateRoutes()
{
    // updatePublicKey depends on this key, so it has to be read after the routes are installed.
    m_updateKey = StandinKeys::newKey();

    m_http->route("GET", QStringLiteral("/desktop/brax-latest.json"), [this](const HttpRequest &) {
        if (m_updateVersion.isEmpty())
            return failure(404, "هیچ نسخه ای منتشر نشده است");
        return HttpResponse::json(200, updateManifest());
    });

    m_http->route("GET", QStringLiteral("/desktop/installer/{version}"), [this](const HttpRequest &r) {
        if (m_updateVersion.isEmpty() || r.params.value(0) != m_updateVersion || m_updateFault == UpdateFault::notFound)
            return failure(404, "فایل پیدا نشد");
        HttpResponse answer;
        answer.contentType = "application/octet-stream";
        answer.body = m_installer;
        // The faults change only the answer's own body, so m_installer stays whole for later
        // requests and for the manifest's hash.
        switch (m_updateFault) {
        case UpdateFault::wrongBytes:
            // XOR with a nonzero value always changes the middle byte and keeps the length, so the
            // size still matches while the hash does not. An empty body has no byte to change.
            if (!answer.body.isEmpty())
                answer.body[answer.body.size() / 2] = char(answer.body[answer.body.size() / 2] ^ 0x5A);
            break;
        case UpdateFault::stall:
            // Half the body, at most 4096 bytes: 1000 bytes stall after 500, and a megabyte after
            // 4096.
            answer.stallAfter = std::min<qsizetype>(answer.body.size() / 2, 4096);
            break;
        // oversize sets noLength as well, on top of the manifest size that is one byte too small.
        case UpdateFault::noLength:
        case UpdateFault::oversize:
            answer.noLength = true;
            break;
        default:
            break;
        }
        return answer;
    });
}
