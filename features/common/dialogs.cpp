/*
 * Opens dialogs over a widget's window and turns the value each is closed with into a callback.
 * showAppDialog is the base: it creates the dialog, lets a body function build the content and
 * reports the finished signal. The yes/no question and the quick set-up go through it with bodies
 * of their own and narrow the reported QVariant to a bool. Buttons inside a body answer by popping
 * a value on the dialog. The quick set-up reads its editors when its button is pressed, hands the
 * numbers to quickSetupHall and pops true only after that has returned without throwing.
 */
#include "features/common/dialogs.h"

#include "core/digits.h"
#include "core/store.h"
#include "features/common/commerce_widgets.h"
#include "features/common/filled_button.h"
#include "features/common/number_field.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

// Returns null when there is no context; neither body nor onResult is called then. Otherwise the
// content is set and finished is connected before show, so that a result cannot come before its
// listener. An empty body leaves the dialog without content of its own.
AppDialog *showAppDialog(QWidget *context, const QString &title, const std::function<QWidget *(AppDialog *)> &body,
                         std::function<void(const QVariant &)> onResult, const AppDialogOptions &options)
{
    if (!context)
        return nullptr;
    auto *dialog = new AppDialog(context->window(), title, options);
    if (body)
        dialog->setBody(body(dialog));
    // The dialog is also the receiver, so the connection, and all that onResult has captured, goes
    // with it.
    QObject::connect(dialog, &AppDialog::finished, dialog, [onResult = std::move(onResult)](const QVariant &value) {
        if (!onResult)
            return;
        // Qt does not support exceptions that leave a slot, so whatever onResult throws ends here.
        try {
            onResult(value);
        } catch (...) {
        }
    });
    dialog->show();
    return dialog;
}

// The body copies the texts and the danger flag, so it does not depend on the caller's strings.
// The answer travels as a QVariant from pop through finished to the lambda at the end, which makes
// a plain bool of it.
AppDialog *showConfirmDialog(QWidget *context, const QString &title, const QString &message, const QString &okLabel,
                             std::function<void(bool)> onResult, bool danger)
{
    AppDialogOptions options;
    options.width = 440;
    auto body = [message, okLabel, danger](AppDialog *dialog) -> QWidget * {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *text = new TextView(message, TextRole::bodyLarge().withHeight(1.9), &LauncherPalette::textMuted);
        text->setWrap(true);
        column->addWidget(text);
        column->addSpacing(20);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // The QPointer turns null when the dialog is destroyed, so a tap that arrives after that
        // does nothing instead of using a dead pointer.
        QPointer<AppDialog> guard(dialog);
        auto *cancel = new GhostButton(QStringLiteral("انصراف"), [guard] {
            if (guard)
                guard->pop(false);
        }, 46);
        cancel->setObjectName(QStringLiteral("cancel"));
        QWidget *confirm = nullptr;
        if (danger) {
            // The style is a function that looks up the palette through content each time it is
            // asked, so the red follows a palette change; a colour taken here once would stay as
            // it was.
            auto *button = new FilledButton(okLabel, TextRole::buttonLabel(), [content] {
                return dialogButtonStyle(PaletteScope::of(content)->danger, QColor(255, 255, 255), 16, QSizeF(0, 46));
            });
            button->setOnTap([guard] {
                if (guard)
                    guard->pop(true);
            });
            confirm = button;
        } else {
            confirm = new PrimaryButton(okLabel, [guard] {
                if (guard)
                    guard->pop(true);
            }, 46);
        }
        confirm->setObjectName(QStringLiteral("confirm"));
        // Ignored makes the layout disregard the buttons' own widths, so that the stretches 1 and
        // 2 alone share the row. In a row of 312 px, 12 go to the gap, 100 to cancel and 200 to
        // confirm, however long okLabel is.
        cancel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        confirm->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(cancel, 1);
        row->addWidget(confirm, 2);
        column->addLayout(row);
        return content;
    };
    return showAppDialog(context, QString(title), body,
                         [onResult = std::move(onResult)](const QVariant &value) {
                             // The type is compared exactly because toBool also converts numbers
                             // and strings: a popped 1 must not count as a yes.
                             if (onResult)
                                 onResult(value.isValid() && value.typeId() == QMetaType::Bool && value.toBool());
                         },
                         options);
}

namespace {

// More devices of a kind than any hall has; more would hold the window in one
// long transaction.
constexpr qint64 kQuickSetupMaxCount = 500;

// Used both by the check in quickSetupHall and by the warning under the field, so the two refusals
// read the same and follow kQuickSetupMaxCount.
QString tooManyText(const QString &kind)
{
    return QStringLiteral("تعداد ") + kind + QStringLiteral(" حداکثر ") + faDigits(kQuickSetupMaxCount) +
           QStringLiteral(" است");
}

// A count or price field of the quick set-up, in a row of two.
QHBoxLayout *fieldRow(NumberField *a, NumberField *b)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return row;
}

} // namespace

// Both counts are checked before the transaction opens, so 501 consoles are refused before any PC
// is written. A count of zero or less skips its kind. The rates are stored as given; the dialog
// turns away a zero price for a kind with a count before it calls this.
void quickSetupHall(BraxStore &store, qint64 pcs, qint64 pcRate, qint64 consoles, qint64 consoleRate)
{
    // One row of set-up data per kind of device. prefix begins the name of each stored device,
    // while name appears only in the refusal.
    struct Kind
    {
        qint64 count;
        qint64 rate;
        QString tariff;
        QString group;
        DeviceKind kind;
        int color;
        QString prefix;
        QString name;
    };
    const Kind kinds[] = {
        {pcs, pcRate, QStringLiteral("کامپیوتر — ساعتی"), QStringLiteral("کامپیوترها"), DeviceKind::pc, 0,
         QStringLiteral("PC "), QStringLiteral("کامپیوتر")},
        {consoles, consoleRate, QStringLiteral("کنسول — ساعتی"), QStringLiteral("کنسولها"), DeviceKind::console, 1,
         QStringLiteral("کنسول "), QStringLiteral("کنسول")},
    };
    for (const Kind &k : kinds) {
        if (k.count > kQuickSetupMaxCount)
            throw StoreException(tooManyText(k.name));
    }
    // The order is fixed by the ids: the group needs its tariff's id and each device its group's.
    // With the dialog's starting counts, 10 and 2, this writes two tariffs, two groups and twelve
    // devices.
    store.transaction([&] {
        for (const Kind &k : kinds) {
            if (k.count <= 0)
                continue;
            // The 15 is the rounding in minutes that the dialog's note promises the user; change
            // the two together.
            const qint64 tariff = store.saveTariff(k.tariff, TariffMode::hourly, k.rate, 15);
            const qint64 group = store.saveGroup(k.group, k.kind, tariff, k.color);
            for (qint64 i = 1; i <= k.count; ++i)
                store.saveDevice(k.prefix + faDigits(i), k.kind, group);
        }
    });
}

// The button's handler keeps the store's address, so the store must outlive the dialog.
AppDialog *showQuickSetupDialog(QWidget *context, BraxStore &store, std::function<void(bool)> onResult)
{
    // The opener's editors, dropped when the dialog has closed.
    struct Editors
    {
        TextController pcs{QStringLiteral("10")};
        TextController pcRate{QStringLiteral("60000")};
        TextController consoles{QStringLiteral("2")};
        TextController consoleRate{QStringLiteral("90000")};
    };
    // Shared, because the fields get plain pointers to these controllers while this function
    // returns at once. The copy held by the result callback keeps them alive as long as its
    // connection, although the callback never reads them.
    auto editors = std::make_shared<Editors>();
    AppDialogOptions options;
    options.icon = QStringLiteral("bolt");
    options.subtitle = QStringLiteral("چند عدد بنویس تا Brax گروهها، تعرفهها و دستگاهها را بچیند. بعداً همهچیز قابل "
                                      "ویرایش است.");
    auto body = [editors, &store](AppDialog *dialog) -> QWidget * {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // Room under the button for its glow.
        column->setContentsMargins(0, 0, 0, 10);
        column->setSpacing(0);
        const QString count = QStringLiteral("تعداد کامپیوتر");
        const QString price = QStringLiteral("قیمت هر ساعت");
        const QString toman = QStringLiteral("تومان");
        const auto field = [](const QString &label, TextController *controller, const QString &unit, const char *name) {
            auto *f = new NumberField(label, controller, unit);
            f->setObjectName(QString::fromLatin1(name));
            return f;
        };
        // A count above the cap is refused under its row while it is typed.
        const auto countRefusal = [content, column, editors](NumberField *f, TextController Editors::*controller,
                                                            const QString &kind, const char *name) {
            // content is given as the parent at once because show() runs before the text joins the
            // layout: a widget without a parent that is made visible would open as a window of its
            // own.
            auto *refusal = new TextView(tooManyText(kind), TextRole::bodySmall().withWeight(700).withHeight(1.5),
                                         &LauncherPalette::warning, content);
            refusal->setObjectName(QString::fromLatin1(name));
            refusal->setWrap(true);
            // The member pointer picks which editor to read. The comparison is strict: 500 keeps
            // the warning hidden, 501 shows it.
            const auto show = [refusal, editors, controller] {
                refusal->setVisible(readHeldIntField((*editors).*controller) > kQuickSetupMaxCount);
            };
            show();
            f->setOnChanged(show);
            column->addWidget(refusal);
        };
        // countRefusal appends its text to the column itself, so each call must follow the row it
        // belongs to.
        auto *pcs = field(count, &editors->pcs, QString(), "quick-setup-pcs");
        column->addLayout(fieldRow(pcs, field(price, &editors->pcRate, toman, "quick-setup-pc-rate")));
        countRefusal(pcs, &Editors::pcs, QStringLiteral("کامپیوتر"), "quick-setup-pcs-refusal");
        column->addSpacing(12);
        auto *consoles = field(QStringLiteral("تعداد کنسول"), &editors->consoles, QString(), "quick-setup-consoles");
        column->addLayout(fieldRow(consoles, field(price, &editors->consoleRate, toman, "quick-setup-console-rate")));
        countRefusal(consoles, &Editors::consoles, QStringLiteral("کنسول"), "quick-setup-consoles-refusal");
        column->addSpacing(14);
        auto *note = new TextView(QStringLiteral("زمان به مضرب ۱۵ دقیقه گرد میشود (از صفحهٔ تعرفهها قابل تغییر است)."),
                                  TextRole::caption().withHeight(1.7), &LauncherPalette::textMuted);
        note->setWrap(true);
        column->addWidget(note);
        column->addSpacing(18);
        QPointer<AppDialog> guard(dialog);
        BraxStore *target = &store;
        auto *make = new PrimaryButton(QStringLiteral("بساز"), [guard, editors, target] {
            if (!guard)
                return;
            // A count too long for 64 bits is held, so that it is refused as too many.
            const qint64 pc = readHeldIntField(editors->pcs);
            const qint64 pcRate = readIntField(editors->pcRate);
            const qint64 con = readHeldIntField(editors->consoles);
            const qint64 conRate = readIntField(editors->consoleRate);
            // Returns void, so that "return refuse(...)" shows the toast and ends the handler in
            // one step, with the dialog still open.
            const auto refuse = [&](const QString &text) { Toast::show(guard, text, ToastKind::error); };
            // The first failed check wins. A price is demanded only for a kind with a count: 10
            // PCs and 0 consoles pass whatever the console price holds, since quickSetupHall skips
            // that kind.
            if (pc < 1 && con < 1)
                return refuse(QStringLiteral("حداقل یک دستگاه لازم است"));
            if (pc >= 1 && pcRate == 0)
                return refuse(QStringLiteral("قیمت ساعتی کامپیوتر را وارد کن"));
            if (con >= 1 && conRate == 0)
                return refuse(QStringLiteral("قیمت ساعتی کنسول را وارد کن"));
            // A StoreException carries a text for the user and is shown as it is; any other
            // standard exception goes to the log and the user sees a general text. Both return
            // before pop(true), so the entries stay for another try.
            try {
                quickSetupHall(*target, pc, pcRate, con, conRate);
            } catch (const StoreException &e) {
                return refuse(e.message);
            } catch (const std::exception &e) {
                qWarning("Quick set-up failed: %s", e.what());
                return refuse(QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن"));
            }
            guard->pop(true);
        }, 50);
        make->setIcon(QStringLiteral("auto_fix_high"));
        make->setObjectName(QStringLiteral("quick-setup-make"));
        column->addWidget(make);
        return content;
    };
    // Null when context is null, and the connection that needs context as its sender is then
    // skipped. The dialog is that connection's receiver, so the captured pointer is not used once
    // the dialog is gone.
    AppDialog *dialog =
        showAppDialog(context, QStringLiteral("راهاندازی سریع سالن"), body,
                      [editors, onResult = std::move(onResult)](const QVariant &value) {
                          if (onResult)
                              onResult(value.isValid() && value.typeId() == QMetaType::Bool && value.toBool());
                      },
                      options);
    // The store belongs to the screen that opened the dialog: the dialog goes
    // with it.
    if (dialog)
        QObject::connect(context, &QObject::destroyed, dialog, [dialog] { dialog->pop(); });
    return dialog;
}
