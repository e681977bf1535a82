/*
 * Shows the money taken since the last closing, compares a typed drawer count with the expected
 * cash and records a closing after a confirmation. The constructor builds the widgets once;
 * rebuild then reads the store and refreshes the texts, the choice between notice and form, the
 * difference line and the history rows. It runs on the floor controller's change signal, on edits
 * of the count and after a closing, while a hidden page just marks itself dirty and showEvent
 * catches up. The figures of the last build are kept in m_figures, which updateDifference and
 * closeRegister use without reading the store again.
 */
#include "features/commerce/register_page.h"

#include "core/floor_controller.h"
#include "core/register_figures.h"
#include "core/store.h"
#include "features/common/commerce_widgets.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/common/kpi_card.h"
#include "features/common/number_field.h"
#include "features/common/pill.h"
#include "features/common/section_title.h"
#include "features/common/text_format.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/glass/glass_panel.h"
#include "ui/glass/tinted_box.h"
#include "ui/kit/divider.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int kGap = 14;
// The figure "درآمد (نشست + بوفه)" among the six.
constexpr std::size_t kRevenueCard = 2;

// "کسری ۱۰٬۰۰۰ تومان" and the like: the verdict of a count, with the
// separator the line and the dialog use.
QString verdict(const CashCount &count, const QString &separator)
{
    // An exact count leaves the switch for the shared return below. The gap is printed without a
    // sign of its own, as the word before it tells the direction.
    switch (count.verdict) {
    case CashCount::Verdict::exact:
        break;
    case CashCount::Verdict::shortfall:
        return QStringLiteral("کسری") + separator + formatToman(count.gap);
    case CashCount::Verdict::surplus:
        return QStringLiteral("اضافه") + separator + formatToman(count.gap);
    }
    return QStringLiteral("کاملاً درست است");
}

// Makes one text of a history row. A width of 0 leaves the size to the layout, as the note needs
// in order to stretch.
TextView *cell(const QString &text, const AppTextStyle &style, TextView::Role role, int width)
{
    auto *view = new TextView(text, style, role);
    if (width > 0)
        view->setFixedWidth(width);
    return view;
}

} // namespace

// Builds the page from top to bottom: period line, figure grid, closing panel, history. The first
// rebuild comes last because it writes to widgets from all of these parts.
RegisterPage::RegisterPage(FloorController &floor, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_counted(new TextController(QString(), this)),
      m_note(new TextController(QString(), this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = newKitScrollArea();
    outer->addWidget(scroll);
    m_content = new QWidget;
    scroll->setWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_period = new TextView(QString(), TextRole::body(), &LauncherPalette::textMuted);
    m_period->setObjectName(QStringLiteral("period"));
    column->addWidget(m_period);

    m_grid = new QGridLayout;
    m_grid->setSpacing(kGap);
    // The order here is a contract: rebuild fills the cards by position from its own array, and
    // kRevenueCard points at the third entry. Moving a figure means changing all three places.
    const struct
    {
        const char *icon;
        QString label;
        std::optional<ColorRef> color;
    } figures[] = {
        {"payments", QStringLiteral("نقد صندوق (مورد انتظار)"), ColorRef(&LauncherPalette::success)},
        {"credit_card", QStringLiteral("کارت"), ColorRef(&LauncherPalette::accentDeep)},
        {"trending_up", QStringLiteral("درآمد (نشست + بوفه)"), std::nullopt},
        {"account_balance_wallet", QStringLiteral("شارژ اعتبار و تسویه"), ColorRef(&LauncherPalette::warning)},
        {"person", QStringLiteral("مصرف اعتبار مشتری"), ColorRef(&LauncherPalette::textMuted)},
        {"receipt_long", QStringLiteral("نسیهٔ تازه"), ColorRef(&LauncherPalette::danger)},
    };
    // The cards are only collected here; placeFigures puts them in the grid, which also gives them
    // their parent.
    for (const auto &f : figures) {
        auto *card = new KpiCard(QString::fromLatin1(f.icon), f.label, formatToman(0), QString(), f.color);
        m_cards.push_back(card);
    }
    column->addLayout(m_grid);

    // The closing panel: the notice while sessions are open, else the form.
    auto *panel = new GlassPanel;
    panel->setPadding(QMargins(20, 18, 20, 20));
    panel->contentLayout()->setSpacing(14);
    panel->contentLayout()->addWidget(new SectionTitle(QStringLiteral("بستن صندوق"),
                                                       QStringLiteral("نقد داخل کشو را بشمار و بنویس؛ اختلاف با حساب ثبت میشود")));
    auto *stackHost = new QWidget;
    // Page 0 is the notice and page 1 the form. rebuild selects the notice by its index, so it has
    // to be added first.
    m_closing = new QStackedLayout(stackHost);

    m_notice = new TintedBox(&LauncherPalette::warning);
    m_notice->setObjectName(QStringLiteral("openSessionsNotice"));
    m_notice->row()->addWidget(new IconView(QStringLiteral("info"), 22, &LauncherPalette::warning));
    m_noticeText = new TextView(QString(), TextRole::label(), &LauncherPalette::text);
    m_noticeText->setWrap(true);
    m_notice->row()->addWidget(m_noticeText, 1);
    auto *noticeHost = new QWidget;
    auto *noticeColumn = new QVBoxLayout(noticeHost);
    noticeColumn->setContentsMargins(0, 0, 0, 0);
    noticeColumn->addWidget(m_notice);
    // Takes up the spare height, so the notice keeps its own height at the top instead of
    // stretching over the whole stack.
    noticeColumn->addStretch(1);
    m_closing->addWidget(noticeHost);

    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("closingForm"));
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    auto *fields = new QHBoxLayout;
    fields->setSpacing(14);
    auto *counted = new NumberField(QStringLiteral("نقد شمردهشده در کشو"), m_counted, QStringLiteral("تومان"));
    counted->setObjectName(QStringLiteral("countedField"));
    // Each edit goes through a full rebuild, so the difference is worked out against freshly read
    // figures, not those from when the page opened.
    counted->setOnChanged([this] { rebuild(); });
    // Enter bypasses the button and its empty action, so the test for a typed count is repeated
    // here; closeRegister itself does not make it.
    connect(counted->input(), &QLineEdit::returnPressed, this, [this] {
        if (!m_counted->text().trimmed().isEmpty())
            closeRegister();
    });
    // Both fields are aligned at the bottom, so their inputs line up even if the labels above them
    // differ in height.
    fields->addWidget(counted, 1, Qt::AlignBottom);
    auto *noteBox = new QWidget;
    auto *noteColumn = new QVBoxLayout(noteBox);
    noteColumn->setContentsMargins(0, 0, 0, 0);
    noteColumn->setSpacing(0);
    noteColumn->addWidget(fieldLabel(QStringLiteral("یادداشت (اختیاری)")));
    EditorField *note = plainField(m_note, QStringLiteral("مثلاً شیفت شب"));
    note->setObjectName(QStringLiteral("noteField"));
    noteColumn->addWidget(note);
    fields->addWidget(noteBox, 1, Qt::AlignBottom);
    form->addLayout(fields);
    m_difference = new TextView(QString(), appTextStyle(14.5).withWeight(700), &LauncherPalette::success);
    m_difference->setObjectName(QStringLiteral("difference"));
    // Hidden until a count is typed, with its line kept: the button under it
    // stays where the pointer aims.
    QSizePolicy keepRoom = m_difference->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_difference->setSizePolicy(keepRoom);
    form->addWidget(m_difference);
    // Starts without an action; updateDifference gives it one while a count is typed and takes it
    // away again when the field is emptied.
    m_closeButton = new PrimaryButton(QStringLiteral("بستن صندوق"), {}, 48);
    m_closeButton->setIcon(QStringLiteral("point_of_sale"));
    m_closeButton->setFixedWidth(260);
    m_closeButton->setObjectName(QStringLiteral("closeRegister"));
    form->addWidget(m_closeButton, 0, Qt::AlignLeading);
    m_closing->addWidget(m_form);
    panel->contentLayout()->addWidget(stackHost);
    column->addWidget(panel);

    column->addWidget(new SectionTitle(QStringLiteral("تاریخچهٔ بستن صندوق")));
    auto *historyPanel = new GlassPanel;
    historyPanel->setPadding(QMargins(18, 8, 18, 8));
    m_historyPanel = new QWidget;
    m_historyPanel->setObjectName(QStringLiteral("history"));
    m_history = new QVBoxLayout(m_historyPanel);
    m_history->setContentsMargins(0, 0, 0, 0);
    m_history->setSpacing(0);
    historyPanel->setChild(m_historyPanel);
    column->addWidget(historyPanel);
    column->addStretch(1);

    // Must run once here: until then the cards are in no layout. Later calls come from
    // resizeEvent.
    placeFigures();
    connect(&m_floor, &FloorController::changed, this, [this] { rebuild(); });
    rebuild();
}

RegisterPage::~RegisterPage() = default;

void RegisterPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks the widget visible before it sends the show event, so rebuild does not turn back at
    // its visibility test.
    if (m_dirty)
        rebuild();
}

void RegisterPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFigures();
}

void RegisterPage::placeFigures()
{
    // Decided by the page's width: a scroll bar coming and going does not
    // change the column count.
    const int columns = columnsFor(width());
    // Resizing within the same column count costs nothing. m_columns starts at 0, which columnsFor
    // never returns, so the first call always places the cards.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // removeWidget takes a card out of the layout but does not delete it, so the same cards can be
    // added again at their new cells.
    for (KpiCard *card : m_cards)
        m_grid->removeWidget(card);
    // On four columns the revenue card, whose line names two sums, takes two:
    // a quarter of the row would cut it.
    int cell = 0;
    // cell counts grid cells row by row, and a card that would cross the row's end moves to the
    // next row. On four columns the cards start at cells 0, 1, 2, 4, 5 and 6, the third one
    // filling cells 2 and 3. On two columns all spans are 1 and the six cards make three rows.
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const int span = columns == 4 && i == kRevenueCard ? 2 : 1;
        if (cell % columns + span > columns)
            cell += columns - cell % columns;
        m_grid->addWidget(m_cards[i], cell / columns, cell % columns, 1, span);
        cell += span;
    }
    // Goes over all four columns even when two are used: a stretch left on columns 2 and 3 from
    // the wide layout would keep empty room there.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void RegisterPage::rebuild()
{
    // Marked dirty before the visibility test, so a call on a hidden page is remembered for
    // showEvent. The very first build is let through while hidden, so the page has its contents
    // before it is shown.
    m_dirty = true;
    if (!isVisible() && m_builds > 0)
        return;
    m_dirty = false;
    // Counts attempts, so a build whose store read fails is counted too.
    ++m_builds;
    std::vector<RegisterClosing> closings;
    try {
        BraxStore &store = m_floor.store();
        m_figures = store.registerSummary();
        closings = store.registerClosings();
    } catch (const std::exception &) {
        // A failed read leaves the texts as they were and the page dirty, so the next show tries
        // again, as does the next call while visible.
        m_dirty = true;
        return;
    }

    const RegisterSummary &f = m_figures;
    // A start time at or before the epoch is taken to mean that there has been no closing yet.
    m_period->setText(f.from.toMSecsSinceEpoch() > 0
                          ? QStringLiteral("از آخرین بستن (") + jalaliDayTime(f.from) + QStringLiteral(") تا الان")
                          : QStringLiteral("از اولین ثبت تا الان"));
    // Same order and same length as the cards. The loop runs over the cards, so a card added
    // without a value here would read past the array's end.
    const qint64 values[] = {f.cash, f.card, registerRevenue(f), f.topups, f.credit, f.debt};
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setValue(formatToman(values[i]));
    m_cards[kRevenueCard]->setSub(QStringLiteral("نشست ") + formatToman(f.sessions) + QStringLiteral("، بوفه ") +
                       formatToman(f.sales));

    // Open sessions swap the form for the notice. The typed count and note live in their
    // controllers, so they are still there when the form comes back.
    const qint64 open = qint64(m_floor.sessions().size());
    if (open > 0) {
        m_noticeText->setText(faDigits(open) +
                              QStringLiteral(" نشست هنوز باز است؛ برای بستن صندوق اول همه را ببند."));
        m_closing->setCurrentIndex(0);
    } else {
        m_closing->setCurrentWidget(m_form);
    }
    // Has to follow the read above, as it compares the typed count with m_figures.cash.
    updateDifference();
    rebuildHistory(closings);
}

void RegisterPage::updateDifference()
{
    // The test is on the text and not on the number: a typed 0 is a valid count of an empty
    // drawer, while blanks count as nothing typed.
    const bool typed = !m_counted->text().trimmed().isEmpty();
    m_difference->setVisible(typed);
    m_closeButton->setAction(typed ? PrimaryButton::Action([this] { closeRegister(); }) : PrimaryButton::Action());
    if (!typed)
        return;
    const CashCount count = countCash(m_figures.cash, readIntField(*m_counted));
    m_difference->setText(verdict(count, QStringLiteral(": ")));
    m_difference->setRole(count.verdict == CashCount::Verdict::exact       ? &LauncherPalette::success
                          : count.verdict == CashCount::Verdict::shortfall ? &LauncherPalette::danger
                                                                           : &LauncherPalette::warning);
}

void RegisterPage::rebuildHistory(const std::vector<RegisterClosing> &closings)
{
    // Empties the layout, rows and dividers alike. Deleting a layout item does not delete its
    // widget, so that is scheduled apart; it is hidden at once because deleteLater waits for the
    // event loop and the old row would show until then.
    while (QLayoutItem *item = m_history->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (closings.empty()) {
        auto *none = new TextView(QStringLiteral("هنوز صندوقی بسته نشده."), TextRole::body(), &LauncherPalette::textMuted);
        none->setObjectName(QStringLiteral("noClosings"));
        none->setContentsMargins(0, 12, 0, 12);
        m_history->addWidget(none);
        return;
    }
    const AppTextStyle muted = TextRole::body();
    for (std::size_t i = 0; i < closings.size(); ++i) {
        const RegisterClosing &c = closings[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("closingRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 12, 0, 12);
        line->setSpacing(12);
        // Fixed widths keep the columns aligned from row to row, since each row has a layout of
        // its own. The note is the one text that stretches.
        line->addWidget(cell(jalaliDayTime(c.closedAt), TextRole::lineTitle(), &LauncherPalette::text, 150));
        line->addWidget(cell(QStringLiteral("درآمد ") + formatToman(c.revenue), muted, &LauncherPalette::textMuted, 150));
        line->addWidget(cell(QStringLiteral("نقد ") + formatToman(c.cashCounted), muted, &LauncherPalette::textMuted, 150));
        line->addWidget(cell(QStringLiteral("کارت ") + formatToman(c.cardTotal), muted, &LauncherPalette::textMuted, 130));
        TextView *note = cell(c.note.value_or(QString()), muted, &LauncherPalette::textMuted, 0);
        note->setWrap(true);
        note->setMaxLines(2);
        line->addWidget(note, 1);
        // The pill judges the difference stored with the closing, so old rows do not depend on
        // today's figures.
        const CashCount count = cashCountOf(c.diff);
        Pill *pill = nullptr;
        if (count.verdict == CashCount::Verdict::exact)
            pill = new Pill(QStringLiteral("بدون اختلاف"), &LauncherPalette::success);
        else if (count.verdict == CashCount::Verdict::shortfall)
            pill = new Pill(QStringLiteral("کسری ") + formatToman(count.gap), &LauncherPalette::danger);
        else
            pill = new Pill(QStringLiteral("اضافه ") + formatToman(count.gap), &LauncherPalette::warning);
        pill->setObjectName(QStringLiteral("diffPill"));
        line->addWidget(pill);
        m_history->addWidget(row);
        // Dividers go between rows only: three closings make five items in the layout.
        if (i + 1 < closings.size())
            m_history->addWidget(new Divider);
    }
}

void RegisterPage::closeRegister()
{
    // Read before the dialog opens and captured by value, so the sum recorded is the one the
    // message showed, even if the field changes meanwhile. Both callers in this class have checked
    // that a count is typed.
    const qint64 counted = readIntField(*m_counted);
    const qint64 expected = m_figures.cash;
    const QString message = QStringLiteral("نقد مورد انتظار ") + formatToman(expected) + QStringLiteral("، نقد شمردهشده ") +
                            formatToman(counted) + QStringLiteral(" — ") +
                            verdict(countCash(expected, counted), QStringLiteral(" ")) +
                            QStringLiteral(". بعد از بستن، حساب از صفر شروع میشود و این گزارش ثبت میماند.");
    // The answer arrives later, when the page may be gone. The guarded pointer turns null then,
    // and the callback drops the answer, as it also does when the page is no longer visible.
    QPointer<RegisterPage> self(this);
    showConfirmDialog(this, QStringLiteral("بستن صندوق؟"), message, QStringLiteral("ببند و ثبت کن"),
                      [self, counted](bool confirmed) {
                          if (!confirmed || !self || !self->isVisible())
                              return;
                          BraxStore &store = self->m_floor.store();
                          // Unlike the count, the note is read on confirmation.
                          const QString note = self->m_note->text();
                          const std::optional<QString> error =
                              self->m_floor.run([&] { store.closeRegister(counted, note); });
                          // Tested again, in case the page was destroyed during the run.
                          if (!self)
                              return;
                          // An error leaves the count and the note in place, so the user can try
                          // again without typing them anew.
                          if (error) {
                              Toast::show(self, *error, ToastKind::error);
                              return;
                          }
                          // Cleared before the rebuild, so that updateDifference finds no count,
                          // hides the difference line and disarms the button for the next period.
                          self->m_counted->clear();
                          self->m_note->clear();
                          self->rebuild();
                          Toast::show(self, QStringLiteral("صندوق بسته شد"), ToastKind::success);
                      });
}
