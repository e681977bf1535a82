/*
 * Shows the manager's launcher list as chips and edits it through a dialog. refresh() copies the
 * list into m_shown and gives each chip its own copy of an entry, which a tap passes to
 * openEditor(). The dialog's buttons read the manager's list again, change that copy and hand it
 * back whole through setLauncherApps(), which may answer with a refusal text. The constructor
 * calls refresh() once; the buttons do not call it, so later changes reach the chips through
 * further calls from outside the card.
 */
#include "features/agents/apps_card.h"

#include "base/clock.h"
#include "core/agent_manager.h"
#include "features/agents/agents_field.h"
#include "features/common/dialogs.h"
#include "features/common/option_chip.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using Json = nlohmann::ordered_json;

// A missing key and a value that is not a string both give an empty string, so a malformed entry
// does not make the JSON library throw.
QString textOf(const Json &entry, const char *key)
{
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

AppsCard::AppsCard(AgentManager *manager, QWidget *parent) : GlassPanel(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("appsCard"));
    setPadding(QMargins(20, 18, 20, 20));
    contentLayout()->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconView(QStringLiteral("apps"), 24, &LauncherPalette::accent));
    auto *title = new TextView(QStringLiteral("برنامهها و بازیهای لانچر مشتری"), TextRole::cardTitle());
    header->addWidget(title, 1);
    auto *add = new GhostButton(QStringLiteral("افزودن"), [this] { openEditor(std::nullopt); }, 40);
    add->setObjectName(QStringLiteral("appsAdd"));
    add->setIcon(QStringLiteral("add"));
    header->addWidget(add);
    contentLayout()->addLayout(header);

    auto *note = new TextView(QStringLiteral("وقتی ایجنت جای دسکتاپ ویندوز است (حالت لانچر)، مشتری فقط همینها و بازیهای "
                                             "Steam نصبشده را میبیند و به ویندوز دسترسی ندارد. تغییرات همان لحظه برای "
                                             "همهٔ کامپیوترها فرستاده میشود."),
                              TextRole::body(), &LauncherPalette::textMuted);
    note->setWrap(true);
    contentLayout()->addWidget(note);

    m_empty = new TextView(QStringLiteral("هنوز برنامهای تعریف نشده؛ مثلاً Discord، مرورگر، یا یک بازی غیر Steam را اضافه "
                                          "کن."),
                           TextRole::label(), &LauncherPalette::textMuted);
    m_empty->setObjectName(QStringLiteral("appsEmpty"));
    m_empty->setWrap(true);
    contentLayout()->addWidget(m_empty);
    m_chipsHost = new QWidget;
    m_chips = new FlowLayout(m_chipsHost, 8, 8);
    m_chips->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addWidget(m_chipsHost);
    refresh();
}

AgentManager *AppsCard::manager() const
{
    // The QPointer turns null once the manager is deleted; isDisposed() covers the time when it
    // still exists but has been shut down. Callers see nullptr in both cases.
    return m_manager && !m_manager->isDisposed() ? m_manager.data() : nullptr;
}

void AppsCard::refresh()
{
    AgentManager *m = manager();
    // Without a manager the card behaves as if the list were empty: no chips, and the hint is
    // shown.
    const Json apps = m ? m->launcherApps() : Json::array();
    // m_shown has no value before the first run, so the first call goes on even with an empty list
    // and sets the visibility of the hint and the chip area.
    if (m_shown && *m_shown == apps)
        return;
    m_shown = apps;
    m_chips->clear();
    for (const Json &entry : apps) {
        // The lambda holds the entry by value, so the editor opens with what the chip shows.
        // Saving finds the stored entry again by its id, not by its position.
        auto *chip = new OptionChip(textOf(entry, "name"), false, [this, entry] { openEditor(entry); });
        chip->setObjectName(QStringLiteral("appChip"));
        chip->setIcon(QStringLiteral("play_arrow"));
        m_chips->addWidget(chip);
    }
    m_empty->setVisible(apps.empty());
    m_chipsHost->setVisible(!apps.empty());
}

QStringList AppsCard::names() const
{
    // Read from m_shown and not from the manager, so the names are those on the chips even if the
    // stored list has changed since the last refresh().
    QStringList out;
    if (m_shown)
        for (const Json &entry : *m_shown)
            out << textOf(entry, "name");
    return out;
}

AppDialog *AppsCard::openEditor(const std::optional<Json> &entry)
{
    AppDialogOptions options;
    options.width = 540;
    options.icon = QStringLiteral("apps");
    options.subtitle =
        QStringLiteral("این برنامه روی کامپیوتر مشتری باید نصب باشد؛ مسیر را همانطور که روی آن کامپیوتر است بنویس.");
    const QString title = entry ? QStringLiteral("ویرایش «") + textOf(*entry, "name") + QStringLiteral("»")
                                : QStringLiteral("برنامه یا بازی تازه");
    // The dialog's callbacks get this pointer instead of the card, so they do not depend on the
    // card still being there. Each click checks again that the manager is usable.
    QPointer<AgentManager> managerRef = m_manager;
    auto body = [entry, managerRef](AppDialog *dialog) -> QWidget * {
        // The editors live as long as the dialog.
        auto *name = new TextController(entry ? textOf(*entry, "name") : QString(), dialog);
        auto *exe = new TextController(entry ? textOf(*entry, "exe") : QString(), dialog);
        auto *args = new TextController(entry ? textOf(*entry, "args") : QString(), dialog);
        auto *image = new TextController(entry ? textOf(*entry, "image") : QString(), dialog);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        const struct
        {
            const char *label;
            TextController *controller;
            Qt::LayoutDirection direction;
            const char *object;
        } fields[] = {
            {"نام (مثلاً Discord)", name, Qt::RightToLeft, "appName"},
            {"مسیر فایل یا آدرس (مثلاً C:\\Games\\game.exe یا steam://rungameid/730)", exe, Qt::LeftToRight, "appExe"},
            {"آرگومانها (اختیاری)", args, Qt::LeftToRight, "appArgs"},
            {"آدرس تصویر (اختیاری؛ بدون تصویر حرف اول نام نشان داده میشود)", image, Qt::LeftToRight, "appImage"},
        };
        for (const auto &f : fields) {
            auto *field = new AgentsField(QString::fromUtf8(f.label), f.controller, f.direction);
            field->setObjectName(QString::fromLatin1(f.object));
            column->addWidget(field);
        }
        QPointer<AppDialog> guard(dialog);
        // An empty id marks a new entry for the save button below.
        const QString id = entry ? textOf(*entry, "id") : QString();
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        if (entry) {
            auto *remove = new GhostButton(QStringLiteral("حذف"), [guard, managerRef, id] {
                if (!guard)
                    return;
                AgentManager *m = managerRef && !managerRef->isDisposed() ? managerRef.data() : nullptr;
                std::optional<QString> refusal;
                if (m) {
                    // The list is read at the click, so changes made while the dialog was open are
                    // kept. Deleting a2 from a1, a2, a3 hands over a1, a3.
                    Json copy = Json::array();
                    for (const Json &e : m->launcherApps())
                        if (textOf(e, "id") != id)
                            copy.push_back(e);
                    refusal = m->setLauncherApps(copy);
                }
                // Taken before pop(), because the toast has to appear on the window that remains
                // after the dialog closes.
                QWidget *host = guard->parentWidget();
                guard->pop(true);
                // The entry stays when another stored one fails its checks.
                if (refusal && host)
                    Toast::show(host, *refusal, ToastKind::error);
            }, 46);
            remove->setObjectName(QStringLiteral("appDelete"));
            remove->setIcon(QStringLiteral("delete"));
            buttons->addWidget(remove);
        }
        auto *save = new PrimaryButton(QStringLiteral("ذخیره"), [guard, managerRef, id, name, exe, args, image] {
            if (!guard)
                return;
            AgentManager *m = managerRef && !managerRef->isDisposed() ? managerRef.data() : nullptr;
            if (!m) {
                guard->pop();
                return;
            }
            // A fresh copy again, so saving one entry does not put back an old state of the
            // others.
            Json copy = m->launcherApps();
            // A new entry's id is "a" and the clock in milliseconds, for example a1700000000000.
            // After a refused save the captured id is still empty, so the next try makes another
            // one.
            const QString entryId = id.isEmpty() ? QStringLiteral("a") + QString::number(Clock::nowMs()) : id;
            // The entry is built from scratch with these five keys and not merged into the stored
            // one. A further key added to the entries must be carried over here too, or saving
            // drops it.
            Json edited = {{"id", entryId.toStdString()},
                           {"name", name->text().toStdString()},
                           {"exe", exe->text().toStdString()},
                           {"args", args->text().toStdString()},
                           {"image", image->text().toStdString()}};
            bool replaced = false;
            // Replacing in place keeps the entry's position in the list. An id that is not found,
            // because the entry is new or was removed while the dialog was open, is appended at
            // the end.
            for (Json &e : copy) {
                if (textOf(e, "id") == entryId) {
                    e = edited;
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                copy.push_back(edited);
            // On a refusal the dialog stays open with the typed text, so it can be corrected and
            // saved again; the toast therefore goes on the dialog itself.
            if (const std::optional<QString> refusal = m->setLauncherApps(copy)) {
                Toast::show(guard, *refusal, ToastKind::error);
                return;
            }
            guard->pop(true);
        }, 46);
        save->setObjectName(QStringLiteral("appSave"));
        save->setIcon(QStringLiteral("check"));
        buttons->addWidget(save, 1);
        column->addLayout(buttons);
        return content;
    };
    // The result callback is empty because the buttons store the change themselves before they
    // close the dialog.
    return showAppDialog(this, title, body, std::function<void(const QVariant &)>(), options);
}
