// Toasts of the three kinds, a long wrapped one, and a replaced one.
#include "tools/gallery/gallery.h"

#include "ui/kit/toast.h"

#include <QWidget>

namespace {

// Sets up only the backdrop. The toast itself comes from each shot's act, which works on the built
// host.
void build(QWidget *host)
{
    gallery::testBackdrop(host);
}

gallery::Register shots{
    {.name = QStringLiteral("toast-success"), .size = {640, 200}, .build = build,
     .act = [](QWidget *host) { Toast::show(host, QStringLiteral("جلسه با موفقیت بسته شد"), ToastKind::success); },
     .settleMs = 360, .alone = true},
    {.name = QStringLiteral("toast-error"), .size = {640, 200}, .build = build,
     .act = [](QWidget *host) {
         Toast::show(host, QStringLiteral("این پیام جایگزین می‌شود"), ToastKind::info);
         // Has to come second, as this is the message that should remain in the picture. It names
         // no kind, so the one built into toast() applies.
         toast(host, QStringLiteral("موجودی کافی نیست؛ ۲۵٬۰۰۰ تومان کم است"));
     },
     .settleMs = 360, .alone = true},
    {.name = QStringLiteral("toast-info-long"), .size = {700, 240}, .build = build,
     .act = [](QWidget *host) {
         // The two adjacent literals join into one string at compile time; the space that ends the
         // first keeps the sentences apart.
         Toast::show(host,
                     QStringLiteral("رزرو آنلاین تازه: دستگاه PS5 شماره ۲ برای ساعت ۱۸:۳۰ امروز رزرو شد. "
                                    "لطفاً پیش از رسیدن مشتری دستگاه را آماده کن و کنترلرها را شارژ کن."),
                     ToastKind::info);
     },
     .settleMs = 360, .alone = true},
};

} // namespace
