/*
 * Puts typed getters and setters over one QSettings object. The two factories choose where it is
 * stored and hand it to the private constructor, which takes ownership. Switches and numbers are
 * read through their text form, so a value reads the same whether the store kept its type or only
 * a string.
 */
#include "core/preferences.h"

#include <QSettings>

std::unique_ptr<Preferences> Preferences::openUser()
{
    // Plain new, because make_unique cannot reach the private constructor.
    return std::unique_ptr<Preferences>(new Preferences(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavrin Games"), QStringLiteral("Tavrin Brax"))));
}

std::unique_ptr<Preferences> Preferences::openFile(const QString &path)
{
    return std::unique_ptr<Preferences>(new Preferences(std::make_unique<QSettings>(path, QSettings::IniFormat)));
}

Preferences::Preferences(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}

// Defined here because deleting the QSettings needs its full type, which the header only declares.
Preferences::~Preferences() = default;

bool Preferences::contains(const QString &key) const
{
    return m_settings->contains(key);
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool Preferences::getBool(const QString &key, bool fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return fallback;
    // INI files hand booleans back as the texts "true" and "false".
    const QString text = v.toString().trimmed().toLower();
    // After trimming and lower-casing, " TRUE " and 1 both count as true, while "yes" matches
    // neither pair and gives the fallback.
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    // The whole text must be a decimal integer in 64 bits: " 42 " reads as 42, "12.5" gives none.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

void Preferences::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
}

void Preferences::setBool(const QString &key, bool value)
{
    m_settings->setValue(key, value);
}

void Preferences::setInt(const QString &key, qint64 value)
{
    m_settings->setValue(key, value);
}

void Preferences::remove(const QString &key)
{
    m_settings->remove(key);
}

void Preferences::sync()
{
    m_settings->sync();
}
