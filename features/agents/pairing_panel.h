#pragma once

#include "ui/glass/glass_panel.h"

#include <QDateTime>

#include <functional>
#include <optional>

class PrimaryButton;
class TapArea;
class TextView;

// Where a PC is added: the pairing code, large and left to right, with the
// time it has left (a tap copies it), or while there is none a button for a
// new code, usable only while the server listens.
class PairingPanel : public GlassPanel
{
    Q_OBJECT

public:
    using Toast = std::function<void(const QString &message, bool error)>;

    PairingPanel(std::function<void()> newCode, Toast toast, QWidget *parent = nullptr);

    // code: the valid code and its expiry, or none.
    void setState(const std::optional<std::pair<QString, QDateTime>> &code, bool running, const QDateTime &now);

    // «۱:۰۵ مانده» for 65 seconds.
    static QString timeLeftText(qint64 seconds);

    QString code() const { return m_code; }
    QString timeLeft() const;
    TapArea *codeBox() const { return m_box; }
    PrimaryButton *newCodeButton() const { return m_new; }

private:
    std::function<void()> m_newCode;
    Toast m_toast;
    QString m_code;
    std::optional<bool> m_running;
    QWidget *m_codeHost;
    TapArea *m_box;
    TextView *m_left;
    PrimaryButton *m_new;
};
