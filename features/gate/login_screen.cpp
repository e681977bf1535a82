/*
 * Shows the sign-in forms and turns what is typed into API requests. The state sits in a few
 * members (tab, code sent, busy, error, seconds left) and refresh redraws the widgets from them,
 * so a change shows once refresh has run. Both sign-ins end in runSignIn, which stores the tokens
 * and then calls afterLogin; sendOtp has to succeed once before the code form appears. A running
 * request sets m_busy, and the three request methods return at once while it is set.
 */
#include "features/gate/login_screen.h"

#include "core/brax_app.h"
#include "core/digits.h"
#include "core/endpoints.h"
#include "core/safe_call.h"
#include "core/session.h"
#include "features/common/sliding_tabs.h"
#include "features/gate/gate_frame.h"
#include "ui/brand/logo_mark.h"
#include "ui/buttons/primary_button.h"
#include "ui/buttons/text_button.h"
#include "ui/fields/app_field.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/otp_field.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/desktop_open.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/motion/shake.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The forms share a 14 px gap between their rows; the outer content column has none and adds its
// gaps by hand.
QVBoxLayout *formColumn(QWidget *form)
{
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    return column;
}

} // namespace

// The text controllers are made first because the fields below are built on them. What was typed
// lives in them and so outlasts a change of tab.
LoginScreen::LoginScreen(BraxApp &app, QWidget *parent)
    : QWidget(parent),
      m_app(app),
      m_identifier(new TextController(QString(), this)),
      m_password(new TextController(QString(), this)),
      m_phone(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("login"));
    m_resendTimer.setInterval(1000);
    connect(&m_resendTimer, &QTimer::timeout, this, &LoginScreen::onResendTick);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *logo = new LogoMark(92);
    logo->setCornerRadius(26);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *name = new TextView(QStringLiteral("Tavrin Brax"), appTextStyle(26).withWeight(900).withHeight(1.4),
                              &LauncherPalette::text);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    name->setDirection(Qt::LeftToRight);
    column->addWidget(name);
    auto *subtitle = new TextView(QStringLiteral("با حساب تاورین وارد شو و گیمنتت را مدیریت کن"),
                                  TextRole::body().withHeight(1.7), &LauncherPalette::textMuted);
    subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    subtitle->setWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(22);

    m_tabs = new SlidingTabs({QStringLiteral("رمز عبور"), QStringLiteral("کد پیامکی")},
                             {QStringLiteral("lock"), QStringLiteral("sms")}, m_tab, [this](int i) { setTab(i); });
    m_tabs->setObjectName(QStringLiteral("login-tabs"));
    column->addWidget(m_tabs);
    column->addSpacing(20);

    // Password tab.
    m_passwordForm = new QWidget;
    QVBoxLayout *passwordColumn = formColumn(m_passwordForm);
    m_identifierField = new AppField(QStringLiteral("ایمیل یا شمارهٔ موبایل"), m_identifier, QStringLiteral("person"));
    m_identifierField->setObjectName(QStringLiteral("identifier"));
    m_identifierField->setInputAction(AppField::InputAction::next);
    m_identifierField->setInputHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    passwordColumn->addWidget(m_identifierField);
    m_passwordField = new AppField(QStringLiteral("رمز عبور"), m_password, QStringLiteral("key"));
    m_passwordField->setObjectName(QStringLiteral("password"));
    m_passwordField->setObscure(true);
    m_passwordField->setInputAction(AppField::InputAction::done);
    m_passwordField->setOnSubmit([this](const QString &) { signInWithPassword(); });
    passwordColumn->addWidget(m_passwordField);
    passwordColumn->addSpacing(6);
    m_signIn = new PrimaryButton(QStringLiteral("ورود"), [this] { signInWithPassword(); });
    m_signIn->setObjectName(QStringLiteral("sign-in"));
    m_signIn->setIcon(QStringLiteral("login"));
    passwordColumn->addWidget(m_signIn);
    column->addWidget(m_passwordForm);

    // SMS tab before a code was sent.
    m_phoneForm = new QWidget;
    QVBoxLayout *phoneColumn = formColumn(m_phoneForm);
    m_phoneField = new AppField(QStringLiteral("شمارهٔ موبایل"), m_phone, QStringLiteral("phone_iphone"));
    m_phoneField->setObjectName(QStringLiteral("phone"));
    m_phoneField->setInputHints(Qt::ImhDialableCharactersOnly);
    m_phoneField->setInputAction(AppField::InputAction::done);
    m_phoneField->setOnSubmit([this](const QString &) { sendOtp(); });
    phoneColumn->addWidget(m_phoneField);
    phoneColumn->addSpacing(6);
    m_send = new PrimaryButton(QStringLiteral("ارسال کد"), [this] { sendOtp(); });
    m_send->setObjectName(QStringLiteral("send-code"));
    m_send->setIcon(QStringLiteral("send"));
    phoneColumn->addWidget(m_send);
    column->addWidget(m_phoneForm);

    // SMS tab once a code was sent.
    m_codeForm = new QWidget;
    QVBoxLayout *codeColumn = formColumn(m_codeForm);
    m_codeLine = new TextView(QString(), TextRole::body().withHeight(1.7), &LauncherPalette::textMuted);
    m_codeLine->setObjectName(QStringLiteral("code-sent"));
    m_codeLine->setWrap(true);
    m_codeLine->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    codeColumn->addWidget(m_codeLine);
    m_codeField = new OtpField(codeLength);
    m_codeField->setObjectName(QStringLiteral("code"));
    codeColumn->addWidget(m_codeField, 0, Qt::AlignHCenter);
    // verifyOtp reads m_code, not the field, so this copy must hold the last digit before a
    // verification starts.
    connect(m_codeField, &OtpField::changed, this, [this](const QString &digits) { m_code = digits; });
    connect(m_codeField, &OtpField::completed, this, [this] {
        // A verification already running is not started twice.
        if (!m_busy)
            callSafely("LoginScreen", [this] { verifyOtp(); });
    });
    codeColumn->addSpacing(6);
    m_verify = new PrimaryButton(QStringLiteral("تأیید و ورود"), [this] { verifyOtp(); });
    m_verify->setObjectName(QStringLiteral("verify"));
    m_verify->setIcon(QStringLiteral("verified"));
    codeColumn->addWidget(m_verify);
    // Serves as the second way into sendOtp. The label stays empty until refresh writes either the
    // countdown or the plain text.
    m_resend = new TextButton(QString(), &LauncherPalette::accent, 700, [this] { sendOtp(); });
    m_resend->setObjectName(QStringLiteral("resend"));
    codeColumn->addWidget(m_resend, 0, Qt::AlignHCenter);
    column->addWidget(m_codeForm);

    // The error under the form, shaken by every new error.
    m_errorBox = new QWidget;
    auto *errorColumn = new QVBoxLayout(m_errorBox);
    // The gap above the error belongs to the box, so it disappears together with the hidden error.
    errorColumn->setContentsMargins(0, 14, 0, 0);
    m_errorLine = new TextView(QString(), TextRole::formError(),
                               &LauncherPalette::danger);
    m_errorLine->setObjectName(QStringLiteral("login-error"));
    m_errorLine->setWrap(true);
    m_errorLine->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    errorColumn->addWidget(m_errorLine);
    // The starting trigger 0 equals the initial m_errorCount, so the first error, which raises it
    // to 1, counts as a change.
    m_shake = new Shake(m_errorLine, 0);
    column->addWidget(m_errorBox);
    column->addSpacing(16);

    auto *links = new QHBoxLayout;
    links->setSpacing(8);
    links->addStretch(1);
    m_registerLink = new TextButton(QStringLiteral("ثبتنام در تاورین"), &LauncherPalette::accent, 700, [] {
        DesktopOpen::openExternalUrl(siteBaseUrl() + QStringLiteral("/register"));
    });
    m_registerLink->setObjectName(QStringLiteral("register"));
    links->addWidget(m_registerLink);
    m_forgotLink = new TextButton(QStringLiteral("فراموشی رمز"), &LauncherPalette::textMuted, 700, [] {
        DesktopOpen::openExternalUrl(siteBaseUrl() + QStringLiteral("/login"));
    });
    m_forgotLink->setObjectName(QStringLiteral("forgot"));
    links->addWidget(m_forgotLink);
    links->addStretch(1);
    column->addLayout(links);

    m_frame = GateFrame::fill(this, app, content, 460, 0.5);

    m_identifierField->setAutofocus(true);
    // Has to come last: it touches the widgets of all three forms, hides the two that don't apply
    // and fills in the texts left empty above.
    refresh();
}

LoginScreen::~LoginScreen()
{
    m_resendTimer.stop();
}

void LoginScreen::setTab(int tab)
{
    // A value other than smsTab falls back to the password tab, so m_tab holds one of the two
    // constants.
    m_tab = tab == smsTab ? smsTab : passwordTab;
    m_tabs->setIndex(m_tab);
    setError(std::nullopt);
    refresh();
    // The form's first input takes the keys.
    QWidget *first = m_tab == passwordTab ? m_identifierField->input()
                     : m_codeSent         ? static_cast<QWidget *>(m_codeField->input())
                                          : m_phoneField->input();
    // Comes after refresh, which has just made the chosen form visible. On the SMS tab the code
    // field gets the focus once a code was sent, the phone field before that.
    first->setFocus(Qt::OtherFocusReason);
}

QString LoginScreen::shownNumber() const
{
    // Text that is no valid mobile number is shown as typed instead of leaving a hole in the
    // sentence.
    const QString normalized = normalizeMobile(m_phone->text());
    return normalized.isEmpty() ? m_phone->text() : normalized;
}

// Copies the state members to the widgets and changes no state itself, so it can be called at any
// time once the constructor has built them.
void LoginScreen::refresh()
{
    m_passwordForm->setVisible(m_tab == passwordTab);
    m_phoneForm->setVisible(m_tab == smsTab && !m_codeSent);
    m_codeForm->setVisible(m_tab == smsTab && m_codeSent);
    m_codeLine->setText(QStringLiteral("کد ۵ رقمی که به ") + faDigits(shownNumber()) +
                        QStringLiteral(" پیامک شد را وارد کن"));
    m_signIn->setBusy(m_busy);
    m_send->setBusy(m_busy);
    m_verify->setBusy(m_busy);
    // The countdown outranks the busy flag: with 42 seconds left the button shows 42 and is
    // disabled whether or not a request runs. At 0 it follows m_busy.
    if (m_resendLeft >= 1) {
        m_resend->setLabel(QStringLiteral("ارسال دوباره (") + faDigits(qint64(m_resendLeft)) +
                           QStringLiteral(" ثانیه)"));
        m_resend->setEnabled(false);
    } else {
        m_resend->setLabel(QStringLiteral("ارسال دوبارهٔ کد"));
        m_resend->setEnabled(!m_busy);
    }
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
}

// Also redraws, so callers set m_error or m_codeSent first and let this one call show them
// together.
void LoginScreen::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void LoginScreen::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    // The counter gives each error a new trigger value, so the same message twice in a row shakes
    // twice. Clearing the error leaves the counter alone and doesn't shake.
    if (m_error)
        m_shake->setTrigger(++m_errorCount);
    refresh();
}

// Serves the first request and the resend alike. The number is checked before anything is sent,
// and a bad one ends here with an error and no busy state.
void LoginScreen::sendOtp()
{
    if (m_busy)
        return;
    const QString number = normalizeMobile(m_phone->text());
    if (number.isEmpty()) {
        setError(QStringLiteral("شمارهٔ موبایل معتبر نیست (مثل ۰۹۱۲۳۴۵۶۷۸۹)"));
        return;
    }
    // Set directly, not through setError, because setBusy redraws right after.
    m_error.reset();
    setBusy(true);
    // The callback uses the screen without a QPointer and so relies on the context passed here,
    // this, to tie it to the screen's lifetime. runSignIn passes the app instead.
    m_app.api().requestOtp(number, this, [this](ApiResult<ApiDone> result) {
        if (result.ok()) {
            // Remembered before the flag changes, so a resend doesn't move the focus.
            const bool first = !m_codeSent;
            m_codeSent = true;
            startResendCountdown();
            // refresh must show the code form before its input can take the focus. If the user
            // went to the password tab meanwhile, the focus stays there.
            if (first && m_tab == smsTab) {
                refresh();
                m_codeField->input()->setFocus(Qt::OtherFocusReason);
            }
        } else {
            // m_codeSent is left as it was, so a failed resend keeps the code form open and a
            // failed first request keeps the phone form.
            m_error = result.error().message;
            m_shake->setTrigger(++m_errorCount);
        }
        setBusy(false);
    });
}

// Runs after each successful request, so a resend begins again at 60 with a whole first interval.
void LoginScreen::startResendCountdown()
{
    m_resendLeft = resendSeconds;
    m_resendTimer.stop();
    m_resendTimer.start();
}

void LoginScreen::onResendTick()
{
    // The 59th tick leaves 1; the 60th lands here, stops the timer and sets 0, and refresh then
    // offers the resend again unless a request is running.
    if (m_resendLeft <= 1) {
        m_resendTimer.stop();
        m_resendLeft = 0;
    } else {
        --m_resendLeft;
    }
    refresh();
}

void LoginScreen::verifyOtp()
{
    if (m_busy)
        return;
    const QString number = normalizeMobile(m_phone->text());
    // An unusable number and a code of fewer than five digits are both stopped here, before a
    // request is made.
    if (number.isEmpty() || m_code.size() < codeLength) {
        setError(QStringLiteral("کد ۵ رقمی را کامل وارد کن"));
        return;
    }
    const QString code = m_code;
    ApiClient &api = m_app.api();
    runSignIn([&api, number, code](QObject *context, ApiCallback<TokenPair> done) {
        api.verifyOtp(number, code, context, std::move(done));
    });
}

void LoginScreen::signInWithPassword()
{
    if (m_busy)
        return;
    // Persian digits in the identifier become Latin and outer spaces go. The password is sent
    // exactly as typed, since a space or digit form may be part of it.
    const QString identifier = toLatinDigits(m_identifier->text().trimmed());
    const QString password = m_password->text();
    if (identifier.isEmpty() || password.isEmpty()) {
        setError(QStringLiteral("ایمیل و رمز عبور را وارد کن"));
        return;
    }
    QString login = identifier;
    // Text with an @ is taken as an e-mail address and left alone. Otherwise a valid mobile number
    // is sent in its normalised form, and text that is neither goes out as it stands.
    if (!identifier.contains(QLatin1Char('@'))) {
        if (const QString mobile = normalizeMobile(identifier); !mobile.isEmpty())
            login = mobile;
    }
    ApiClient &api = m_app.api();
    runSignIn([&api, login, password](QObject *context, ApiCallback<TokenPair> done) {
        api.loginWithEmail(login, password, context, std::move(done));
    });
}

// The request is passed in as a function, so error display, token storage and the busy state are
// handled once for both ways. Callers have already checked m_busy and their input.
void LoginScreen::runSignIn(Request request)
{
    m_error.reset();
    setBusy(true);
    // The sign-in runs on for the app: once the session holds the tokens the
    // flow replaces this screen, and the gate must still start.
    QPointer<LoginScreen> self(this);
    // Kept apart from self because the callbacks need the app even when the screen is gone.
    BraxApp *app = &m_app;
    // The context is the app, so the callback doesn't depend on the screen. Each use of the screen
    // inside therefore tests self first.
    request(app, [self, app](ApiResult<TokenPair> result) {
        if (!result.ok()) {
            if (self) {
                self->m_error = result.error().message;
                self->m_shake->setTrigger(++self->m_errorCount);
                self->setBusy(false);
            }
            return;
        }
        // The gate starts from the callback of setTokens, so afterLogin is called after the
        // session has taken the tokens. The buttons stay busy through both steps, which keeps a
        // second sign-in from starting in between.
        app->session().setTokens(result.value(), true, app, [self, app] {
            app->afterLogin(app, [self] {
                if (self)
                    self->setBusy(false);
            });
        });
    });
}
