/*
 * Reads the stored settings first and opens the dialog only when both reads succeed. The values
 * then travel by copy into the function that builds the dialog's body, which does the editing and
 * saving itself.
 */
#include "features/tv/tv_dialog.h"

#include "core/floor_controller.h"
#include "core/iso/npc_settings.h"
#include "core/store.h"
#include "features/common/dialogs.h"
#include "features/tv/tv_dialog_body.h"
#include "features/tv/tv_settings.h"
#include "ui/kit/toast.h"

AppDialog *showTvDialog(QWidget *context, FloorController &floor, const TvInfo &tv)
{
    TvSettings settings;
    NpcSettings npc;
    // The store's own failure brings a text fit to show; anything else gets a fixed one. Either
    // way no dialog opens over default values, which its body would save over the stored ones on
    // closing.
    try {
        settings = TvSettings::load(floor.store());
        npc = NpcSettings::load(floor.store());
    } catch (const StoreException &e) {
        Toast::show(context, e.message, ToastKind::error);
        return nullptr;
    } catch (...) {
        Toast::show(context, QStringLiteral("تنظیمات تلویزیون خوانده نشد؛ دوباره امتحان کن"), ToastKind::error);
        return nullptr;
    }
    AppDialogOptions options;
    options.icon = QStringLiteral("tv");
    options.subtitle = QStringLiteral("نقشهٔ سهبعدی زنده با وضعیت آزاد/پر و بازیِ هر سیستم برای مشتریهایی که وارد "
                                      "میشوند. نام مشتری و مبلغ هرگز نشان داده نمیشود.");
    options.width = 620;
    // The builder captures a pointer, so the floor itself is not copied.
    FloorController *floorPtr = &floor;
    return showAppDialog(
        context, QStringLiteral("نمایش روی تلویزیون سالن"),
        [floorPtr, tv, settings, npc](AppDialog *dialog) -> QWidget * {
            return new TvDialogBody(*floorPtr, tv, settings, npc, dialog);
        },
        std::function<void(const QVariant &)>(), options);
}
