/*
 * Shows whether the hall's server is listening and, while it is, one chip per network address that
 * copies that address on a tap. The constructor builds every child widget up front, so later
 * updates change text, colour and visibility without null checks. State enters through setServer,
 * which skips calls that change nothing. The first call that reports a running server queues
 * lookUp, which stores its result in m_addresses and lets showAddresses build the chips from it.
 */
#include "features/agents/hall_network_panel.h"

#include "core/safe_call.h"
#include "features/common/pill.h"
#include "ui/buttons/tap_area.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// An address with a copy icon, written left to right; a tap copies it.
class AddressChip : public TapArea
{
public:
    AddressChip(const QString &address, std::function<void()> onTap, QWidget *parent = nullptr)
        : TapArea(std::move(onTap), parent), m_address(address)
    {
        setObjectName(QStringLiteral("addressChip"));
        setAccessibleName(address);
        // The address never changes after construction, so the size is settled once. m_address is
        // already set here, and a virtual call inside this constructor resolves to this class's
        // own sizeHint.
        setFixedSize(sizeHint());
    }

    QString address() const { return m_address; }

    QSize sizeHint() const override
    {
        const QSizeF text = KitText::measure(m_address, style());
        // Padding 14, text, gap 8, icon 18, padding 14. The text width is rounded up so that a
        // fraction is not cut off: a width of 100.2 gives 101 + 54 = 155.
        return QSize(int(std::ceil(text.width())) + 14 + 18 + 8 + 14, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(PaletteColor::withOpacity(pal->accent, isHovered() ? 0.18 : 0.10));
        p.setPen(QPen(PaletteColor::withOpacity(pal->accent, 0.35), 1));
        // The half-pixel inset keeps the 1 px outline wholly inside the widget; drawn on the edge
        // itself, half of it would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // Left to right: the address, then the copy icon.
        const QRectF inner = QRectF(rect()).adjusted(14, 0, -14, 0);
        KitText::Options opt;
        // Both settings are needed in a right-to-left window: the direction fixes the order of the
        // digits, and AlignAbsolute stops Qt from mirroring the left alignment.
        opt.direction = Qt::LeftToRight;
        opt.align = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
        // The 26 taken from the right is the icon's 18 plus the gap of 8, matching the sum in
        // sizeHint.
        KitText::paint(p, inner.adjusted(0, 0, -26, 0), m_address, style(), pal->text, opt);
        Icons::paint(p, QRectF(inner.right() - 18, 0, 18, height()), QStringLiteral("content_copy"), 18, pal->accent);
    }

private:
    static AppTextStyle style() { return TextRole::figure(); }

    QString m_address;
};

} // namespace

HallNetworkPanel::HallNetworkPanel(Toast toast, Lookup lookup, QWidget *parent)
    : GlassPanel(parent), m_toast(std::move(toast)), m_lookup(std::move(lookup))
{
    setObjectName(QStringLiteral("hallNetwork"));
    setPadding(QMargins(20, 18, 20, 20));
    contentLayout()->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_icon = new IconView(QStringLiteral("lan"), 24, &LauncherPalette::danger);
    header->addWidget(m_icon);
    header->addWidget(new TextView(QStringLiteral("شبکهٔ سالن"), TextRole::cardTitle()), 1);
    m_pill = new Pill(QStringLiteral("خاموش"), &LauncherPalette::danger);
    m_pill->setObjectName(QStringLiteral("serverState"));
    header->addWidget(m_pill);
    contentLayout()->addLayout(header);

    m_error = new TextView(QString(), TextRole::label(), &LauncherPalette::danger);
    m_error->setObjectName(QStringLiteral("serverError"));
    m_error->setWrap(true);
    m_error->hide();
    contentLayout()->addWidget(m_error);

    // Everything that makes sense only while the server listens sits in this one widget, so
    // setServer can show or hide it with a single call. It starts hidden until a running server is
    // reported.
    m_listening = new QWidget;
    auto *column = new QVBoxLayout(m_listening);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *intro = new TextView(QStringLiteral("در برنامهٔ ایجنت روی هر کامپیوتر، یکی از این آدرسها را وارد کن (معمولاً خودش "
                                              "پیدا میشود):"),
                               TextRole::body(), &LauncherPalette::textMuted);
    intro->setWrap(true);
    column->addWidget(intro);
    // The flow layout gets a host widget of its own so that the whole chip area can be hidden when
    // there is no address.
    m_chipsHost = new QWidget;
    m_chips = new FlowLayout(m_chipsHost, 8, 8);
    m_chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipsHost);
    m_noAddress = new TextView(QStringLiteral("آدرس شبکه پیدا نشد؛ کابل یا Wi-Fi را چک کن"), TextRole::label(),
                               &LauncherPalette::warning);
    m_noAddress->setObjectName(QStringLiteral("noAddress"));
    m_noAddress->hide();
    column->addWidget(m_noAddress);
    auto *hint = new TextView(QStringLiteral("اگر ایجنتها وصل نمیشوند: شبکهٔ ویندوز این کامپیوتر باید «Private» باشد (نه "
                                             "Public) و فایروال Brax باز باشد."),
                              TextRole::caption(), &LauncherPalette::textMuted);
    hint->setWrap(true);
    column->addWidget(hint);
    m_listening->hide();
    contentLayout()->addWidget(m_listening);
}

void HallNetworkPanel::setServer(bool running, const std::optional<QString> &error)
{
    // m_shown lets the very first call through, since "not running, no error" equals the initial
    // values and would otherwise be skipped. A missing error and an empty error have the same
    // text, so visibility tells them apart. isVisibleTo(this) is used because isVisible would be
    // false whenever the panel itself is off screen.
    if (m_shown && m_running == running && m_error->text() == error.value_or(QString()) &&
        m_error->isVisibleTo(this) == error.has_value())
        return;
    m_shown = true;
    m_running = running;
    m_icon->setColor(running ? &LauncherPalette::success : &LauncherPalette::danger);
    m_pill->setLabel(running ? QStringLiteral("در حال گوش دادن") : QStringLiteral("خاموش"));
    m_pill->setColor(running ? &LauncherPalette::success : &LauncherPalette::danger);
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_listening->setVisible(running);
    // The first build while listening looks the addresses up, after it shows.
    if (running && !m_addresses && !m_lookupQueued) {
        // Set before the timer fires and never reset, so further setServer calls in the meantime,
        // or a stop and restart of the server, do not queue a second lookup.
        m_lookupQueued = true;
        // The zero delay returns to the event loop first, so a slow lookup does not hold up this
        // call. Passing this as the context drops the timer if the panel is destroyed before it
        // fires.
        QTimer::singleShot(0, this, [this] { callSafely("HallNetworkPanel", [this] { lookUp(); }); });
    }
}

void HallNetworkPanel::lookUp()
{
    // An absent lookup, one that throws and one that finds nothing all end as an empty list.
    // m_addresses then still holds a value, so the lookup counts as done and the panel shows the
    // "no address" line.
    QStringList found;
    try {
        if (m_lookup)
            found = m_lookup();
    } catch (...) {
        found.clear();
    }
    // Must be assigned before showAddresses, which dereferences the optional without checking it.
    m_addresses = found;
    showAddresses();
}

void HallNetworkPanel::showAddresses()
{
    m_chips->clear();
    // The chips' tap actions hold this weak pointer instead of a bare this, so an action that
    // outlives the panel does nothing. The address is captured by value, so each chip keeps its
    // own text.
    QPointer<HallNetworkPanel> self(this);
    for (const QString &address : *m_addresses) {
        m_chips->addWidget(new AddressChip(address, [self, address] {
            if (!self)
                return;
            QGuiApplication::clipboard()->setText(address);
            self->m_toast(QStringLiteral("کپی شد"), false);
        }));
    }
    // Exactly one of the two is shown: the chips or the warning that no address was found.
    m_chipsHost->setVisible(!m_addresses->isEmpty());
    m_noAddress->setVisible(m_addresses->isEmpty());
}

// Reads the chips back from the layout instead of keeping a second list that could drift from it.
// The result is empty until showAddresses has run.
QList<QWidget *> HallNetworkPanel::addressChips() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_chips->count(); ++i)
        if (QWidget *w = m_chips->itemAt(i)->widget())
            out << w;
    return out;
}
