#pragma once

#include <QString>

#include <optional>

class QWidget;
class ToastView;

enum class ToastKind { success, error, info };

// The transient message of every screen: one at a time, over the window of
// the calling screen, 3200 ms on screen, never in the way of input.
class Toast
{
public:
    // Shows a toast over context's window, replacing any toast on screen at
    // once. icon is an icon name; empty takes the kind's own icon.
    static void show(QWidget *context, const QString &message, ToastKind kind, const QString &icon = QString());
    // The toast on screen, or null.
    static ToastView *current();
};

// The screens' helper for the outcome of a hall operation: an error toast
// with the message, or nothing when there is none.
void toast(QWidget *host, const std::optional<QString> &message);
