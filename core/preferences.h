#pragma once

#include <optional>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The user's key/value preferences store ("brax.*", "launcher.*", ...).
// The program uses the per-user settings; tests open one on a temporary file.
class Preferences
{
public:
    // The per-user store of this program.
    static std::unique_ptr<Preferences> openUser();
    // A store kept in one INI file (tests, tools).
    static std::unique_ptr<Preferences> openFile(const QString &path);

    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    bool contains(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    // Absent or unreadable values answer the fallback.
    bool getBool(const QString &key, bool fallback) const;
    std::optional<qint64> getInt(const QString &key) const;

    void setString(const QString &key, const QString &value);
    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void remove(const QString &key);
    // Writes pending changes to storage now.
    void sync();

private:
    explicit Preferences(std::unique_ptr<QSettings> settings);
    std::unique_ptr<QSettings> m_settings;
};
