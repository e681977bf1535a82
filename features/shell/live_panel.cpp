/*
 * Shows the state of the live link, the online reservation switch, the site's bookings and three
 * actions in one glass card. The constructor builds the widgets with little content; rebuild()
 * then reads the state from LiveSync and runs again when that reports a change. User actions go
 * the other way, to LiveSync, and errors of the switch and the group sync come back as toasts.
 * Those answers can arrive late, so their callbacks hold a guarded pointer to the panel and test
 * it before use.
 */
#include "features/shell/live_panel.h"

#include "base/clock.h"
#include "core/endpoints.h"
#include "core/live_sync.h"
#include "core/safe_call.h"
#include "features/common/dialogs.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/kit_switch.h"
#include "ui/glass/box_layer.h"
#include "ui/kit/cached_picture.h"
#include "ui/kit/desktop_open.h"
#include "ui/kit/divider.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRadialGradient>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("اتصال زنده به صفحهٔ گیمنت");
const QString kShowing = QStringLiteral("در حال نمایش در سایت");
const QString kWaiting = QStringLiteral("در انتظار اتصال");
const QString kOff = QStringLiteral("خاموش");
// The gamenet's name goes between this text and kOnAfter, inside the quotation marks that the two
// open and close.
const QString kOnBefore = QStringLiteral("تعداد کامپیوتر و کنسول آزاد هر چند ثانیه روی صفحهٔ عمومی «");
const QString kOnAfter = QStringLiteral("» در تاورین نشان داده میشود (فقط عدد؛ بدون نام مشتری و مبلغ).");
const QString kOffText = QStringLiteral("نمایش زنده خاموش است؛ از «تنظیمات» میتوانی روشنش کنی.");
const QString kReservation = QStringLiteral("رزرو آنلاین سایت");
const QString kReservationOpen = QStringLiteral("مشتریها میتوانند از سایت رزرو کنند");
const QString kReservationClosed = QStringLiteral("بسته است؛ مشتریها در سایت دکمهٔ رزرو نمیبینند");
const QString kBookings = QStringLiteral("رزروهای سایت");
// The count goes in front, hence the leading space. The text names two hours itself, so it has to
// match the span LiveSync::soonBookings() counts.
const QString kSoonAfter = QStringLiteral(" رزرو در ۲ ساعت آینده");
const QString kDevices = QStringLiteral(" دستگاه ");
const QString kUntil = QStringLiteral(" تا ");
const QString kNow = QStringLiteral("الان");
const QString kAwaitingDeposit = QStringLiteral("منتظر بیعانه");
const QString kFetching = QStringLiteral("در حال دریافت…");
const QString kNoBookings = QStringLiteral("رزرو در پیشرو نیست.");
const QString kSyncLabel = QStringLiteral("همگامسازی گروهها و قیمتها با سایت");
const QString kSyncTitle = QStringLiteral("همگامسازی با صفحهٔ گیمنت؟");
const QString kSyncBefore = QStringLiteral("گروههای دستگاه و قیمت ساعتیشان در بخش «سیستمها و قیمتها»ی صفحهٔ «");
const QString kSyncAfter = QStringLiteral("» ثبت یا بهروز میشود. چیزی حذف نمیشود و گروههایی که خودت در سایت ساختهای دستنخورده میمانند.");
const QString kSyncConfirm = QStringLiteral("همگام کن");
const QString kSynced = QStringLiteral(" گروه با صفحهٔ گیمنت همگام شد");
const QString kOpenLabel = QStringLiteral("دیدن صفحهٔ گیمنت");
const QString kRefreshLabel = QStringLiteral("تازهسازی رزروها");

constexpr int kButtonHeight = 42;
constexpr qreal kRowRadius = 14;

// The round status light: the colour, with a soft halo of it when glowing.
class StatusDot : public QWidget
{
public:
    explicit StatusDot(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(22, 22); }

    // Keeps the role, not a colour: painting looks it up in the palette then in force. rebuild()
    // calls this on each change, so an unchanged look asks for no repaint.
    void setLook(TextView::Role role, bool glow)
    {
        if (role == m_role && glow == m_glow)
            return;
        m_role = role;
        m_glow = glow;
        update();
    }
    bool glows() const { return m_glow; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor color = (*PaletteScope::of(this)).*m_role;
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        const auto draw = [&](QPainter &q) {
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(Qt::NoPen);
            // QRectF gives the true centre (11, 11), so the halo of radius 11 just fits the 22 px
            // widget; QRect::center() would round to (10, 10) and the halo would be cut off.
            const QPointF c = QRectF(rect()).center();
            if (m_glow) {
                // The halo holds its 0.55 opacity up to 0.3 of 11, or 3.3 px, then fades to
                // nothing at the rim. The dot of radius 5 is drawn over it afterwards, so the
                // visible part starts at about 0.43.
                QRadialGradient halo(c, 11);
                halo.setColorAt(0.3, PaletteColor::withOpacity(color, 0.55));
                halo.setColorAt(1.0, PaletteColor::withOpacity(color, 0.0));
                q.setBrush(halo);
                q.drawEllipse(c, 11.0, 11.0);
            }
            q.setBrush(color);
            q.drawEllipse(c, 5.0, 5.0);
        };
        // Where a kept picture cannot be copied pixel for pixel, the same shapes are drawn
        // straight to the painter, so both ways share one drawing.
        if (!Picture::copiesOneToOne(p, dpr)) {
            draw(p);
            return;
        }
        p.drawImage(QPointF(0, 0), m_picture.picture({color.rgba(), m_glow}, size(), dpr, [&](QImage &image) {
            image.fill(Qt::transparent);
            QPainter q(&image);
            draw(q);
        }));
    }

private:
    struct Key
    {
        QRgb color = 0;
        bool glow = false;
        bool operator==(const Key &) const = default;
    };
    using Picture = CachedPicture<Key>;

    TextView::Role m_role = &LauncherPalette::textMuted;
    bool m_glow = false;
    Picture m_picture;
};

// One booking of the list: highlighted while it runs.
class BookingRow : public QWidget
{
public:
    // Whether the booking runs is settled here for the row's whole life; the panel replaces its
    // rows instead of updating them. The member is set before the body because the icon and the
    // first pill depend on it.
    BookingRow(const SiteBooking &b, const QDateTime &now, QWidget *parent = nullptr)
        : QWidget(parent), m_running(bookingInProgress(b, now))
    {
        setObjectName(QStringLiteral("booking"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 9, 12, 9);
        row->setSpacing(10);
        const bool console = b.type == QLatin1String("CONSOLE");
        row->addWidget(new IconView(console ? QStringLiteral("sports_esports") : QStringLiteral("desktop_windows"), 20,
                                    m_running ? ColorRef(&LauncherPalette::accent) : ColorRef(&LauncherPalette::textMuted)));
        auto *who = new TextView(b.user + QStringLiteral("، ") + faDigits(b.seats) + kDevices + b.group,
                                 TextRole::lineTitle());
        who->setObjectName(QStringLiteral("who"));
        who->setDirection(Qt::RightToLeft);
        row->addWidget(who, 1);
        auto *when = new TextView(formatJalaliDate(b.startsAt) + QLatin1Char(' ') + formatHm(b.startsAt) + kUntil +
                                      formatHm(b.endsAt),
                                  TextRole::bodySmall(), &LauncherPalette::textMuted);
        when->setObjectName(QStringLiteral("when"));
        when->setDirection(Qt::RightToLeft);
        row->addWidget(when);
        // The two pills are independent: a running booking that is not confirmed shows both.
        if (m_running)
            row->addWidget(new Pill(kNow, &LauncherPalette::accent));
        if (!b.confirmed)
            row->addWidget(new Pill(kAwaitingDeposit, &LauncherPalette::warning));
    }

    bool running() const { return m_running; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LauncherPalette &pal = *PaletteScope::of(this);
        const QColor fill = m_running ? PaletteColor::withOpacity(pal.accent, 0.16) : pal.panel;
        const QColor line = m_running ? pal.accent : pal.border;
        // Half a pixel in on each side, so that the 1 px border, centred on its path, lies fully
        // inside: the left line covers 0 to 1.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal dpr = devicePixelRatioF();
        if (Picture::copiesOneToOne(p, dpr)) {
            // Drawn from kept coverage: no fill of the engine per frame.
            const Key key{size(), fill.rgba(), line.rgba()};
            p.drawImage(QPointF(0, 0), m_picture.picture(key, size(), dpr, [&](QImage &image) {
                m_layer.draw(image, {size(), dpr, box, kRowRadius, {}, {}, box, kRowRadius, 1}, {fill, fill, line},
                             true);
            }));
            return;
        }
        p.setPen(QPen(line, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, kRowRadius, kRowRadius);
    }

private:
    // The size is part of the key because the layout can change the row's width; running state and
    // theme are covered by the two colours they decide.
    struct Key
    {
        QSize size;
        QRgb fill = 0;
        QRgb line = 0;
        bool operator==(const Key &) const = default;
    };
    using Picture = CachedPicture<Key>;

    bool m_running;
    Picture m_picture;
    BoxLayer m_layer;
};

GhostButton *actionButton(const QString &label, const char *icon, const char *name, std::function<void()> action)
{
    auto *b = new GhostButton(label, std::move(action), kButtonHeight);
    b->setIcon(QString::fromLatin1(icon));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// Lays out header, reservation switch, booking list and buttons, keeps pointers to the parts that
// change, and leaves their contents to the rebuild() at the end. LiveSync must exist here; later
// uses test m_live first.
LivePanel::LivePanel(LiveSync &liveSync, QString gamenetId, QString gamenetName, QWidget *parent)
    : GlassPanel(parent), m_live(&liveSync), m_gamenetId(std::move(gamenetId)), m_gamenetName(std::move(gamenetName))
{
    setObjectName(QStringLiteral("live-panel"));
    setPadding(QMargins(20, 18, 20, 20));
    QVBoxLayout *column = contentLayout();
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_dot = new StatusDot;
    header->addWidget(m_dot);
    header->addWidget(new TextView(kTitle, TextRole::cardTitle().withHeight(1.55)), 1);
    m_statusPill = new Pill(kWaiting, &LauncherPalette::warning);
    m_statusPill->setObjectName(QStringLiteral("status"));
    header->addWidget(m_statusPill);
    column->addLayout(header);

    m_explanation = new TextView(QString(), TextRole::bodySmall().withHeight(1.8), &LauncherPalette::textMuted);
    m_explanation->setWrap(true);
    m_explanation->setObjectName(QStringLiteral("explanation"));
    column->addWidget(m_explanation);
    column->addWidget(new Divider);

    auto *reservation = new QHBoxLayout;
    reservation->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextView(kReservation, TextRole::strong()));
    m_reservationLine = new TextView(QString(), TextRole::bodySmall(), &LauncherPalette::textMuted);
    m_reservationLine->setObjectName(QStringLiteral("reservation-line"));
    texts->addWidget(m_reservationLine);
    reservation->addLayout(texts, 1);
    m_switch = new KitSwitch(liveSync.reservationEnabled(), [this](bool on) { toggleReservation(on); });
    m_switch->setObjectName(QStringLiteral("reservation"));
    reservation->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addLayout(reservation);

    auto *listHeader = new QHBoxLayout;
    listHeader->setSpacing(10);
    listHeader->addWidget(new TextView(kBookings, TextRole::strong()), 1);
    m_soonPill = new Pill(QString(), &LauncherPalette::accent, QStringLiteral("event"));
    m_soonPill->setObjectName(QStringLiteral("soon"));
    listHeader->addWidget(m_soonPill);
    column->addSpacing(4);
    column->addLayout(listHeader);

    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    m_listNote = new TextView(QString(), TextRole::body(), &LauncherPalette::textMuted);
    m_listNote->setObjectName(QStringLiteral("list-note"));
    // The note is the list's first item and stays in it; rebuild() adds the booking rows behind
    // it.
    m_list->addWidget(m_listNote);
    column->addLayout(m_list);

    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 10, 10);
    m_sync = actionButton(kSyncLabel, "sync", "sync", [this] { callSafely("LivePanel", [this] { askSync(); }); });
    m_open = actionButton(kOpenLabel, "open_in_new", "open", [this] {
        callSafely("LivePanel", [this] { DesktopOpen::openExternalUrl(pageUrl()); });
    });
    m_refresh = actionButton(kRefreshLabel, "refresh", "refresh", [this] {
        callSafely("LivePanel", [this] {
            if (m_live)
                m_live->refreshBookings();
        });
    });
    flow->addWidget(m_sync);
    flow->addWidget(m_open);
    flow->addWidget(m_refresh);
    column->addSpacing(4);
    column->addWidget(buttons);

    connect(&liveSync, &LiveSync::changed, this, [this] { callSafely("LivePanel", [this] { rebuild(); }); });
    rebuild();
}

// The id is percent-encoded so that it stays one path segment: an id of a/b becomes a%2Fb. The
// encoded form is pure ASCII, so fromLatin1() loses nothing.
QString LivePanel::pageUrl() const
{
    return siteBaseUrl() + QStringLiteral("/gamenets/") + QString::fromLatin1(QUrl::toPercentEncoding(m_gamenetId));
}

// Writes LiveSync's present state into the widgets. The booking rows are deleted and made again,
// so a pointer to one must not be kept across a call.
void LivePanel::rebuild()
{
    if (!m_live)
        return;
    const LiveSync &live = *m_live;
    const QDateTime now = Clock::now();
    const bool on = live.enabled();
    auto *dot = static_cast<StatusDot *>(m_dot);
    // Three states: switched on and live, switched on but waiting, and off. Off wins whatever
    // isLive() says, as both branches before it need enabled().
    if (on && live.isLive()) {
        dot->setLook(&LauncherPalette::success, true);
        m_statusPill->setLabel(kShowing);
        m_statusPill->setColor(&LauncherPalette::success);
    } else if (on) {
        dot->setLook(&LauncherPalette::textMuted, false);
        m_statusPill->setLabel(kWaiting);
        m_statusPill->setColor(&LauncherPalette::warning);
    } else {
        dot->setLook(&LauncherPalette::textMuted, false);
        m_statusPill->setLabel(kOff);
        m_statusPill->setColor(&LauncherPalette::textMuted);
    }
    m_explanation->setText(on ? kOnBefore + m_gamenetName + kOnAfter : kOffText);

    // The switch follows LiveSync's value and not the last click, so a change that did not take
    // effect is undone at the next rebuild.
    m_switch->setChecked(live.reservationEnabled());
    m_reservationLine->setText(live.reservationEnabled() ? kReservationOpen : kReservationClosed);

    // The count is not limited by maxRows, so the pill can name more bookings than the list shows.
    const std::size_t soon = live.soonBookings(now).size();
    m_soonPill->setVisible(soon > 0);
    m_soonPill->setLabel(faDigits(qint64(soon)) + kSoonAfter);

    // Deleting a widget also takes it out of its layout. It is done at once, not with
    // deleteLater(), so the old rows are gone before the new ones go in.
    for (QWidget *row : m_rows)
        delete row;
    m_rows.clear();
    const std::vector<SiteBooking> &bookings = live.bookings();
    for (std::size_t i = 0; i < bookings.size() && i < std::size_t(maxRows); ++i) {
        auto *row = new BookingRow(bookings[i], now);
        m_list->addWidget(row);
        m_rows.push_back(row);
    }
    // The note appears only with an empty list, and tells an answer without bookings from one that
    // has not come yet.
    m_listNote->setVisible(bookings.empty());
    m_listNote->setText(live.bookingsLoaded() ? kNoBookings : kFetching);
}

// Only passes the wish on; success is silent here. The callback may run when the panel is gone or
// hidden, and then the error is not shown.
void LivePanel::toggleReservation(bool on)
{
    if (!m_live)
        return;
    QPointer<LivePanel> self(this);
    m_live->setReservationEnabled(on, this, [self](std::optional<QString> error) {
        if (error && self && self->isVisible())
            Toast::show(self, *error, ToastKind::error);
    });
}

// Asks first, then syncs, each step answering through a callback. The panel can be destroyed or
// hidden during either wait, so both callbacks test it again, the first one also m_live. Without a
// confirmation nothing is sent.
void LivePanel::askSync()
{
    const QString message = kSyncBefore + m_gamenetName + kSyncAfter;
    QPointer<LivePanel> self(this);
    showConfirmDialog(this, kSyncTitle, message, kSyncConfirm, [self](bool confirmed) {
        if (!confirmed || !self || !self->isVisible() || !self->m_live)
            return;
        self->m_live->syncGroups(self, [self](LiveSync::SyncResult result) {
            if (!self || !self->isVisible())
                return;
            // An error takes precedence over a count; a result with neither is shown as 0 groups.
            if (result.error)
                Toast::show(self, *result.error, ToastKind::error);
            else
                Toast::show(self, faDigits(result.synced.value_or(0)) + kSynced, ToastKind::success);
        });
    });
}
