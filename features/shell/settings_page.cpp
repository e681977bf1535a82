/*
 * Builds the settings page once and afterwards only updates it. The constructor lays out three
 * panels (the open gamenet, the program's behaviour, and version, data and account), connects the
 * change signals of the app, the updater and the live link to refresh(), and then asks for the
 * autostart state. refresh() is where the widgets take their state, read anew from those objects
 * on each call. The autostart state is the exception: it arrives through callbacks and is held in
 * m_autostart, with m_busy marking a change under way. The updater and the live link may both be
 * absent, and the page then does without them.
 */
#include "features/shell/settings_page.h"

#include "core/app_data.h"
#include "core/brax_app.h"
#include "core/digits.h"
#include "core/gamenet_gate.h"
#include "core/live_sync.h"
#include "core/preferences.h"
#include "core/safe_call.h"
#include "core/session.h"
#include "core/updater.h"
#include "features/common/dialogs.h"
#include "features/common/section_title.h"
#include "features/common/text_format.h"
#include "features/shell/page_stack.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/kit_switch.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/desktop_open.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"
#include "ui/motion/progress_line.h"
#include "ui/motion/spinner.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Read here only while there is no live link; with one, the link's own state is used.
const QString liveSyncKey = QStringLiteral("brax.liveSync");
// Nothing ties this to buildNumber, although the about panel prints the two side by side.
const QDate releaseDate(2026, 11, 16);

// A thin line between two rows.
class Divider : public QWidget
{
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The colour is looked up at each paint, so the line needs no handling of its own when the
        // theme changes.
        p.fillRect(rect(), PaletteScope::of(this)->border);
    }
};

// A text that keeps its own direction but stands at the page's start edge.
TextView *rowText(const QString &text, const AppTextStyle &style, TextView::Role role)
{
    auto *view = new TextView(text, style, role);
    view->setWrap(true);
    view->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    // An empty text counts as right to left, the page's own direction.
    view->setDirection(text.isRightToLeft() || text.isEmpty() ? Qt::RightToLeft : Qt::LeftToRight);
    return view;
}

// Texts that change after construction go through here. A plain setText() would keep the direction
// of the earlier text, which is wrong when, say, an empty account name becomes one in Latin
// script.
void setRowText(TextView *view, const QString &text)
{
    view->setDirection(text.isRightToLeft() || text.isEmpty() ? Qt::RightToLeft : Qt::LeftToRight);
    view->setText(text);
}

// One setting: its title over its description, the control at the far end.
QWidget *settingRow(const QString &title, TextView *description, QWidget *control, const char *name)
{
    auto *row = new QWidget;
    row->setObjectName(QString::fromLatin1(name));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 14, 0, 14);
    line->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(rowText(title, TextRole::strong().withHeight(1.5), &LauncherPalette::text));
    texts->addWidget(description);
    // The texts take all the spare width, which pushes the control to the far end and lets long
    // descriptions wrap.
    line->addLayout(texts, 1);
    line->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

TextView *description(const QString &text)
{
    return rowText(text, TextRole::caption().withHeight(1.7), &LauncherPalette::textMuted);
}

// A panel of rows separated by dividers, under an optional section title.
GlassPanel *rowsPanel(const QString &title)
{
    auto *panel = new GlassPanel;
    // The bottom padding is only 8 because each row brings 14 px of its own below its content,
    // which makes 22 px under the last row.
    panel->setPadding(QMargins(22, 18, 22, 8));
    if (!title.isEmpty()) {
        panel->contentLayout()->addWidget(new SectionTitle(title));
        panel->contentLayout()->addSpacing(4);
    }
    return panel;
}

} // namespace

SettingsPage::SettingsPage(BraxApp &app, QWidget *parent) : QWidget(parent), m_app(app), m_updater(app.updater())
{
    setObjectName(QStringLiteral("settings-page"));
    // It keeps its content in from the page area's edges itself.
    setProperty(PageStack::bleedProperty, true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = newKitScrollArea(this);
    outer->addWidget(scroll);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const int pad = PageStack::bleed;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);

    // The open gamenet.
    auto *gamenet = new GlassPanel;
    gamenet->setPadding(QMargins(22, 18, 22, 18));
    auto *gamenetRow = new QHBoxLayout;
    gamenetRow->setSpacing(16);
    m_gamenetName = rowText(QString(), appTextStyle(17, std::nullopt, 1.5).withWeight(800), &LauncherPalette::text);
    m_gamenetName->setObjectName(QStringLiteral("settings-gamenet"));
    gamenetRow->addWidget(m_gamenetName, 1, Qt::AlignVCenter);
    m_switchGamenet = new GhostButton(QStringLiteral("تغییر گیمنت"), [this] { m_app.gate().switchGamenet(this); }, 44);
    m_switchGamenet->setIcon(QStringLiteral("swap_horiz"));
    m_switchGamenet->setObjectName(QStringLiteral("switch-gamenet"));
    gamenetRow->addWidget(m_switchGamenet, 0, Qt::AlignVCenter);
    gamenet->contentLayout()->addLayout(gamenetRow);
    column->addWidget(gamenet);
    column->addSpacing(16);

    // The program's behaviour.
    GlassPanel *behaviour = rowsPanel(QStringLiteral("رفتار برنامه"));
    QVBoxLayout *rows = behaviour->contentLayout();
    // The switch and the spinner share one place in the row, and refresh() shows exactly one of
    // them.
    auto *autostartBox = new QWidget;
    auto *autostartStack = new QHBoxLayout(autostartBox);
    autostartStack->setContentsMargins(0, 0, 0, 0);
    // The false is only a placeholder: the switch stays hidden until refresh() has a known state
    // to put in it.
    m_autostartSwitch = new KitSwitch(false, [this](bool on) { toggleAutostart(on); });
    m_spinner = new Spinner(22, 2.5);
    autostartStack->addWidget(m_autostartSwitch);
    autostartStack->addWidget(m_spinner);
    rows->addWidget(settingRow(QStringLiteral("اجرای خودکار با ویندوز"),
                               description(QStringLiteral("با روشن شدن کامپیوتر، Brax بیصدا در سینی سیستم اجرا میشود تا "
                                                          "تایمرها همیشه در جریان باشند.")),
                               autostartBox, "row-autostart"));
    rows->addWidget(new Divider);
    m_minimizedSwitch = new KitSwitch(app.startMinimized(), [this](bool on) { m_app.setStartMinimized(on); });
    rows->addWidget(settingRow(QStringLiteral("شروع کوچکشده"),
                               description(QStringLiteral("در اجرای خودکار، پنجره باز نمیشود و فقط آیکون سینی دیده میشود.")),
                               m_minimizedSwitch, "row-minimized"));
    // Kept as a member because it has to disappear together with the live row; otherwise two
    // dividers would meet with nothing between them.
    m_liveDivider = new Divider;
    rows->addWidget(m_liveDivider);
    m_liveSwitch = new KitSwitch(liveStatus(), [this](bool on) { setLiveStatus(on); });
    m_liveRow = settingRow(QStringLiteral("نمایش وضعیت زنده در صفحهٔ گیمنت"),
                           description(QStringLiteral("تعداد کامپیوتر و کنسول آزاد روی صفحهٔ عمومی گیمنت در تاورین هر چند "
                                                      "ثانیه تازه میشود (فقط عدد، بدون نام مشتری و مبلغ).")),
                           m_liveSwitch, "row-live");
    rows->addWidget(m_liveRow);
    rows->addWidget(new Divider);
    m_traySwitch = new KitSwitch(app.closeToTray(), [this](bool on) { m_app.setCloseToTray(on); });
    rows->addWidget(settingRow(QStringLiteral("بستن پنجره = رفتن به سینی"),
                               description(QStringLiteral("با بستن پنجره برنامه خاموش نمیشود و نشستها ادامه پیدا میکنند.")),
                               m_traySwitch, "row-tray"));
    column->addWidget(behaviour);
    column->addSpacing(16);

    // About the program.
    GlassPanel *about = rowsPanel(QStringLiteral("دربارهٔ برنامه"));
    rows = about->contentLayout();
    // The button and the progress line take turns here, as the switch and the spinner do above:
    // the line shows while an update downloads or installs.
    auto *versionBox = new QWidget;
    auto *versionStack = new QHBoxLayout(versionBox);
    versionStack->setContentsMargins(0, 0, 0, 0);
    m_versionButton = new GhostButton(QString(), [this] { versionAction(); }, 42);
    m_versionButton->setIcon(QStringLiteral("update"));
    m_versionButton->setObjectName(QStringLiteral("version-action"));
    m_versionProgress = new ProgressLine(8, 250);
    m_versionProgress->setFixedWidth(120);
    versionStack->addWidget(m_versionButton);
    versionStack->addWidget(m_versionProgress);
    rows->addWidget(settingRow(QStringLiteral("نسخه"), description(QStringLiteral("Tavrin Brax ") + faDigits(version)),
                               versionBox, "row-version"));
    rows->addWidget(new Divider);
    // This row has nothing to operate, so an empty widget fills the control's place that
    // settingRow() expects.
    rows->addWidget(settingRow(QStringLiteral("شمارهٔ بیلد و تاریخ انتشار"),
                               description(QStringLiteral("بیلد ") + faDigits(buildNumber) + QStringLiteral("، ") +
                                           formatJalaliDate(releaseDate)),
                               new QWidget, "row-build"));
    rows->addWidget(new Divider);
    auto *open = new GhostButton(QStringLiteral("باز کردن"), [this] { openDataFolder(); }, 42);
    open->setIcon(QStringLiteral("folder_open"));
    open->setObjectName(QStringLiteral("open-data-folder"));
    rows->addWidget(settingRow(QStringLiteral("پوشهٔ دادهها"), description(appDataDirectory()), open, "row-data"));
    rows->addWidget(new Divider);
    m_signOut = new GhostButton(QStringLiteral("خروج از حساب"), [this] { signOut(); }, 42);
    m_signOut->setIcon(QStringLiteral("logout"));
    m_signOut->setObjectName(QStringLiteral("sign-out"));
    // Created empty and kept, since refresh() writes the session's display name into it.
    m_account = description(QString());
    rows->addWidget(settingRow(QStringLiteral("حساب کاربری"), m_account, m_signOut, "row-account"));
    column->addWidget(about);
    // Together with the body's bottom margin of 14 this makes 20 px below the last panel.
    column->addSpacing(20 - pad);
    // Takes up spare height, so that the panels keep their own heights at the top of a tall
    // window.
    column->addStretch(1);
    setKitScrollContent(scroll, body);

    connect(&app, &BraxApp::changed, this, &SettingsPage::refresh);
    if (m_updater)
        connect(m_updater, &Updater::changed, this, &SettingsPage::refresh);
    if (LiveSync *live = app.liveSync())
        connect(live, &LiveSync::changed, this, &SettingsPage::refresh);
    // Fills the page before the autostart answer is there; until it comes, that row shows the
    // spinner.
    refresh();
    app.queryAutostart(this, [this](bool on) {
        // If the user has started a change meanwhile, this answer may describe the state before
        // it. It is dropped, and toggleAutostart() brings its own answer.
        if (!m_busy)
            m_autostart = on;
        refresh();
    });
}

bool SettingsPage::liveStatus() const
{
    if (const LiveSync *live = m_app.liveSync())
        return live->enabled();
    // Without a live link the stored choice is read, and a choice never stored counts as on.
    return m_app.prefs().getBool(liveSyncKey, true);
}

// The live link stores the choice, publishes at once when switched on and
// notifies, which refreshes the page.
void SettingsPage::setLiveStatus(bool on)
{
    // Without a live link nothing is stored; refresh() hides the row in that case.
    if (LiveSync *live = m_app.liveSync())
        live->setEnabled(on);
}

// Can run at any time and any number of times, since it sets every changing widget from the
// current state and keeps nothing from the previous call.
void SettingsPage::refresh()
{
    const GamenetGate &gate = m_app.gate();
    setRowText(m_gamenetName, gate.selected() ? gate.selected()->name : QString());
    // With a single gamenet there is nothing to switch to.
    m_switchGamenet->setVisible(gate.gamenets().size() >= 2);

    // The state is unknown before the first answer and again while a change runs. In both cases
    // the spinner replaces the switch, which also keeps the user from clicking it a second time.
    const bool known = m_autostart.has_value() && !m_busy;
    m_autostartSwitch->setVisible(known);
    m_spinner->setVisible(!known);
    if (known)
        m_autostartSwitch->setChecked(*m_autostart);
    m_minimizedSwitch->setChecked(m_app.startMinimized());
    m_traySwitch->setChecked(m_app.closeToTray());
    const bool live = m_app.liveSync() != nullptr;
    m_liveRow->setVisible(live);
    m_liveDivider->setVisible(live);
    m_liveSwitch->setChecked(liveStatus());

    const Updater *updater = m_updater;
    // A missing updater counts as idle, so the button stays visible with its label for checking.
    const UpdateStatus status = updater ? updater->status() : UpdateStatus::idle;
    const bool working = status == UpdateStatus::downloading || status == UpdateStatus::installing;
    m_versionProgress->setVisible(working);
    m_versionButton->setVisible(!working);
    // working can only be true with an updater, because the status is idle without one; that is
    // why the pointer needs no test here.
    if (working)
        m_versionProgress->setValue(updater->progress());
    // versionAction() tests the same two conditions. They have to stay alike, or the label would
    // promise an install while the click starts a check, or the other way round.
    const bool available = updater && updater->manifest() && status == UpdateStatus::available;
    m_versionButton->setLabel(available ? QStringLiteral("نصب نسخهٔ ") + faDigits(updater->manifest()->version)
                                        : QStringLiteral("بررسی نسخهٔ تازه"));
    setRowText(m_account, m_app.session().displayName());
}

// Runs in two steps: ask for the change, then ask what the state is now. The switch therefore ends
// on the reported state and not on the wanted one. If switching on fails and the query answers
// off, the switch returns to off and a message says that the change was not made.
void SettingsPage::toggleAutostart(bool wanted)
{
    if (m_busy)
        return;
    m_busy = true;
    refresh();
    // The page can be deleted while an answer is pending, as PageStack does with a page it
    // replaces, so both callbacks test this pointer before they touch a member.
    QPointer<SettingsPage> self(this);
    m_app.setAutostart(wanted, this, [self](bool changed) {
        if (!self)
            return;
        self->m_app.queryAutostart(self, [self, changed](bool on) {
            if (!self)
                return;
            self->m_autostart = on;
            // Cleared before refresh(), which would otherwise still take the state as unknown and
            // leave the spinner on.
            self->m_busy = false;
            self->refresh();
            if (!changed)
                Toast::show(self, QStringLiteral("تغییر اجرای خودکار انجام نشد"), ToastKind::error);
        });
    });
}

// One button with two meanings: it installs when a new version is known and checks for one
// otherwise. Without an updater a click does nothing.
void SettingsPage::versionAction()
{
    Updater *updater = m_updater;
    if (!updater)
        return;
    if (updater->manifest() && updater->status() == UpdateStatus::available) {
        updater->updateNow(this);
        return;
    }
    QPointer<SettingsPage> self(this);
    updater->check(true, this, [self] {
        if (!self || !self->m_updater)
            return;
        const Updater &u = *self->m_updater;
        // Being up to date is reported through lastError(), so it is tested first. Tested after
        // the manifest, it would be announced as a failed check whenever there is no manifest.
        if (u.lastError() == QLatin1String("uptodate"))
            Toast::show(self, QStringLiteral("نسخهٔ شما بهروز است"), ToastKind::success);
        else if (!u.manifest())
            Toast::show(self, QStringLiteral("بررسی انجام نشد"), ToastKind::error);
        else
            Toast::show(self, QStringLiteral("نسخهٔ تازه پیدا شد"), ToastKind::success);
    });
}

void SettingsPage::signOut()
{
    QPointer<SettingsPage> self(this);
    // Taken before the dialog opens, so that the callback calls logout() without going through the
    // page.
    BraxApp *app = &m_app;
    showConfirmDialog(this, QStringLiteral("خروج از حساب؟"),
                      QStringLiteral("دادههای سالن روی همین کامپیوتر میماند. با ورود دوباره، همهچیز برمیگردد."),
                      QStringLiteral("خروج"), [self, app](bool confirmed) {
                          // Cancelling does nothing, and neither does confirming after the page
                          // has gone.
                          if (confirmed && self)
                              app->logout();
                      });
}

void SettingsPage::openDataFolder()
{
    // The same directory that the data row prints as its description.
    DesktopOpen::openFolder(appDataDirectory());
}
