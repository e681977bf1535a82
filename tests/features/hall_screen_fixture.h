#pragma once

// A real hall file with the clock held, its floor controller, and a shown
// right-to-left window under a palette scope for the screens under test.
#include "core/floor_controller.h"
#include "core/hall_fixture.h"
#include "features/common/app_dialog.h"
#include "screen_driver.h"
#include "support/kit_host.h"
#include "ui/kit/toast.h"
#include "ui/kit/toast_view.h"

#include <QPointer>

#include <memory>

class HallScreenTest : public HallTest
{
protected:
    void SetUp() override
    {
        HallTest::SetUp();
        host.show();
    }
    void TearDown() override
    {
        // Dialogs and toasts of the window go before the controller.
        for (QWidget *child : host.window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        floor.reset();
    }

    FloorController &openFloor()
    {
        floor = std::make_unique<FloorController>(*store);
        return *floor;
    }

    // The message of the toast on screen, or "".
    static QString toastText()
    {
        ToastView *view = Toast::current();
        return view ? view->message() : QString();
    }
    static std::optional<ToastKind> toastKind()
    {
        ToastView *view = Toast::current();
        return view ? std::optional<ToastKind>(view->kind()) : std::nullopt;
    }
    static void clearToast()
    {
        if (ToastView *view = Toast::current()) {
            view->hide();
            delete view;
        }
    }

    // A dialog that popped (it deletes itself on the next turn of the loop).
    static bool closed(const QPointer<AppDialog> &dialog) { return dialog.isNull() || dialog->isClosing(); }

    KitHost host{ThemeId::braxDark, QSize(1280, 800)};
    std::unique_ptr<FloorController> floor;
};
