/*
 * Edits the TV settings along two paths. Switches and typed text stay in members and text
 * controllers until save() writes them, which happens before either way of opening the board and
 * again on destruction. Notices are stored at once: each change builds a new list and hands it to
 * storeNotices, which replaces m_notices and rebuilds the tiles only after the store has accepted
 * it. The draft notice's colour, lifetime and pin are plain members, and showChoices copies them
 * to the chips after each change.
 */
#include "features/tv/tv_dialog_body.h"

#include "base/clock.h"
#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/app_dialog.h"
#include "features/common/editor_field.h"
#include "features/common/option_chip.h"
#include "features/tv/notice_editor_tile.h"
#include "features/tv/notice_swatch.h"
#include "features/tv/tv_launch.h"
#include "features/tv/tv_text_area.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/kit_switch.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/divider.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcTvDialog, "brax.tv.dialog")

TextView *captionLine(const QString &text)
{
    auto *view = new TextView(text, TextRole::fieldLabel(), &LauncherPalette::text);
    view->setWrap(true);
    return view;
}

// Matched by index with kDays, so the two must keep the same order and length: entry 2 is the
// label for 3 days.
const QString kDayLabels[] = {QStringLiteral("بدون پایان"), QStringLiteral("امروز"), QStringLiteral("۳ روز"),
                              QStringLiteral("یک هفته")};

} // namespace

// The guests switch starts from the guests' own settings, not from the TV settings, while save()
// writes it to both. The controllers are children of this widget, so they live as long as it does.
TvDialogBody::TvDialogBody(FloorController &floor, const TvInfo &info, const TvSettings &settings,
                           const NpcSettings &npc, AppDialog *dialog)
    : m_floor(&floor), m_info(info), m_dialog(dialog), m_s(settings), m_guests(npc.on), m_city(settings.city),
      m_msg(new TextController(settings.message, this)),
      m_lines(new TextController(npc.lines.join(QLatin1Char('\n')), this)), m_titleCtl(new TextController(QString(), this)),
      m_textCtl(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("tvDialogBody"));
    // Must come before noticeEditor(), which fills its list from m_notices while it is being
    // built.
    m_notices = floor.store().loadTvNotices();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(captionLine(QStringLiteral("پیام متحرک پایین صفحه")));
    auto *message = editorField(m_msg, QStringLiteral("مثلاً: ساعت کاری ۱۰ صبح تا ۲ شب · شارژ ۱۰ ساعته با ۱۰٪ تخفیف"));
    message->setObjectName(QStringLiteral("tvMessage"));
    message->setMaxLength(TvSettings::maxMessageLength);
    column->addWidget(message);
    column->addSpacing(4);

    // A toggle replaces m_s with a changed copy in memory; the store sees it at the next save().
    column->addWidget(switchRow(QStringLiteral("چرخش خودکار نما"), QStringLiteral("هر چند ثانیه سالن از یک زاویه دیده میشود"),
                                m_s.rotate, "tvRotate", [this](bool v) { m_s = m_s.copyWith({.rotate = v}); }));
    column->addWidget(switchRow(QStringLiteral("نمایش نام بازی هر سیستم"),
                                QStringLiteral("کنسول از بازیِ ثبتشدهٔ صندوق، کامپیوتر از گزارش ایجنت"), m_s.showGames,
                                "tvGames", [this](bool v) { m_s = m_s.copyWith({.showGames = v}); }));
    // The city and guests switches have members of their own, so m_s keeps their loaded values
    // until save() puts the current ones into its copy.
    column->addWidget(switchRow(
        QStringLiteral("شهر شلوغ دور سالن"),
        QStringLiteral("خیابان، ماشین، آدم و مغازه با شب و روز و باران واقعی همان محل (از لوکیشن گیمنت در سایت)؛ برای "
                       "کامپیوتر ضعیف خاموش کن"),
        m_city, "tvCity", [this](bool v) { m_city = v; }));
    column->addWidget(switchRow(
        QStringLiteral("مهمانهای متحرک"),
        QStringLiteral("چند کاراکتر خیالی گاهی از در وارد میشوند، گوشهای فعالیت میکنند و جمله میگویند"), m_guests,
        "tvGuests", [this](bool v) {
            m_guests = v;
            m_linesBlock->setVisible(v);
        }));

    // The guests switch above uses this block in its callback, which is fine because that runs on
    // a later toggle, when the block exists.
    m_linesBlock = new QWidget;
    auto *linesColumn = new QVBoxLayout(m_linesBlock);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(6);
    linesColumn->addWidget(captionLine(QStringLiteral("جملههای دلخواه خودت برای کاراکترها (هر خط یک جمله، اختیاری)")));
    auto *linesField = new TvTextArea(m_lines, QStringLiteral("مثلاً: امشب شارژ دوبل داریم!"), 2, 4);
    linesField->setObjectName(QStringLiteral("tvLines"));
    linesColumn->addWidget(linesField);
    // Sets the first state by hand, since the callback covers only later toggles.
    m_linesBlock->setVisible(m_guests);
    column->addWidget(m_linesBlock);

    column->addSpacing(6);
    column->addWidget(new Divider);
    column->addSpacing(6);
    column->addWidget(noticeEditor());

    column->addSpacing(10);
    auto *full = new PrimaryButton(QStringLiteral("نمایش تمامصفحه روی همین پنجره"), [this] { openFullScreen(); });
    full->setIcon(QStringLiteral("fullscreen"));
    full->setObjectName(QStringLiteral("tvFullScreen"));
    column->addWidget(full);
    auto *window = new GhostButton(QStringLiteral("باز کردن در پنجرهٔ جدا (برای تلویزیون یا نمایشگر دوم)"),
                                   [this] { launchWindow(); });
    window->setIcon(QStringLiteral("open_in_new"));
    window->setObjectName(QStringLiteral("tvWindow"));
    column->addWidget(window);
    auto *note = new TextView(QStringLiteral("نکته: پنجرهٔ جدا مستقل از Brax اصلی کار میکند و هر ۲ ثانیه خودش تازه "
                                             "میشود. Esc یا F11 تمامصفحه را خاموش و روشن میکند."),
                              TextRole::caption(), &LauncherPalette::textMuted);
    note->setWrap(true);
    column->addWidget(note);
}

// Closing the dialog is also a save. The controllers can still be read here, because Qt deletes
// child objects in the base destructor, after this body. No toast can be shown on a widget that is
// going away, so a failure goes to the log.
TvDialogBody::~TvDialogBody()
{
    if (const std::optional<QString> error = save())
        qCWarning(lcTvDialog) << "TV settings not saved on close:" << *error;
}

// Builds a row of title, wrapped subtitle and switch. onChanged gets the new value first, then the
// switch is set to the same value; name becomes the switch's object name.
QWidget *TvDialogBody::switchRow(const QString &title, const QString &subtitle, bool value, const char *name,
                                 std::function<void(bool)> onChanged)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new TextView(title, TextRole::strong(), &LauncherPalette::text));
    auto *sub = new TextView(subtitle, TextRole::caption(), &LauncherPalette::textMuted);
    sub->setWrap(true);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    // The callback has to reach the switch it is passed to, which does not exist yet. The shared
    // holder is filled right after construction, and its QPointer turns null if the switch is
    // deleted, so the callback tests it.
    auto holder = std::make_shared<QPointer<KitSwitch>>();
    auto *toggle = new KitSwitch(value, [holder, onChanged = std::move(onChanged)](bool v) {
        onChanged(v);
        if (*holder)
            (*holder)->setChecked(v);
    });
    *holder = toggle;
    toggle->setObjectName(QString::fromLatin1(name));
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Builds the list of stored notices, the fields of a new one and its choices. It fills
// m_noticeList, m_swatches, m_dayChips and m_pinChip, which showNotices and showChoices rely on,
// so it runs once, from the constructor.
QWidget *TvDialogBody::noticeEditor()
{
    auto *editor = new QWidget;
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new IconView(QStringLiteral("campaign"), 22, &LauncherPalette::accent));
    heading->addWidget(new TextView(QStringLiteral("پیامها و اخبار گیمنت"), TextRole::blockTitle(), &LauncherPalette::text),
                       1);
    column->addLayout(heading);
    auto *help = new TextView(QStringLiteral("هر چه اینجا بنویسی، پایین ستون راست تلویزیون به مشتریها نشان داده میشود "
                                             "(مثل تخفیف، ساعت کاری، اطلاعیه)."),
                              TextRole::caption(), &LauncherPalette::textMuted);
    help->setWrap(true);
    column->addWidget(help);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("noticeList"));
    m_noticeList = new QVBoxLayout(list);
    m_noticeList->setContentsMargins(0, 0, 0, 0);
    m_noticeList->setSpacing(6);
    column->addWidget(list);
    // Needs m_noticeList and its parent widget, both set just above.
    showNotices();

    auto *title = editorField(m_titleCtl, QStringLiteral("عنوان (مثلاً: امشب شارژ دوبل!)"));
    title->setObjectName(QStringLiteral("noticeTitle"));
    title->setMaxLength(TvNotice::maxTitleLength);
    column->addWidget(title);
    auto *text = new TvTextArea(m_textCtl, QStringLiteral("متن پیام (اختیاری)"), 2, 3, TvNotice::maxTextLength);
    text->setObjectName(QStringLiteral("noticeText"));
    column->addWidget(text);

    auto *choices = new QWidget;
    auto *flow = new FlowLayout(choices, 8, 8);
    for (int k = 0; k < int(kTvNoticeColors.size()); ++k) {
        auto *swatch = new NoticeSwatch(tvNoticeColor(k), k == m_colorIndex, [this, k] {
            m_colorIndex = k;
            showChoices();
        });
        swatch->setObjectName(QStringLiteral("swatch-%1").arg(k));
        // The position in the vector is the colour index, which is how showChoices finds the
        // chosen swatch.
        m_swatches.push_back(swatch);
        flow->addWidget(swatch);
    }
    for (int k = 0; k < 4; ++k) {
        // The callback captures the number of days rather than the chip's index, because m_days
        // holds days.
        const int days = kDays[k];
        OptionChip *chip = optionChip(kDayLabels[k], days == m_days, [this, days] {
            m_days = days;
            showChoices();
        });
        chip->setObjectName(QStringLiteral("days-%1").arg(days));
        m_dayChips.push_back(chip);
        flow->addWidget(chip);
    }
    m_pinChip = optionChip(QStringLiteral("سنجاق"), m_pin, [this] {
        m_pin = !m_pin;
        showChoices();
    });
    m_pinChip->setObjectName(QStringLiteral("pinChip"));
    flow->addWidget(m_pinChip);
    column->addWidget(choices);

    auto *add = new GhostButton(QStringLiteral("افزودن پیام به تلویزیون"), [this] { addNotice(); });
    add->setIcon(QStringLiteral("add_comment"));
    add->setObjectName(QStringLiteral("addNotice"));
    column->addWidget(add);
    return editor;
}

// Sets the state of every chip again from the members, so choosing one also clears the one chosen
// before. Days are compared by value through kDays: m_days = 3 selects chip 2.
void TvDialogBody::showChoices()
{
    for (int k = 0; k < int(m_swatches.size()); ++k)
        m_swatches[std::size_t(k)]->setChosen(k == m_colorIndex);
    for (int k = 0; k < int(m_dayChips.size()); ++k)
        m_dayChips[std::size_t(k)]->setSelected(kDays[k] == m_days);
    m_pinChip->setSelected(m_pin);
}

// Rebuilds the tiles from m_notices rather than changing them in place. One reading of the clock
// serves the whole list, so the tiles agree on what time it is.
void TvDialogBody::showNotices()
{
    while (QLayoutItem *item = m_noticeList->takeAt(0)) {
        // The call may come from a button on one of these tiles, through storeNotices, so the tile
        // must outlive its own callback. The layout item is separate from the widget and is
        // deleted at once.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const qint64 now = Clock::nowMs();
    for (const TvNotice &notice : m_notices) {
        // The callbacks find their notice by a copied id, since m_notices is replaced on each
        // store and a reference or index into it could go stale.
        const QString id = notice.id;
        auto *tile = new NoticeEditorTile(
            notice, now,
            [this, id] {
                // Works on a copy, so a failed store leaves m_notices as it was.
                std::vector<TvNotice> next = m_notices;
                for (TvNotice &n : next) {
                    if (n.id == id)
                        n.pinned = !n.pinned;
                }
                storeNotices(std::move(next));
            },
            [this, id] {
                std::vector<TvNotice> next;
                for (const TvNotice &n : m_notices) {
                    if (n.id != id)
                        next.push_back(n);
                }
                storeNotices(std::move(next));
            });
        m_noticeList->addWidget(tile);
    }
    // Hides the widget that holds the list, so an empty list takes no room or spacing in the
    // column.
    m_noticeList->parentWidget()->setVisible(!m_notices.empty());
}

// One day means until the end of today, not 24 hours: a notice added at 23:30 ends 29 minutes and
// 59 seconds later. Longer lifetimes count full days from now, and 0 or less gives no end.
std::optional<qint64> TvDialogBody::untilFor(int days, const QDateTime &now)
{
    if (days <= 0)
        return std::nullopt;
    if (days == 1) {
        const QDateTime local = now.toLocalTime();
        return QDateTime(local.date(), QTime(23, 59, 59)).toMSecsSinceEpoch();
    }
    // Widening days first keeps the whole product in 64 bits; 3 days add 259,200,000 ms.
    return now.toMSecsSinceEpoch() + qint64(days) * 24 * 3600 * 1000;
}

// Checks the draft, gives it an id and stores it at the end of a copied list. A title or a text
// alone is enough, but spaces count as empty.
void TvDialogBody::addNotice()
{
    const QString title = m_titleCtl->text().trimmed();
    const QString text = m_textCtl->text().trimmed();
    if (title.isEmpty() && text.isEmpty()) {
        Toast::show(this, QStringLiteral("عنوان یا متن پیام را بنویس"), ToastKind::error);
        return;
    }
    if (int(m_notices.size()) >= TvNotice::maxCount) {
        Toast::show(this, QStringLiteral("حداکثر ") + faDigits(TvNotice::maxCount) + QStringLiteral(" پیام؛ اول یکی را پاک کن"),
                    ToastKind::error);
        return;
    }
    const QDateTime now = Clock::now();
    // The id is the time in milliseconds times 1000, which leaves 1000 numbers for each
    // millisecond. A second notice added within the same millisecond finds the first id taken and
    // gets the next number.
    qint64 micros = now.toMSecsSinceEpoch() * 1000;
    const auto taken = [&](qint64 id) {
        return std::any_of(m_notices.begin(), m_notices.end(),
                           [&](const TvNotice &n) { return n.id == QString::number(id); });
    };
    while (taken(micros))
        ++micros;
    TvNotice notice;
    notice.id = QString::number(micros);
    notice.title = cutUtf16(title, TvNotice::maxTitleLength);
    notice.text = cutUtf16(text, TvNotice::maxTextLength);
    notice.color = m_colorIndex;
    notice.pinned = m_pin;
    notice.until = untilFor(m_days, now);
    std::vector<TvNotice> next = m_notices;
    next.push_back(notice);
    m_titleCtl->clear();
    m_textCtl->clear();
    // Only the pin is reset for the next notice; the colour and the lifetime stay as chosen.
    m_pin = false;
    showChoices();
    // storeNotices returns nothing, so a grown list is the sign of success: 3 notices before and 4
    // after brings the toast. After a failure the size is unchanged, and the error has been shown
    // there.
    const std::size_t before = m_notices.size();
    storeNotices(std::move(next));
    if (m_notices.size() > before)
        Toast::show(this, QStringLiteral("پیام روی تلویزیون نمایش داده میشود"), ToastKind::success);
}

// Takes the list by value, so it can be moved into m_notices after the store has read it. With the
// floor gone it returns without a word and changes nothing.
void TvDialogBody::storeNotices(std::vector<TvNotice> notices)
{
    if (!m_floor || m_floor->isDisposed())
        return;
    FloorController &floor = *m_floor;
    const std::optional<QString> error = floor.run([&] { floor.store().saveTvNotices(notices); });
    if (error) {
        Toast::show(this, *error, ToastKind::error);
        return;
    }
    // Reached only when run gave no error, so the tiles show what was stored.
    m_notices = std::move(notices);
    showNotices();
}

// Collects the edits into fresh values and leaves m_s alone, so it can be called repeatedly. An
// empty result means success; callers must check it before they go on.
std::optional<QString> TvDialogBody::save()
{
    // The destructor can call this after the floor is gone, so the pointer, the floor and the
    // store are tested in that order.
    if (!m_floor || m_floor->isDisposed() || !m_floor->store().isOpen())
        return QStringLiteral("سالن بسته شده است");
    FloorController &floor = *m_floor;
    const TvSettings settings = m_s.copyWith({.message = m_msg->text().trimmed(), .guests = m_guests, .city = m_city});
    NpcSettings npc;
    npc.on = m_guests;
    npc.lines = NpcSettings::parseLines(m_lines->text());
    return floor.run([&] {
        BraxStore &store = floor.store();
        // The guests switch is written in both sets of settings; one transaction keeps them from
        // disagreeing if the second write fails.
        store.transaction([&] {
            TvSettings::save(settings, store);
            NpcSettings::save(npc, store);
        });
    });
}

// Saves first and launches only if that worked, so the window does not open over older settings.
void TvDialogBody::launchWindow()
{
    if (const std::optional<QString> error = save()) {
        Toast::show(this, *error, ToastKind::error);
        return;
    }
    // The dialog may be closed by the time the launch returns. The guard is tested before
    // isVisible(), which would otherwise be called on a deleted object.
    QPointer<TvDialogBody> self(this);
    const std::optional<QString> error = launchTvWindow(m_info);
    if (!self || !isVisible())
        return;
    if (error)
        Toast::show(this, *error, ToastKind::error);
    else
        Toast::show(this, QStringLiteral("پنجرهٔ تلویزیون باز شد؛ آن را روی تلویزیون ببر و F11 را بزن"),
                    ToastKind::success);
}

// Saves, closes the dialog, then opens the board over the window the dialog was in.
void TvDialogBody::openFullScreen()
{
    if (const std::optional<QString> error = save()) {
        Toast::show(this, *error, ToastKind::error);
        return;
    }
    if (!m_floor)
        return;
    // Closing the dialog can destroy this body, so what is needed afterwards is copied into locals
    // first, and no member is used after pop().
    QPointer<QWidget> window = this->window();
    FloorController *floor = m_floor;
    const TvInfo info = m_info;
    if (m_dialog)
        m_dialog->pop();
    if (window)
        showTvFullScreen(window, *floor, info);
}
