#include "features/gate/login_screen.h"

#include "features/common/sliding_tabs.h"
#include "tests/features/flow_fixture.h"
#include "ui/buttons/primary_button.h"
#include "ui/buttons/text_button.h"
#include "ui/fields/app_field.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/otp_field.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_view.h"
#include "ui/motion/shake.h"

#include <QApplication>

namespace {

const QString loginRoute = QStringLiteral("/auth/login");
const QString otpRequestRoute = QStringLiteral("/auth/otp/request");
const QString otpVerifyRoute = QStringLiteral("/auth/otp/verify");

class LoginScreenTest : public FlowTest
{
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        makeApp();
        host = std::make_unique<KitHost>(ThemeId::braxDark, QSize(1280, 800));
        login = new LoginScreen(*app, &host->window);
        login->setGeometry(host->window.rect());
        host->show();
    }

    // The "email" field of the last sign-in request.
    QString sentLogin() const
    {
        // Gives an empty string both when no sign-in was sent and when the field is missing, so
        // the caller checks the request count as well.
        const auto request = standin.http().lastRequest("POST", loginRoute);
        return request ? QString::fromStdString(request->json().value("email", std::string())) : QString();
    }

    // Sends real key presses, so the field completes as it does for a user and the fifth digit
    // starts the verification by itself.
    void typeCode(const QString &digits)
    {
        KitLineEdit *input = login->codeField()->input();
        input->setFocus();
        QTest::keyClicks(input, digits);
    }

    LoginScreen *login = nullptr;
};

} // namespace

// What the password form sends, and what it says for what it refuses.
TEST_F(LoginScreenTest, PasswordSignInSendsTheIdentifierAsTheServiceWantsIt)
{
    struct Case
    {
        const char *name;
        QString identifier;
        QString password;
        QString sent;  // the "email" sent; empty: nothing sent
        QString error; // the text under the form; empty: signed in
    };
    const QString pw = QString::fromLatin1(CloudStandin::demoPassword);
    // The number " ۰۹۱۲ ۰۰۰ ۰۰۰۲ " loses its blanks and becomes 09120000002 in ASCII digits. The
    // address loses only its outer blanks and keeps its capitals. An identifier of blanks counts
    // as empty, so that case sends nothing.
    const std::vector<Case> cases = {
        {"empty identifier", QStringLiteral("   "), pw, {}, QStringLiteral("ایمیل و رمز عبور را وارد کن")},
        {"empty password", QStringLiteral("one@tavrin.local"), {}, {}, QStringLiteral("ایمیل و رمز عبور را وارد کن")},
        {"a mobile in Persian digits with blanks", QStringLiteral(" ۰۹۱۲ ۰۰۰ ۰۰۰۲ "), pw, QStringLiteral("09120000002"),
         {}},
        {"an address: trimmed, digits made ASCII", QStringLiteral("  One@Tavrin.Local "), pw,
         QStringLiteral("One@Tavrin.Local"), {}},
        {"neither: sent as typed", QStringLiteral("one"), pw, QStringLiteral("one"),
         QStringLiteral("ایمیل یا رمز عبور اشتباه است")},
        {"a wrong password", QStringLiteral("one@tavrin.local"), QStringLiteral(" demo1234"),
         QStringLiteral("one@tavrin.local"), QStringLiteral("ایمیل یا رمز عبور اشتباه است")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have signed in, and the last check of a case needs to start from a
        // signed-out session.
        if (app->session().signedIn()) {
            bool out = false;
            app->logout(nullptr, [&] { out = true; });
            ASSERT_TRUE(spinUntil([&] { return out; }));
        }
        const int before = standin.http().count("POST", loginRoute);
        login->identifierText()->setText(c.identifier);
        login->passwordText()->setText(c.password);
        click(login->signInButton());
        // An input refused on the spot sends nothing, so this wait passes at once for it; for the
        // others it lasts until the reply is handled.
        ASSERT_TRUE(spinUntil([&] { return !login->isBusy(); }));
        EXPECT_EQ(standin.http().count("POST", loginRoute) - before, c.sent.isEmpty() ? 0 : 1);
        if (!c.sent.isEmpty()) {
            EXPECT_EQ(sentLogin(), c.sent);
        }
        // No error and an empty expected text compare as equal, so one line covers both success
        // and refusal.
        EXPECT_EQ(login->error().value_or(QString()), c.error);
        EXPECT_EQ(login->errorLine()->isVisible(), !c.error.isEmpty());
        EXPECT_EQ(app->session().signedIn(), c.error.isEmpty());
        // What was typed stays.
        EXPECT_EQ(login->identifierText()->text(), c.identifier);
        EXPECT_EQ(login->passwordText()->text(), c.password);
    }
}

// Enter in the identifier moves to the password; Enter there signs in.
TEST_F(LoginScreenTest, EnterGoesFromIdentifierToPasswordThenSignsIn)
{
    // The identifier field takes the focus by itself, but only once the window is active, so the
    // test waits before it types.
    ASSERT_TRUE(spinUntil([&] { return login->identifierField()->hasInputFocus(); }));
    QTest::keyClicks(login->identifierField()->input(), QStringLiteral("one@tavrin.local"));
    QTest::keyClick(login->identifierField()->input(), Qt::Key_Return);
    EXPECT_TRUE(login->passwordField()->hasInputFocus());
    // The first Enter must not submit the form: the password is still empty, and no request may go
    // out.
    EXPECT_EQ(standin.http().count("POST", loginRoute), 0);
    QTest::keyClicks(login->passwordField()->input(), QString::fromLatin1(CloudStandin::demoPassword));
    QTest::keyClick(login->passwordField()->input(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return app->session().signedIn(); }));
    EXPECT_EQ(standin.http().count("POST", loginRoute), 1);
}

// Every new error shakes, also the same text again; the password never
// reaches a log.
TEST_F(LoginScreenTest, EachNewErrorShakesAndThePasswordStaysOutOfTheLog)
{
    // Static because a Qt message handler is a plain function pointer, so its lambda cannot
    // capture anything. It is cleared since it outlives a single run of the test.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { logged.append(message); });
    const QString secret = QStringLiteral("wrong-secret-7731");
    login->identifierText()->setText(QStringLiteral("one@tavrin.local"));
    login->passwordText()->setText(secret);
    int shakes = login->errorShake()->trigger();
    // Both rounds end in the same error text, so a shake tied to a change of text would miss the
    // second. The trigger is compared only for being different from the last one.
    for (int i = 0; i < 2; ++i) {
        click(login->signInButton());
        ASSERT_TRUE(spinUntil([&] { return !login->isBusy(); }));
        EXPECT_NE(login->errorShake()->trigger(), shakes);
        shakes = login->errorShake()->trigger();
    }
    // The previous handler comes back before the list is read, so nothing is added to it during
    // the loop.
    qInstallMessageHandler(previous);
    for (const QString &line : logged)
        EXPECT_FALSE(line.contains(secret)) << qPrintable(line);
}

// The SMS road: the number in any digits, the code sent, the countdown to a
// new code, and the fifth digit signing in without the button.
TEST_F(LoginScreenTest, CodeSignInFromTheNumberToTheFifthDigit)
{
    login->setTab(LoginScreen::smsTab);
    EXPECT_TRUE(login->phoneField()->isVisible());
    // Seven digits are too few for a mobile number. The form refuses it by itself, which the
    // request count of 0 below confirms.
    login->phoneText()->setText(QStringLiteral("۰۹۱۲۰۰۰"));
    click(login->sendButton());
    EXPECT_EQ(login->error(), QStringLiteral("شمارهٔ موبایل معتبر نیست (مثل ۰۹۱۲۳۴۵۶۷۸۹)"));
    EXPECT_EQ(standin.http().count("POST", otpRequestRoute), 0);

    // Switching tabs clears the error and keeps what was typed.
    login->setTab(LoginScreen::passwordTab);
    EXPECT_FALSE(login->error().has_value());
    login->setTab(LoginScreen::smsTab);
    EXPECT_EQ(login->phoneText()->text(), QStringLiteral("۰۹۱۲۰۰۰"));

    login->phoneText()->setText(QStringLiteral("+98 912 000 0002"));
    click(login->sendButton());
    ASSERT_TRUE(spinUntil([&] { return login->codeSent(); }));
    EXPECT_EQ(standin.sentOtp(QStringLiteral("09120000002")), QString::fromLatin1(CloudStandin::demoOtpCode));
    EXPECT_TRUE(login->codeField()->isVisible());
    EXPECT_FALSE(login->phoneField()->isVisible());
    EXPECT_EQ(login->codeSentLine()->text(), QStringLiteral("کد ۵ رقمی که به ۰۹۱۲۰۰۰۰۰۰۲ پیامک شد را وارد کن"));

    // 60, 59, ... 1 in Persian digits, disabled; then a new code may be asked.
    QStringList labels;
    // Queued, so the label is read after the screen's own handler of the same tick has updated it.
    // A direct connection would depend on the order in which the two were connected.
    QObject::connect(login->resendTimer(), &QTimer::timeout, login,
            [&] { labels.append(login->resendButton()->label()); }, Qt::QueuedConnection);
    EXPECT_EQ(login->resendButton()->label(), QStringLiteral("ارسال دوباره (۶۰ ثانیه)"));
    EXPECT_FALSE(login->resendButton()->isTappable());
    // The real pace is checked before it is shortened; at 5 ms the 60 steps take about 0.3 s
    // instead of a minute.
    EXPECT_EQ(login->resendTimer()->interval(), 1000);
    login->setResendTickMs(5);
    ASSERT_TRUE(spinUntil([&] { return login->resendLeft() == 0; }));
    // value(0) gives an empty string for an empty list, so a missing tick fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(labels.value(0), QStringLiteral("ارسال دوباره (۵۹ ثانیه)"));
    EXPECT_TRUE(labels.contains(QStringLiteral("ارسال دوباره (۱ ثانیه)")));
    EXPECT_EQ(login->resendButton()->label(), QStringLiteral("ارسال دوبارهٔ کد"));
    EXPECT_TRUE(login->resendButton()->isTappable());
    EXPECT_FALSE(login->resendTimer()->isActive());

    // Too few digits, then a wrong code, then the right one by its fifth digit.
    click(login->verifyButton());
    EXPECT_EQ(login->error(), QStringLiteral("کد ۵ رقمی را کامل وارد کن"));
    typeCode(QStringLiteral("54321"));
    // The error from the incomplete code may still be set while the request runs, so the wait also
    // needs the screen to be idle.
    ASSERT_TRUE(spinUntil([&] { return !login->isBusy() && login->error().has_value(); }));
    EXPECT_EQ(login->error(), QStringLiteral("کد واردشده اشتباه است یا منقضی شده"));
    // The incomplete code was refused without a request, so only "54321" has reached the server.
    EXPECT_EQ(standin.http().count("POST", otpVerifyRoute), 1);

    // A new code to the same number, then the right one.
    click(login->resendButton());
    // The first send made one request and this one makes the second. The screen must be idle as
    // well, because a code completed while it is busy starts nothing.
    ASSERT_TRUE(spinUntil([&] { return standin.http().count("POST", otpRequestRoute) == 2 && !login->isBusy(); }));
    // Empties the field, so that the new digits are not added to whatever the refused code left
    // there.
    login->codeField()->input()->clear();
    typeCode(QString::fromLatin1(CloudStandin::demoOtpCode));
    ASSERT_TRUE(spinUntil([&] { return app->session().signedIn(); }));
    EXPECT_EQ(standin.http().count("POST", otpVerifyRoute), 2);
}

// While a verification runs, the code field completing again starts nothing.
TEST_F(LoginScreenTest, TheCodeIsNotVerifiedTwiceWhileBusy)
{
    login->setTab(LoginScreen::smsTab);
    login->phoneText()->setText(QStringLiteral("09120000002"));
    click(login->sendButton());
    // The sending has to be over first, or the busy state checked below could belong to it.
    ASSERT_TRUE(spinUntil([&] { return login->codeSent() && !login->isBusy(); }));
    // Holding the reply back for 300 ms leaves time for the repeated completion and the click to
    // fall within the running request.
    standin.http().setDelay("POST", otpVerifyRoute, 300);
    typeCode(QStringLiteral("12345"));
    ASSERT_TRUE(login->isBusy());
    // The last digit deleted and typed again: a second completion.
    QTest::keyClick(login->codeField()->input(), Qt::Key_Backspace);
    // Typing the 5 again makes "12345" complete a second time; the click on the button below is a
    // third attempt to verify.
    QTest::keyClicks(login->codeField()->input(), QStringLiteral("5"));
    click(login->verifyButton());
    ASSERT_TRUE(spinUntil([&] { return app->session().signedIn(); }));
    ASSERT_TRUE(spinUntil([&] { return !login->isBusy(); }));
    // Counted once the screen is idle, so one request stands for all three attempts.
    EXPECT_EQ(standin.http().count("POST", otpVerifyRoute), 1);
    EXPECT_FALSE(login->error().has_value());
}

TEST_F(LoginScreenTest, TheLinksOpenTheSitesPages)
{
    BrowserCatcher browser;
    click(login->registerLink());
    click(login->forgotLink());
    // The comparison covers the order as well: one address per click, the register page first and
    // then the login page for a forgotten password.
    EXPECT_EQ(browser.urls, QList<QUrl>({QUrl(siteBase + QStringLiteral("/register")),
                                          QUrl(siteBase + QStringLiteral("/login"))}));
}
