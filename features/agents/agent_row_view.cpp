/*
 * Builds and updates one row of the agents list. The constructor creates the permanent parts once:
 * the dot, the name and status texts, the device box and the actions button. After that setData()
 * carries all changes, comparing new data with the stored copy so that texts are rewritten only
 * when they differ. The update bar and the strip are created the first time data calls for them
 * and later hidden, not deleted, so their pointers stay null until then. Taps go out through two
 * callbacks, so the row itself changes nothing about the agent.
 */
#include "features/agents/agent_row_view.h"

#include "core/digits.h"
#include "features/agents/update_bar.h"
#include "features/common/text_format.h"
#include "features/dashboard/telemetry_strip.h"
#include "ui/buttons/icon_button.h"
#include "ui/buttons/tap_area.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The two sizes also add up to the inset of the widgets below, 10 + 12 = 22 px, so those start in
// line with the name.
constexpr int kDot = 10;
constexpr int kDotGap = 12;

// A circle in the success colour while online, muted otherwise. It starts offline, like
// Data::online.
class Dot : public QWidget
{
public:
    Dot() { setFixedSize(kDot, kDot); }
    void setOnline(bool online)
    {
        // setData() also calls this when only the version or last contact changed, and then no
        // repaint is needed.
        if (online != m_online) {
            m_online = online;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The palette is looked up at each paint, so no colour is kept here that could go stale.
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_online ? pal->success : pal->textMuted);
        p.drawEllipse(QRectF(rect()));
    }

private:
    bool m_online = false;
};

// The device the agent is bound to, as a drop-down box that opens a menu.
class DeviceButton : public TapArea
{
public:
    explicit DeviceButton(std::function<void()> onTap) : TapArea(std::move(onTap))
    {
        setObjectName(QStringLiteral("deviceMenu"));
        // The width stays 190 whatever the device is called, so a long name can't squeeze the
        // texts beside it.
        setFixedSize(190, 38);
    }

    void setDevice(const std::optional<QString> &name)
    {
        // Two empty optionals compare equal, while an empty optional and an empty string differ.
        if (name == m_name)
            return;
        m_name = name;
        update();
    }
    QString text() const { return m_name.value_or(QStringLiteral("وصل به دستگاه…")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(pal->panel);
        p.setPen(QPen(isHovered() ? pal->accent : pal->border, 1));
        // A 1 px pen is centred on its path, so the half pixel inset keeps the whole outline
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // Layouts mirror themselves but painted coordinates don't, so the arrow and text swap
        // sides by hand.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF inner = QRectF(rect()).adjusted(12, 0, -12, 0);
        Icons::paint(p, QRectF(rtl ? inner.left() : inner.right() - 18, 0, 18, height()),
                     QStringLiteral("arrow_drop_down"), 20, pal->textMuted);
        KitText::Options opt;
        opt.direction = layoutDirection();
        opt.align = Qt::AlignLeading | Qt::AlignVCenter;
        // Leaves 24 px on the arrow's side, 18 for its box and 6 as a gap. Left to right, the text
        // runs from x = 12 to 154 and the arrow box from 160 to 178.
        const QRectF textBox = rtl ? inner.adjusted(24, 0, 0, 0) : inner.adjusted(0, 0, -24, 0);
        KitText::paint(p, textBox, text(), TextRole::label(), m_name ? pal->text : pal->warning, opt);
    }

private:
    std::optional<QString> m_name;
};

} // namespace

AgentRowView::AgentRowView(std::function<void(AgentRowView *, QWidget *)> onDeviceMenu,
                           std::function<void(AgentRowView *, QWidget *)> onActions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("agentRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(10);
    auto *line = new QHBoxLayout;
    line->setSpacing(kDotGap);
    auto *dot = new Dot;
    m_dot = dot;
    line->addWidget(dot, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_name = new TextView(QString(), TextRole::itemTitle());
    m_name->setObjectName(QStringLiteral("agentName"));
    // With the Ignored policy a long name doesn't widen the row; the text gets the width left over
    // by the other parts.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status = new TextView(QString(), TextRole::bodySmall(), &LauncherPalette::textMuted);
    m_status->setObjectName(QStringLiteral("agentStatus"));
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_name);
    texts->addWidget(m_status);
    line->addLayout(texts, 1);
    // The lambda reads m_device when tapped, by which time this assignment is done. An empty
    // std::function would throw if called, hence the test inside.
    m_device = new DeviceButton([this, onDeviceMenu] {
        if (onDeviceMenu)
            onDeviceMenu(this, m_device);
    });
    line->addWidget(m_device, 0, Qt::AlignVCenter);
    m_actions = new IconButton(QStringLiteral("more_vert"), &LauncherPalette::textMuted, QStringLiteral("عملیات"),
                               [this, onActions] {
                                   if (onActions)
                                       onActions(this, m_actions);
                               });
    m_actions->setObjectName(QStringLiteral("agentActions"));
    line->addWidget(m_actions, 0, Qt::AlignVCenter);
    column->addLayout(line);

    // The update bar and the strip stand under the name column.
    m_below = new QWidget;
    auto *inset = new QHBoxLayout(m_below);
    inset->setContentsMargins(0, 0, 0, 0);
    inset->setSpacing(0);
    // The box layout mirrors with the layout direction, so this space falls on the dot's side both
    // ways.
    inset->addSpacing(kDot + kDotGap);
    m_belowColumn = new QVBoxLayout;
    m_belowColumn->setSpacing(10);
    inset->addLayout(m_belowColumn, 1);
    m_below->hide();
    column->addWidget(m_below);
}

// Being online wins over any last contact time, and the version is added only when it is known.
QString AgentRowView::statusText(const Data &data)
{
    if (data.online) {
        QString text = QStringLiteral("آنلاین");
        if (data.version)
            text += QStringLiteral("، نسخه ") + faDigits(*data.version);
        return text;
    }
    if (!data.row.lastSeen)
        return QStringLiteral("هنوز وصل نشده");
    return QStringLiteral("آخرین اتصال ") + jalaliDayTime(*data.row.lastSeen);
}

QString AgentRowView::deviceText() const
{
    // The cast holds because the constructor sets m_device to a DeviceButton and nothing reassigns
    // it.
    return static_cast<DeviceButton *>(m_device)->text();
}

void AgentRowView::setData(const Data &data)
{
    // The first call writes everything. Otherwise an agent that is offline and never seen would
    // equal the default Data, and its status text would stay empty.
    const bool first = std::exchange(m_first, false);
    const Data old = std::exchange(m_data, data);
    if (first || old.row.name != data.row.name)
        m_name->setText(data.row.name);
    if (first || old.online != data.online || old.version != data.version || old.row.lastSeen != data.row.lastSeen) {
        m_status->setText(statusText(data));
        m_status->setRole(data.online ? &LauncherPalette::success : &LauncherPalette::textMuted);
        static_cast<Dot *>(m_dot)->setOnline(data.online);
    }
    // Needs no comparison here, as setDevice() ignores an unchanged name.
    static_cast<DeviceButton *>(m_device)->setDevice(data.deviceName);

    if (data.progress) {
        if (!m_updateBar) {
            m_updateBar = new UpdateBar(*data.progress);
            m_belowColumn->addWidget(m_updateBar);
        } else {
            m_updateBar->setProgress(*data.progress);
        }
        m_updateBar->show();
    } else if (m_updateBar) {
        m_updateBar->hide();
    }
    // An online agent without any history yet gets no strip either.
    const bool strip = data.online && !data.history.isEmpty();
    if (strip) {
        if (!m_strip) {
            m_strip = new TelemetryStrip(data.history, data.alerts);
            m_belowColumn->addWidget(m_strip);
        } else {
            m_strip->setData(data.history, data.alerts);
        }
        m_strip->show();
    } else if (m_strip) {
        m_strip->hide();
    }
    // An empty container would still take the column's 10 px spacing, so it shows only while one
    // of its two parts does.
    m_below->setVisible(data.progress.has_value() || strip);
}
