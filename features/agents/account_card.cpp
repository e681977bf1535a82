/*
 * Fetches the account summary through the manager and shows one of three stacked pages: spinner,
 * offline text or figures. Each reload() takes a new generation number and finish() accepts only
 * the answer that carries the latest one, so overlapping fetches cannot overwrite each other. A
 * missing manager, an exception at the start and an empty answer all run through the same finish()
 * path. The figures page is rebuilt from scratch for each summary, while the header, note and
 * pages are built once.
 */
#include "features/agents/account_card.h"

#include "core/agent_manager.h"
#include "core/digits.h"
#include "core/safe_call.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "ui/buttons/icon_button.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/motion/spinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Upper limit of settlement rows; the list is cut after this many, counted from its front.
constexpr int kShownSettlements = 5;

// One figure of the account: the label above the amount.
class AccountTile : public QWidget
{
public:
    AccountTile(const QString &label, qint64 amount, ColorRef::Role color, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("accountTile"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(4);
        column->addWidget(new TextView(label, TextRole::caption(), &LauncherPalette::textMuted));
        auto *value = new TextView(formatToman(amount), TextRole::bigFigure().withSize(20), color);
        value->setObjectName(QStringLiteral("amount"));
        column->addWidget(value);
        setMinimumWidth(170);
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(pal->panel);
        p.setPen(QPen(pal->border, 1));
        // The half-pixel inset puts the centre of the 1 px pen inside the widget; on the bare rect
        // the outer half of the border would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

} // namespace

AccountCard::AccountCard(AgentManager *manager, QWidget *parent) : GlassPanel(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("accountCard"));
    setPadding(QMargins(20, 18, 20, 20));
    contentLayout()->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconView(QStringLiteral("account_balance_wallet"), 24, &LauncherPalette::accent));
    header->addWidget(new TextView(QStringLiteral("حساب با تاورین"), TextRole::cardTitle()));
    m_pill = new Pill(QString(), &LauncherPalette::accentDeep);
    m_pill->setObjectName(QStringLiteral("commissionPill"));
    // Stays hidden until a summary arrives; commissionText() reads this hidden flag to tell
    // whether there are figures.
    m_pill->hide();
    header->addWidget(m_pill);
    header->addStretch(1);
    m_refresh = new IconButton(QStringLiteral("refresh"), &LauncherPalette::textMuted, QStringLiteral("تازهسازی"),
                               [this] { reload(); });
    m_refresh->setObjectName(QStringLiteral("accountRefresh"));
    header->addWidget(m_refresh);
    contentLayout()->addLayout(header);

    auto *note = new TextView(
        QStringLiteral("وقتی مشتریِ سایت با توکنهای کیف پولش بازی میکند، مبلغ آن (منهای کارمزد) طلب شما از تاورین "
                       "میشود و تاورین بعداً تسویه میکند. پرداخت نقدی مشتریها در همینجا فقط برای اطلاع ثبت میشود و "
                       "طلبی نمیسازد."),
        TextRole::caption(), &LauncherPalette::textMuted);
    note->setWrap(true);
    contentLayout()->addWidget(note);

    auto *stackHost = new QWidget;
    // The order in which pages are added fixes their indexes, which reload() and finish() use as
    // plain numbers: 0 spinner, 1 offline text, 2 figures. A page inserted between them would
    // shift those numbers.
    m_stack = new QStackedLayout(stackHost);
    auto *spinnerHost = new QWidget;
    auto *spinnerRow = new QHBoxLayout(spinnerHost);
    spinnerRow->setContentsMargins(0, 10, 0, 10);
    m_spinner = new Spinner(26, 3);
    m_spinner->setObjectName(QStringLiteral("accountSpinner"));
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(spinnerHost);
    auto *offline = new TextView(
        QStringLiteral("اتصال به سایت برقرار نیست؛ با برگشت اینترنت دوباره تازهسازی کن. (کسرهای مشتریها در این مدت "
                       "ذخیره میشود و بعداً فرستاده میشود.)"),
        TextRole::label(), &LauncherPalette::warning);
    offline->setObjectName(QStringLiteral("accountOffline"));
    offline->setWrap(true);
    m_stack->addWidget(offline);
    m_figures = new QWidget;
    m_figuresColumn = new QVBoxLayout(m_figures);
    m_figuresColumn->setContentsMargins(0, 0, 0, 0);
    m_figuresColumn->setSpacing(10);
    m_stack->addWidget(m_figures);
    contentLayout()->addWidget(stackHost);

    // Has to come last: without a usable manager reload() calls finish() at once, and that touches
    // the pill, the refresh button and the stack.
    reload();
}

QString AccountCard::commissionLabel(double percent)
{
    // A whole percentage drops its decimals and any other is rounded to one: 12.0 gives 12, 12.5
    // stays 12.5, and 12.04 gives 12.0 because it is not whole.
    const bool whole = std::floor(percent) == percent;
    return QStringLiteral("کارمزد ") + faDigits(QString::number(percent, 'f', whole ? 0 : 1)) + QStringLiteral("٪");
}

QString AccountCard::commissionText() const
{
    // isHidden() looks at the pill's own flag, so the text is also returned while the card itself
    // is not on screen; isVisible() would be false then.
    return m_pill->isHidden() ? QString() : m_pill->label();
}

void AccountCard::reload()
{
    // Raising the number makes answers of earlier fetches stale. If fetch 1 is still open when
    // fetch 2 starts, the answer to 1 no longer equals m_generation and finish() drops it.
    const quint64 generation = ++m_generation;
    m_state = State::fetching;
    m_stack->setCurrentIndex(0);
    m_refresh->setEnabled(false);
    // The QPointer turns null when the manager is destroyed, and a disposed manager is treated the
    // same way, so both end on the offline page.
    AgentManager *manager = m_manager && !m_manager->isDisposed() ? m_manager.data() : nullptr;
    if (!manager || !manager->accountSummary) {
        finish(generation, std::nullopt);
        return;
    }
    // The callback may run after the card is deleted, so it holds a guarded pointer rather than
    // relying on this.
    QPointer<AccountCard> self(this);
    try {
        manager->accountSummary(this, [self, generation](std::optional<BraxAccountSummary> summary) {
            if (self)
                self->finish(generation, summary);
        });
    } catch (const std::exception &e) {
        qWarning("AccountCard: the fetch could not start: %s", e.what());
        // Without this the spinner would stay and the refresh button would remain disabled, as no
        // answer would follow the exception.
        finish(generation, std::nullopt);
    }
}

void AccountCard::finish(quint64 generation, const std::optional<BraxAccountSummary> &summary)
{
    // Checked before anything is changed, so a late answer neither replaces the figures nor
    // enables the button while the newer fetch runs.
    if (generation != m_generation)
        return;
    // Stored for failures too: an empty answer clears the earlier summary, so summary() has a
    // value only in the shown state.
    m_summary = summary;
    m_refresh->setEnabled(true);
    if (!summary) {
        m_state = State::offline;
        m_pill->hide();
        m_stack->setCurrentIndex(1);
        return;
    }
    m_state = State::shown;
    // The figures are filled in before the page is switched, so the spinner never gives way to the
    // previous answer's figures.
    showSummary(*summary);
    m_stack->setCurrentIndex(2);
}

void AccountCard::showSummary(const BraxAccountSummary &s)
{
    m_pill->setLabel(commissionLabel(s.commissionPercent));
    m_pill->show();

    // The figures are made again for every answer (there is one per refresh).
    while (QLayoutItem *item = m_figuresColumn->takeAt(0)) {
        // takeAt() hands over only the layout item; the widget is still a child of the figures
        // page. It is hidden at once so that it does not show among the new figures until
        // deleteLater() takes effect in the event loop.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    auto *tilesHost = new QWidget;
    auto *tiles = new FlowLayout(tilesHost, 10, 10);
    tiles->setContentsMargins(0, 0, 0, 0);
    // The balance is green when nothing is owed, that is at zero or below, and takes the warning
    // colour from 1 toman up.
    tiles->addWidget(new AccountTile(QStringLiteral("مانده؛ طلب شما"), s.outstandingToman,
                                     s.outstandingToman < 1 ? &LauncherPalette::success : &LauncherPalette::warning));
    tiles->addWidget(new AccountTile(QStringLiteral("پرداخت با کیف پول"), s.walletGrossToman, &LauncherPalette::text));
    tiles->addWidget(new AccountTile(QStringLiteral("کارمزد تاورین"), s.commissionToman, &LauncherPalette::textMuted));
    tiles->addWidget(new AccountTile(QStringLiteral("تسویهشده تا امروز"), s.settledToman, &LauncherPalette::success));
    tiles->addWidget(
        new AccountTile(QStringLiteral("نقدیِ مشتریهای سایت (ثبت)"), s.cashToman, &LauncherPalette::textMuted));
    m_figuresColumn->addWidget(tilesHost);

    // Without settlements the heading is left out as well, not shown above an empty list.
    if (s.settlements.empty())
        return;
    auto *heading = new TextView(QStringLiteral("آخرین تسویهها"), TextRole::strong());
    heading->setObjectName(QStringLiteral("settlementsHeading"));
    m_figuresColumn->addWidget(heading);
    // With 8 settlements 5 rows are made, with 3 only 3. The list is taken in the order it came,
    // without sorting here.
    const std::size_t shown = std::min<std::size_t>(s.settlements.size(), kShownSettlements);
    for (std::size_t i = 0; i < shown; ++i) {
        const BraxSettlement &settlement = s.settlements[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("settlementRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto *when = new TextView(jalaliDayTime(settlement.at), TextRole::bodySmall(), &LauncherPalette::textMuted);
        when->setObjectName(QStringLiteral("settlementDate"));
        line->addWidget(when);
        if (settlement.reference) {
            auto *reference = new TextView(*settlement.reference, TextRole::bodySmall(), &LauncherPalette::textMuted);
            reference->setObjectName(QStringLiteral("settlementReference"));
            // Keeps the reference in left-to-right order inside the otherwise Persian row.
            reference->setDirection(Qt::LeftToRight);
            line->addWidget(reference, 1);
        } else {
            // The stretch takes the place of the missing reference, so the amount still sits at
            // the far end of the row, in line with the others.
            line->addStretch(1);
        }
        line->addWidget(new TextView(formatToman(settlement.amount), TextRole::bodyStrong(), &LauncherPalette::success));
        m_figuresColumn->addWidget(row);
    }
}
