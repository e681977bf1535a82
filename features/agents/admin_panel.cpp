/*
 * Lets the operator set or change the admin login and shows whether one exists. saveAdmin()
 * compares the two passwords itself and leaves every other check to the manager, whose refusal
 * text is shown as it comes. refresh() derives the pill and the button label from the manager and
 * remembers the last state in m_has, so it can be called often at little cost.
 */
#include "features/agents/admin_panel.h"

#include "core/agent_manager.h"
#include "features/agents/agents_field.h"
#include "features/common/pill.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The toast is called without a check, so it has to be a callable function; an empty std::function
// would throw on the first message.
AdminPanel::AdminPanel(AgentManager *manager, Toast toast, QWidget *parent)
    : GlassPanel(parent), m_manager(manager), m_toast(std::move(toast)), m_user(new TextController(QString(), this)),
      m_password(new TextController(QString(), this)), m_repeat(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("adminPanel"));
    setPadding(QMargins(20, 18, 20, 20));
    contentLayout()->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconView(QStringLiteral("admin_panel_settings"), 24, &LauncherPalette::accent));
    auto *title = new TextView(QStringLiteral("شناسه و رمز مدیر (خروج از حالت لانچر)"), TextRole::cardTitle());
    header->addWidget(title, 1);
    m_pill = new Pill(QString(), &LauncherPalette::warning);
    m_pill->setObjectName(QStringLiteral("adminState"));
    header->addWidget(m_pill);
    contentLayout()->addLayout(header);

    auto *note = new TextView(
        QStringLiteral("با این شناسه و رمز میتوانی روی هر کامپیوتر سالن، حتی بدون اینترنت و بدون Brax، از حالت لانچر "
                       "بیرون بیایی و به ویندوز بروی. فقط یک هش از رمز روی کامپیوترها میماند، نه خود رمز."),
        TextRole::body(), &LauncherPalette::textMuted);
    note->setWrap(true);
    contentLayout()->addWidget(note);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    auto *user = new AgentsField(QStringLiteral("شناسه (مثلاً admin)"), m_user, Qt::LeftToRight);
    user->setObjectName(QStringLiteral("adminUser"));
    auto *password = new AgentsField(QStringLiteral("رمز (حداقل ۸ حرف)"), m_password, Qt::LeftToRight);
    password->setObjectName(QStringLiteral("adminPassword"));
    password->setObscured(true);
    m_repeatField = new AgentsField(QStringLiteral("تکرار رمز"), m_repeat, Qt::LeftToRight);
    m_repeatField->setObjectName(QStringLiteral("adminRepeat"));
    m_repeatField->setObscured(true);
    // Submitting from the last field runs the same save as the button.
    m_repeatField->setOnSubmit([this] { saveAdmin(); });
    fields->addWidget(user, 1, Qt::AlignBottom);
    fields->addWidget(password, 1, Qt::AlignBottom);
    fields->addWidget(m_repeatField, 1, Qt::AlignBottom);
    contentLayout()->addLayout(fields);

    m_save = new PrimaryButton(QString(), [this] { saveAdmin(); }, 46);
    m_save->setObjectName(QStringLiteral("adminSave"));
    m_save->setIcon(QStringLiteral("lock"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_save);
    row->addStretch(1);
    contentLayout()->addLayout(row);
    // The pill and the save button were made with empty labels; this first call gives them their
    // text, so both must exist by now.
    refresh();
}

void AdminPanel::refresh()
{
    // A manager that is gone or disposed counts as having no admin set.
    const bool has = m_manager && !m_manager->isDisposed() && m_manager->hasAdmin();
    // m_has starts empty, and an empty optional equals neither true nor false, so the first call
    // always gets past this line. Later calls pass only when the state has flipped.
    if (m_has == has)
        return;
    m_has = has;
    m_pill->setLabel(has ? QStringLiteral("تنظیم شده") : QStringLiteral("تنظیم نشده"));
    m_pill->setColor(has ? &LauncherPalette::success : &LauncherPalette::warning);
    m_save->setLabel(has ? QStringLiteral("تغییر رمز مدیر") : QStringLiteral("ذخیره"));
}

void AdminPanel::saveAdmin()
{
    // The manager receives only one password, so a mismatch has to be caught here, before anything
    // is stored.
    if (m_password->text() != m_repeat->text()) {
        m_toast(QStringLiteral("تکرار رمز با رمز یکی نیست"), true);
        return;
    }
    if (!m_manager || m_manager->isDisposed())
        return;
    // A returned text means the login was refused. The fields keep their content then, so the
    // entry can be corrected and sent again.
    if (const std::optional<QString> refusal = m_manager->setAdmin(m_user->text(), m_password->text())) {
        m_toast(*refusal, true);
        return;
    }
    // Only the two passwords are wiped after a successful save; the id stays in its field.
    m_password->clear();
    m_repeat->clear();
    m_toast(QStringLiteral("رمز مدیر ذخیره و برای همهٔ کامپیوترها فرستاده شد"), false);
    // Changes the pill and label after the first login is set; when one existed before, m_has
    // already matches and nothing is redrawn.
    refresh();
}
