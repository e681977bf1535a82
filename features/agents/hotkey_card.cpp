/*
 * Lets the operator record a new admin shortcut, save it or return to the default one. Key events
 * come from the recorder into onKey, which leaves either a normalized combination in m_recorded or
 * a refusal text in m_error. showState redraws the whole card from those two fields, the
 * recorder's focus and the stored shortcut, so code that changes one of them calls it afterwards.
 * Only save and backToDefault write to the manager.
 */
#include "features/agents/hotkey_card.h"

#include "core/agent_manager.h"
#include "features/agents/hotkey_recorder.h"
#include "features/agents/physical_key.h"
#include "features/common/pill.h"
#include "tavrin_lan/hotkey.h"
#include "ui/buttons/primary_button.h"
#include "ui/buttons/text_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QVBoxLayout>

namespace {

// Compared with the stored shortcut as plain text, so it has to be spelled exactly as the manager
// returns it.
const QString kDefault = QString::fromLatin1(kDefaultHotkey);

// A modifier pressed alone is only the start of a combination; onKey uses this to wait for the
// main key instead of rejecting the input.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

HotkeyCard::HotkeyCard(AgentManager *manager, Toast toast, QWidget *parent)
    : GlassPanel(parent), m_manager(manager), m_toast(std::move(toast))
{
    setObjectName(QStringLiteral("hotkeyCard"));
    setPadding(QMargins(20, 18, 20, 20));
    contentLayout()->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconView(QStringLiteral("keyboard"), 24, &LauncherPalette::accent));
    header->addWidget(new TextView(QStringLiteral("شورتکات ورود مدیر در ایجنت"), TextRole::cardTitle()), 1);
    m_pill = new Pill(QString(), &LauncherPalette::accent, QStringLiteral("keyboard"));
    m_pill->setObjectName(QStringLiteral("hotkeyPill"));
    m_pill->setLayoutDirection(Qt::LeftToRight);
    header->addWidget(m_pill);
    contentLayout()->addLayout(header);

    auto *note = new TextView(
        QStringLiteral("وقتی روی کامپیوتر سالن این کلیدها را با هم بزنی، پنجرهٔ جداگانهٔ «شناسه و رمز مدیر» باز میشود؛ "
                       "در صفحهٔ عادی ورود مشتری هیچ جایی برای وارد کردن رمز مدیر نیست. شورتکات را فقط خودت بدان."),
        TextRole::body(), &LauncherPalette::textMuted);
    note->setWrap(true);
    contentLayout()->addWidget(note);

    m_recorder = new HotkeyRecorder([this](QKeyEvent *event) { onKey(event); });
    // Focus alone changes the prompt in the box, so the state is redrawn whenever it comes or
    // goes.
    connect(m_recorder, &HotkeyRecorder::focusChanged, this, [this] { showState(); });
    contentLayout()->addWidget(m_recorder);

    m_errorView = new TextView(QString(), TextRole::label(), &LauncherPalette::warning);
    m_errorView->setObjectName(QStringLiteral("hotkeyError"));
    m_errorView->setWrap(true);
    contentLayout()->addWidget(m_errorView);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    // Created without an action; showState attaches one as soon as there is a valid recording to
    // save.
    m_save = new PrimaryButton(QStringLiteral("ذخیره شورتکات"), {}, 44);
    m_save->setObjectName(QStringLiteral("hotkeySave"));
    m_save->setIcon(QStringLiteral("save"));
    actions->addWidget(m_save);
    m_default = new TextButton(QStringLiteral("پیشفرض (") + hotkeyLabel(kDefault) + QStringLiteral(")"),
                               &LauncherPalette::accent, 700, [this] { backToDefault(); });
    m_default->setObjectName(QStringLiteral("hotkeyDefault"));
    actions->addWidget(m_default);
    actions->addStretch(1);
    contentLayout()->addLayout(actions);

    // Has to come last, because showState uses the pill, recorder, error line and both buttons.
    refresh();
}

AgentManager *HotkeyCard::manager() const
{
    // The QPointer turns null when the manager is deleted; the second test covers one that still
    // exists but has been disposed. Callers must handle nullptr.
    return m_manager && !m_manager->isDisposed() ? m_manager.data() : nullptr;
}

void HotkeyCard::refresh()
{
    showState();
}

void HotkeyCard::showState()
{
    AgentManager *m = manager();
    const QString current = m ? m->hotkey() : kDefault;
    if (m_pill->label() != hotkeyLabel(current))
        m_pill->setLabel(hotkeyLabel(current));
    // A recording wins over the prompts, so it stays readable after the box loses focus. Only
    // without one does focus choose between "press the keys" and "click here".
    if (m_recorded)
        m_recorder->setText(hotkeyLabel(*m_recorded), true);
    else if (m_recorder->hasFocus())
        m_recorder->setText(QStringLiteral("کلیدها را همزمان بزن…"), false);
    else
        m_recorder->setText(QStringLiteral("اینجا کلیک کن و ترکیب جدید را بزن"), false);
    m_errorView->setText(m_error.value_or(QString()));
    m_errorView->setVisible(m_error.has_value());
    // The action is replaced only when a recording appears or disappears. Recording a second
    // combination needs no new action, since save reads m_recorded at the moment of the click.
    if (m_save->hasAction() != m_recorded.has_value())
        m_save->setAction(m_recorded ? PrimaryButton::Action([this] { save(); }) : PrimaryButton::Action());
    // Offered while there is something to undo: a stored shortcut other than the default, or an
    // unsaved recording.
    m_default->setVisible(current != kDefault || m_recorded);
}

bool HotkeyCard::onKey(QKeyEvent *event)
{
    // Releases and auto-repeats are consumed without effect; otherwise holding a key down would
    // process the same combination again and again.
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return true;
    const std::optional<quint32> usage = PhysicalKey::usageOf(*event);
    // Either test is enough: the Qt key may be all there is when the physical key is unknown, and
    // the physical key still counts when Qt reports something else for it.
    if (isModifierKey(event->key()) || (usage && PhysicalKey::isModifierUsage(*usage)))
        return true;
    // The physical key names the main key where possible, which makes the result independent of
    // the keyboard layout. Without such a name, Qt's portable name is used in lower case.
    std::optional<QString> name = usage ? hidUsageKeyName(*usage) : std::nullopt;
    if (!name)
        name = QKeySequence(event->key()).toString(QKeySequence::PortableText).toLower();
    // Modifiers are joined in a fixed order, whatever order they were pressed in. If K is named by
    // the fallback above while Shift and then Ctrl are held, the text is "ctrl+shift+k".
    QStringList parts;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ControlModifier)
        parts << QStringLiteral("ctrl");
    if (mods & Qt::ShiftModifier)
        parts << QStringLiteral("shift");
    if (mods & Qt::AltModifier)
        parts << QStringLiteral("alt");
    parts << *name;
    // A refused combination yields no value, so it also discards an earlier valid recording. After
    // this step exactly one of m_recorded and m_error is set.
    m_recorded = normalizeHotkey(parts.join(u'+'));
    if (m_recorded)
        m_error.reset();
    else
        m_error = QStringLiteral("این ترکیب مجاز نیست؛ حداقل دو کلید از Ctrl / Shift / Alt را نگه دار و یک حرف، رقم یا "
                                 "F1 تا F12 بزن");
    showState();
    return true;
}

void HotkeyCard::save()
{
    AgentManager *m = manager();
    if (!m_recorded || !m)
        return;
    // The returned value is an error message, and none means success. On failure the recording is
    // kept, so the operator can try again without pressing the keys anew.
    const std::optional<QString> error = m->setHotkey(*m_recorded);
    if (error) {
        m_toast(*error, true);
        return;
    }
    m_recorded.reset();
    showState();
    m_toast(QStringLiteral("شورتکات ذخیره و برای کامپیوترها فرستاده شد"), false);
}

void HotkeyCard::backToDefault()
{
    // The unsaved recording is dropped in every case, even when nothing has to be stored below.
    m_recorded.reset();
    AgentManager *m = manager();
    // With no manager, or with the default already stored, only the display changes and no message
    // is shown.
    if (!m || m->hotkey() == kDefault) {
        showState();
        return;
    }
    const std::optional<QString> error = m->setHotkey(kDefault);
    // Redrawn before the result is checked, so the pill shows what the manager really holds even
    // if storing failed.
    showState();
    if (error)
        m_toast(*error, true);
    else
        m_toast(QStringLiteral("به شورتکات پیشفرض برگشت"), false);
}
