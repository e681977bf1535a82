#pragma once

#include "core/api_client.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class AppField;
class BraxApp;
class GateFrame;
class OtpField;
class PrimaryButton;
class Shake;
class SlidingTabs;
class TextButton;
class TextController;
class TextView;

// Sign-in with the maker's account: by e-mail address or mobile number and
// password, or by a one-time code sent by SMS. A success stores the tokens in
// the session and starts the gate; the start-up flow moves on by itself.
class LoginScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int passwordTab = 0;
    static constexpr int smsTab = 1;
    static constexpr int codeLength = 5;
    static constexpr int resendSeconds = 60;

    explicit LoginScreen(BraxApp &app, QWidget *parent = nullptr);
    ~LoginScreen() override;

    int tab() const { return m_tab; }
    bool codeSent() const { return m_codeSent; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    int resendLeft() const { return m_resendLeft; }
    QString code() const { return m_code; }

    // Chooses a tab; clears the error, keeps what was typed.
    void setTab(int tab);
    // Requests an SMS code to the typed number.
    void sendOtp();
    // Signs in with the number and the code.
    void verifyOtp();
    // Signs in with the identifier and the password.
    void signInWithPassword();

    TextController *identifierText() const { return m_identifier; }
    TextController *passwordText() const { return m_password; }
    TextController *phoneText() const { return m_phone; }
    SlidingTabs *tabs() const { return m_tabs; }
    AppField *identifierField() const { return m_identifierField; }
    AppField *passwordField() const { return m_passwordField; }
    AppField *phoneField() const { return m_phoneField; }
    OtpField *codeField() const { return m_codeField; }
    TextView *codeSentLine() const { return m_codeLine; }
    PrimaryButton *signInButton() const { return m_signIn; }
    PrimaryButton *sendButton() const { return m_send; }
    PrimaryButton *verifyButton() const { return m_verify; }
    TextButton *resendButton() const { return m_resend; }
    TextButton *registerLink() const { return m_registerLink; }
    TextButton *forgotLink() const { return m_forgotLink; }
    TextView *errorLine() const { return m_errorLine; }
    Shake *errorShake() const { return m_shake; }
    GateFrame *frame() const { return m_frame; }
    // The resend countdown's step (1 s; shorter in tests).
    void setResendTickMs(int ms) { m_resendTimer.setInterval(ms); }
    QTimer *resendTimer() { return &m_resendTimer; }

private:
    using Request = std::function<void(QObject *context, ApiCallback<TokenPair> done)>;
    // The common road of both sign-ins.
    void runSignIn(Request request);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void startResendCountdown();
    void onResendTick();
    // Shows the form of the tab and state, and the texts that follow them.
    void refresh();
    // The number the code was sent to, as shown.
    QString shownNumber() const;

    BraxApp &m_app;
    int m_tab = passwordTab;
    bool m_codeSent = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    int m_errorCount = 0;
    int m_resendLeft = 0;
    QString m_code;
    QTimer m_resendTimer;

    TextController *m_identifier;
    TextController *m_password;
    TextController *m_phone;
    GateFrame *m_frame;
    SlidingTabs *m_tabs;
    QWidget *m_passwordForm;
    QWidget *m_phoneForm;
    QWidget *m_codeForm;
    AppField *m_identifierField;
    AppField *m_passwordField;
    AppField *m_phoneField;
    OtpField *m_codeField;
    TextView *m_codeLine;
    PrimaryButton *m_signIn;
    PrimaryButton *m_send;
    PrimaryButton *m_verify;
    TextButton *m_resend;
    QWidget *m_errorBox;
    TextView *m_errorLine;
    Shake *m_shake;
    TextButton *m_registerLink;
    TextButton *m_forgotLink;
};
