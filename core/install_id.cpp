/*
 * Returns the install id kept in the preferences; when it is missing or empty, a new random one is
 * made and stored first.
 */
#include "core/install_id.h"

#include "base/crypto.h"
#include "core/preferences.h"

namespace {

const QString installIdKey = QStringLiteral("launcher.deviceId");

} // namespace

QString ensureInstallId(Preferences &prefs)
{
    if (const auto stored = prefs.getString(installIdKey); stored && !stored->isEmpty())
        return *stored;
    const QString id = QString::fromLatin1(Crypto::randomBytes(16).toHex());
    prefs.setString(installIdKey, id);
    return id;
}
