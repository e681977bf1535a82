/*
 * Opens a dialog over the window that holds a given widget and hands the outcome to a callback.
 * The general function has a factory build the body for the new dialog, connects the result, then
 * shows the dialog and returns its pointer. The confirmation variant supplies a message and two
 * buttons as that body; a button pops the dialog with false or true, and the value comes back
 * through the finished signal.
 */
#include "features/dialogs.h"

#include "features/filled_button.h"
#include "ui/app_text_style.h"
#include "ui/ghost_button.h"
#include "ui/palette_scope.h"
#include "ui/primary_button.h"
#include "ui/text_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

AppDialog *showAppDialog(QWidget *context, const QString &title, const std::function<QWidget *(AppDialog *)> &body,
                         std::function<void(const QVariant &)> onResult, const AppDialogOptions &options)
{
    // Without a context there is no window to open over: the caller gets nullptr and onResult is
    // not called.
    if (!context)
        return nullptr;
    auto *dialog = new AppDialog(context->window(), title, options);
    // This runs before finished is connected, so a body has to pop the dialog later, from a
    // handler, for onResult to hear of it.
    if (body)
        dialog->setBody(body(dialog));
    QObject::connect(dialog, &AppDialog::finished, dialog, [onResult = std::move(onResult)](const QVariant &value) {
        if (!onResult)
            return;
        // An exception must not leave a slot and pass through Qt's signal emission, so a throwing
        // callback ends here.
        try {
            onResult(value);
        } catch (...) {
        }
    });
    dialog->show();
    return dialog;
}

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
        auto *text = new TextView(message, appTextStyle(13.5).withHeight(1.9), &LauncherPalette::textMuted);
        text->setWrap(true);
        column->addWidget(text);
        column->addSpacing(20);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // The button handlers hold a QPointer, which turns null when the dialog is destroyed, so a
        // late click does nothing.
        QPointer<AppDialog> guard(dialog);
        auto *cancel = new GhostButton(QStringLiteral("انصراف"), [guard] {
            if (guard)
                guard->pop(false);
        }, 46);
        cancel->setObjectName(QStringLiteral("cancel"));
        QWidget *confirm = nullptr;
        if (danger) {
            auto *button = new FilledButton(okLabel, appTextStyle(14).withWeight(800), [content] {
                return dialogButtonStyle(PaletteScope::of(content)->danger, QColor(255, 255, 255), 16, QSizeF(0, 46));
            });
            QObject::connect(button, &QAbstractButton::clicked, button, [guard] {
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
        // Ignored drops the labels' own widths, leaving the 1:2 stretch to decide: a row 372 wide
        // has 360 left after the gap, so cancel gets 120 and confirm 240.
        cancel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        confirm->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(cancel, 1);
        row->addWidget(confirm, 2);
        // The buttons went into a layout that had no widget yet; adding it to the column makes
        // content their parent.
        column->addLayout(row);
        return content;
    };
    return showAppDialog(context, QString(title), body,
                         [onResult = std::move(onResult)](const QVariant &value) {
                             // Only a real bool true confirms. An invalid value, or one that would
                             // merely convert, such as the number 1, counts as a refusal.
                             if (onResult)
                                 onResult(value.isValid() && value.typeId() == QMetaType::Bool && value.toBool());
                         },
                         options);
}
