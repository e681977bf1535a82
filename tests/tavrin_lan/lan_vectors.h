#pragma once

// The agent link's golden vectors (tests/data/lan_vectors.json), shared by the
// tests of this folder and by anything else that checks the wire contract.
#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

inline const nlohmann::ordered_json &lanVectors()
{
    static const nlohmann::ordered_json vectors = [] {
        std::ifstream in(BRAX_SOURCE_DIR "/tests/data/lan_vectors.json");
        if (!in)
            throw std::runtime_error("tests/data/lan_vectors.json is missing");
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::ordered_json::parse(text.str());
    }();
    return vectors;
}

inline QString vstr(const nlohmann::ordered_json &v)
{
    return QString::fromStdString(v.get<std::string>());
}

inline QByteArray vhex(const nlohmann::ordered_json &v)
{
    return QByteArray::fromHex(QByteArray::fromStdString(v.get<std::string>()));
}

// Temporarily sets (or clears) an environment variable.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name)
    {
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had = false;
    QByteArray m_old;
};
