// Text, password, code and number fields: empty, filled, focused, hovered.
#include "tools/gallery/gallery.h"

#include "features/common/number_field.h"
#include "ui/fields/app_field.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/otp_field.h"
#include "ui/fields/text_controller.h"

#include <QWidget>

namespace {

// The host is the parent of both the controller and the field, so neither needs deleting by the
// caller. The name lets an act step find the field again.
AppField *field(QWidget *host, const QString &label, const QString &text, const QString &icon, const QRect &at,
                const char *name)
{
    auto *controller = new TextController(text, host);
    auto *f = new AppField(label, controller, icon, host);
    f->setGeometry(at);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

void buildApp(QWidget *host)
{
    // The four fields form a two-by-two grid, with columns at x 400 and 40 and rows at y 24 and
    // 130.
    field(host, QStringLiteral("شناسه حساب"), QString(), QStringLiteral("person"), QRect(400, 24, 320, 82), "empty");
    field(host, QStringLiteral("شماره موبایل"), QStringLiteral("09121234567"), QStringLiteral("phone_iphone"),
          QRect(40, 24, 320, 82), "hover");
    auto *hidden = field(host, QStringLiteral("رمز عبور"), QStringLiteral("secret-pass"), QStringLiteral("lock"),
                         QRect(400, 130, 320, 82), "hidden");
    hidden->setObscure(true);
    auto *shown = field(host, QStringLiteral("رمز عبور"), QStringLiteral("secret-pass"), QStringLiteral("lock"),
                        QRect(40, 130, 320, 82), "shown");
    shown->setObscure(true);
    // Reveals the text of a field that is still set to obscure, so it differs from the hidden one
    // only by this toggle.
    shown->toggleReveal();
}

void buildFocused(QWidget *host)
{
    field(host, QStringLiteral("شناسه حساب"), QStringLiteral("brax-hall@example.com"), QStringLiteral("person"),
          QRect(40, 24, 360, 82), "focus");
}

void buildOtp(QWidget *host)
{
    // Five digits long, which decides what the typing shots show: three characters leave it partly
    // filled and five complete it.
    auto *otp = new OtpField(5, host);
    otp->setObjectName(QStringLiteral("otp"));
    otp->setGeometry(40, 30, 330, 70);
}

void buildNumber(QWidget *host)
{
    auto *amount = new NumberField(QStringLiteral("مبلغ دریافتی"), new TextController(QStringLiteral("125000"), host),
                                   QStringLiteral("تومان"), QString(), host);
    amount->setGeometry(300, 20, 240, 80);
    auto *count = new NumberField(QStringLiteral("تعداد"), new TextController(QString(), host), QStringLiteral("عدد"),
                                  QStringLiteral("اختیاری"), host);
    count->setGeometry(30, 20, 240, 80);
    // Only this field is named, because the act step focuses it; the filled amount field stays
    // unfocused for comparison.
    count->setObjectName(QStringLiteral("count"));
}

// Each entry that sets focus is marked alone, while the hover shot is not. The casts rely on the
// object name belonging to a widget of that type. The hover goes to the field's first descendant
// widget, not to the field itself, so the field must have at least one.
gallery::Register shots{
    {.name = QStringLiteral("fields-app"), .size = {760, 236}, .build = buildApp,
     .act = [](QWidget *host) { gallery::hover(gallery::child(host, "hover")->findChildren<QWidget *>().first()); },
     .settleMs = 300},
    {.name = QStringLiteral("fields-app-focused"), .size = {440, 130}, .build = buildFocused,
     .act = [](QWidget *host) { gallery::focus(static_cast<AppField *>(gallery::child(host, "focus"))->input()); },
     .settleMs = 250, .alone = true},
    {.name = QStringLiteral("fields-otp-empty"), .size = {410, 130}, .build = buildOtp,
     .act = [](QWidget *host) { gallery::focus(static_cast<OtpField *>(gallery::child(host, "otp"))->input()); },
     .settleMs = 300, .alone = true},
    {.name = QStringLiteral("fields-otp-typing"), .size = {410, 130}, .build = buildOtp,
     .act = [](QWidget *host) {
         auto *otp = static_cast<OtpField *>(gallery::child(host, "otp"));
         // Focus comes before typing, so the shot shows the field as it looks during entry.
         gallery::focus(otp->input());
         // Mixes two Persian digits with an Arabic-Indic three, so the field receives digits from
         // two Unicode ranges, neither of them ASCII.
         gallery::type(otp->input(), QStringLiteral("۱۲٣"));
     },
     .settleMs = 300, .alone = true},
    {.name = QStringLiteral("fields-otp-full"), .size = {410, 130}, .build = buildOtp,
     .act = [](QWidget *host) {
         auto *otp = static_cast<OtpField *>(gallery::child(host, "otp"));
         gallery::focus(otp->input());
         // ASCII digits this time, one for each of the five places.
         gallery::type(otp->input(), QStringLiteral("98765"));
     },
     .settleMs = 300, .alone = true},
    {.name = QStringLiteral("fields-number"), .size = {570, 120}, .build = buildNumber,
     .act = [](QWidget *host) { gallery::focus(static_cast<NumberField *>(gallery::child(host, "count"))->input()); },
     .settleMs = 200, .alone = true},
};

} // namespace
