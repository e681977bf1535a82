/*
 * Builds the button row of an editor as a layout without a parent, which the caller must put into
 * a widget.
 */
#include "features/hall/editor_buttons.h"

#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"

#include <QHBoxLayout>

QHBoxLayout *editorButtons(const QString &removeLabel, std::function<void()> onRemove, std::function<void()> onSave)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // An empty function counts as false, so this test must come before onRemove is moved into the
    // button.
    if (onRemove) {
        auto *remove = new GhostButton(removeLabel, std::move(onRemove), 48);
        remove->setIcon(QStringLiteral("delete_outline"));
        remove->setObjectName(QStringLiteral("remove"));
        row->addWidget(remove);
    }
    auto *save = new PrimaryButton(QStringLiteral("ذخیره"), std::move(onSave), 48);
    save->setIcon(QStringLiteral("check"));
    save->setObjectName(QStringLiteral("save"));
    row->addWidget(save, 1);
    return row;
}
