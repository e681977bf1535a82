/*
 * Builds the card's whole widget tree once and afterwards only changes texts and visibility to
 * match the updater. The constructor stacks a head, notes, an explanation, a progress part and the
 * buttons in one column, then calls refresh, which reads the updater's status and decides which of
 * them show. Title and explanation texts come from static functions that depend on their arguments
 * alone. Since the visible parts change the height, sizeHint computes it from the layout at the
 * fixed width, and the card's owner has to place it again after a refresh.
 */
#include "features/update/update_card.h"

#include "core/digits.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/motion/progress_line.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// This many note rows are built up front and reused by refresh; of five notes in a manifest the
// first three are shown.
constexpr int kMaxNotes = 3;

// The 40 × 40 accent tile with the state's icon.
class StateTile : public QWidget
{
public:
    explicit StateTile(QWidget *parent) : QWidget(parent) { setFixedSize(40, 40); }
    void setIcon(const QString &icon)
    {
        m_icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The palette is looked up at each paint and not stored, so a repaint takes the colours in
        // force at that time.
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(pal->accentGradient(QRectF(rect())));
        p.drawRoundedRect(QRectF(rect()), 13, 13);
        Icons::paint(p, QRectF(rect()), m_icon, 22, pal->onAccent);
    }

private:
    QString m_icon;
};

// A release note after a small accent dot.
class NoteDot : public QWidget
{
public:
    explicit NoteDot(QWidget *parent) : QWidget(parent) { setFixedSize(5, 5); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(PaletteScope::of(this)->accent);
        p.drawEllipse(QRectF(rect()));
    }
};

// Shared by the notes and the explanation, so that both wrap with the same line spacing.
AppTextStyle smallMuted()
{
    return TextRole::bodySmall().withHeight(1.7);
}

} // namespace

// The updater is kept by reference and must outlive the card, whose buttons and refresh go on
// using it.
UpdateCard::UpdateCard(Updater &updater, std::function<void()> updateAction, QWidget *parent)
    : GlassPanel(parent), m_updater(updater), m_action(std::move(updateAction))
{
    setObjectName(QStringLiteral("update-card"));
    setStrong(true);
    setGlowColor(ColorRef(&LauncherPalette::accent));
    setFixedWidth(cardWidth);
    setPadding(QMargins(18, 16, 18, 16));
    QVBoxLayout *column = contentLayout();
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *tile = new StateTile(this);
    // Kept as a plain QWidget because StateTile is local to this file; refresh casts it back, so
    // nothing but a StateTile may be stored here.
    m_tile = tile;
    head->addWidget(tile, 0, Qt::AlignTop);
    m_title = new TextView(QString(), TextRole::itemTitle().withHeight(1.6), &LauncherPalette::text,
                           this);
    m_title->setWrap(true);
    m_title->setObjectName(QStringLiteral("update-title"));
    head->addWidget(m_title, 1, Qt::AlignVCenter);
    column->addLayout(head);

    m_notesBox = new QWidget(this);
    auto *notes = new QVBoxLayout(m_notesBox);
    notes->setContentsMargins(0, 10, 0, 0);
    notes->setSpacing(2);
    for (int i = 0; i < kMaxNotes; ++i) {
        auto *line = new QWidget(m_notesBox);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *dot = new QVBoxLayout;
        // The top margin and the stretch below hold the dot beside the note's first line, even
        // when the note wraps to several lines.
        dot->setContentsMargins(0, 9, 0, 0);
        dot->addWidget(new NoteDot(line));
        dot->addStretch(1);
        row->addLayout(dot);
        // The row must be the text's direct parent: refresh hides a note through parentWidget(),
        // which takes the dot away with it.
        auto *text = new TextView(QString(), smallMuted(), &LauncherPalette::textMuted, line);
        text->setWrap(true);
        row->addWidget(text, 1);
        m_notes.push_back(text);
        notes->addWidget(line);
    }
    column->addWidget(m_notesBox);

    m_explanationBox = new QWidget(this);
    auto *explained = new QVBoxLayout(m_explanationBox);
    explained->setContentsMargins(0, 8, 0, 0);
    m_explanation = new TextView(QString(), smallMuted(), &LauncherPalette::textMuted, m_explanationBox);
    m_explanation->setWrap(true);
    m_explanation->setObjectName(QStringLiteral("update-explanation"));
    explained->addWidget(m_explanation);
    column->addWidget(m_explanationBox);

    m_progressBox = new QWidget(this);
    auto *progress = new QVBoxLayout(m_progressBox);
    progress->setContentsMargins(0, 12, 0, 0);
    progress->setSpacing(6);
    m_progress = new ProgressLine(8, glideMs, m_progressBox);
    progress->addWidget(m_progress);
    m_percent = new TextView(QString(), TextRole::captionSmall().withWeight(700).withHeight(1.4),
                             &LauncherPalette::textMuted, m_progressBox);
    m_percent->setObjectName(QStringLiteral("update-percent"));
    progress->addWidget(m_percent);
    column->addWidget(m_progressBox);

    // The buttons sit straight in the card, so that the update button's glow
    // is not cut at the edge of a row of its own.
    m_buttonsGap = new QSpacerItem(0, 14, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The column owns the spacer from here on; the member pointer stays only so that refresh can
    // resize it.
    column->addSpacerItem(m_buttonsGap);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_update = new PrimaryButton(QString(), [this] {
        if (m_action)
            m_action();
        else
            m_updater.updateNow(this);
    }, 42, this);
    m_update->setIcon(QStringLiteral("download"));
    m_update->setObjectName(QStringLiteral("update-now"));
    buttons->addWidget(m_update, 1);
    m_later = new GhostButton(QStringLiteral("بعداً"), [this] { m_updater.dismiss(); }, 42, this);
    m_later->setFixedWidth(92);
    m_later->setObjectName(QStringLiteral("update-later"));
    buttons->addWidget(m_later);
    column->addLayout(buttons);

    refresh();
}

QString UpdateCard::versionText(const QString &version)
{
    return faDigits(version);
}

QString UpdateCard::titleFor(UpdateStatus status, const QString &version)
{
    const QString v = versionText(version);
    switch (status) {
    case UpdateStatus::available:
        return QStringLiteral("نسخهی ") + v + QStringLiteral(" آماده است");
    case UpdateStatus::downloading:
        return QStringLiteral("در حال دانلود نسخهی ") + v + QStringLiteral("…");
    // Both stages read the same to the operator, so passing from one to the other leaves the title
    // unchanged.
    case UpdateStatus::ready:
    case UpdateStatus::installing:
        return QStringLiteral("در حال نصب؛ برنامه خودش دوباره باز میشود");
    case UpdateStatus::error:
        return QStringLiteral("بهروزرسانی انجام نشد");
    case UpdateStatus::idle:
    case UpdateStatus::checking:
        break;
    }
    return QString();
}

QString UpdateCard::explanationFor(const QString &err)
{
    // Either code means the downloaded file was refused, so they share one text. Any code not
    // named here, an empty one included, falls through to the text about a failed download.
    if (err == QLatin1String("bad-signature") || err == QLatin1String("bad-hash"))
        return QStringLiteral("فایل بهروزرسانی معتبر نبود و نصب نشد. بعداً دوباره امتحان کن.");
    if (err == QLatin1String("install-failed"))
        return QStringLiteral("نصب نسخهٔ تازه شروع نشد. دوباره امتحان کن؛ اگر نشد، گزارشش در پوشهٔ "
                              "ProgramData\\Tavrin Brax است.");
    return QStringLiteral("دانلود بهروزرسانی ناموفق بود. دوباره امتحان کن.");
}

void UpdateCard::refresh()
{
    const UpdateStatus status = m_updater.status();
    const auto &manifest = m_updater.manifest();
    const QString version = manifest ? manifest->version : QString();

    static_cast<StateTile *>(m_tile)->setIcon(status == UpdateStatus::error ? QStringLiteral("error")
                                                                            : QStringLiteral("system_update"));
    m_title->setText(titleFor(status, version));

    // Notes belong to the offer only; once the download starts the list is empty and the whole
    // notes part folds away.
    const QStringList notes = status == UpdateStatus::available && manifest ? manifest->notes : QStringList();
    for (int i = 0; i < kMaxNotes; ++i) {
        const bool shown = i < notes.size();
        // Rows past the end of the list are cleared as well as hidden, so no text of an earlier
        // manifest stays in them.
        m_notes[std::size_t(i)]->setText(shown ? notes[i] : QString());
        m_notes[std::size_t(i)]->parentWidget()->setVisible(shown);
    }
    // Hiding the box, and not just its rows, also removes its 10 px top margin from the card's
    // height.
    m_notesBox->setVisible(!notes.isEmpty());

    const bool error = status == UpdateStatus::error;
    m_explanation->setText(error ? explanationFor(m_updater.lastError()) : QString());
    m_explanationBox->setVisible(error);

    const bool downloading = status == UpdateStatus::downloading;
    m_progressBox->setVisible(downloading);
    if (downloading) {
        m_progress->setValue(m_updater.progress());
        // The progress is a fraction, so 0.427 becomes 42.7 and shows as 43 in Persian digits.
        m_percent->setText(faDigits(qRound(m_updater.progress() * 100)) + QStringLiteral("٪"));
    } else {
        // Emptied while hidden, so that a retried download does not start from the value where the
        // last one stopped.
        m_progress->setValue(0);
    }

    const bool canAct = status == UpdateStatus::available || error;
    m_update->setVisible(canAct);
    m_later->setVisible(canAct);
    // A spacer cannot be hidden like a widget, so its height goes to 0 when there are no buttons.
    // The layout learns of the new size only through the invalidate that follows, which must come
    // before adjustSize.
    m_buttonsGap->changeSize(0, canAct ? 14 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout()->invalidate();
    m_update->setLabel(error ? QStringLiteral("تلاش دوباره") : QStringLiteral("بهروزرسانی"));
    adjustSize();
}

QSize UpdateCard::sizeHint() const
{
    // Wrapped texts make the height depend on the width, so it is asked for at the card's fixed
    // width; the layout's plain size hint could assume another width and so a different number of
    // lines.
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(cardWidth)
                                                : layout()->totalSizeHint().height();
    return QSize(cardWidth, h);
}
