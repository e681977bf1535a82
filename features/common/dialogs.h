#pragma once

#include "features/common/app_dialog.h"
#include "features/common/dialog_button_style.h"

#include <QVariant>

class BraxStore;

#include <functional>
#include <optional>

// Opens a dialog over context's window. body builds the content (the dialog
// is its parent-to-be and the way to close: dialog->pop(value)). onResult
// gets the popped value, or an invalid QVariant when the dialog was closed by
// its close button or the barrier. What the content edits (text controllers,
// chosen values) belongs to the opener, which makes it before the call and
// drops it after onResult.
AppDialog *showAppDialog(QWidget *context, const QString &title, const std::function<QWidget *(AppDialog *)> &body,
                         std::function<void(const QVariant &)> onResult, const AppDialogOptions &options = {});

// The same, with a typed result: nothing when closed without a value.
template <class T>
AppDialog *showAppDialog(QWidget *context, const QString &title, const std::function<QWidget *(AppDialog *)> &body,
                         std::function<void(std::optional<T>)> onResult, const AppDialogOptions &options = {})
{
    return showAppDialog(
        context, title, body,
        [onResult = std::move(onResult)](const QVariant &value) {
            if (!onResult)
                return;
            if (value.isValid() && value.canConvert<T>())
                onResult(value.value<T>());
            else
                onResult(std::nullopt);
        },
        options);
}

// A yes/no question (width 440): true only when the confirm button was
// pressed; cancel, the close button and the barrier give false. A dangerous
// confirmation shows a red filled button, otherwise the primary button.
AppDialog *showConfirmDialog(QWidget *context, const QString &title, const QString &message, const QString &okLabel,
                             std::function<void(bool)> onResult, bool danger = false);

// The quick set-up of an empty hall: the numbers of PCs and consoles and an
// hour's price of each make one hourly tariff, one group and the numbered
// devices per kind that has a count, all in one transaction. A refusal stores
// nothing, shows its text and leaves the dialog open; a count above 500 is
// also refused under its field while it is typed. onResult gets true only
// when the hall was made; the caller then reloads its floor controller.
AppDialog *showQuickSetupDialog(QWidget *context, BraxStore &store, std::function<void(bool)> onResult);

// The quick set-up's writes for given counts and hourly prices, in one
// transaction; throws the store's refusal (nothing stored then), also for a
// count above 500 of a kind.
void quickSetupHall(BraxStore &store, qint64 pcs, qint64 pcRate, qint64 consoles, qint64 consoleRate);
