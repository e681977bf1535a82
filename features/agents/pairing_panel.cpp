/*
 * Shows a pairing code with its remaining time, or a button that asks for a new one. setState()
 * switches between the two: it hands the code to the tinted box, works out the time from the
 * expiry and the caller's clock, and hides the half not in use. No timer runs here, so the time
 * moves only when the caller calls setState() again. m_code holds the code on show and is empty
 * while there is none; a tap on the box copies from it.
 */
#include "features/agents/pairing_panel.h"

#include "core/digits.h"
#include "core/safe_call.h"
#include "ui/buttons/primary_button.h"
#include "ui/buttons/tap_area.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// sizeHint() and paintEvent() both take this style, so the box always fits the text drawn in it.
AppTextStyle codeStyle()
{
    return appTextStyle(32).withWeight(900).withHeight(1.3).withLetterSpacing(6);
}

// The code in an accent-tinted box, left to right.
class CodeBox : public TapArea
{
public:
    explicit CodeBox(std::function<void()> onTap) : TapArea(std::move(onTap))
    {
        setObjectName(QStringLiteral("pairingCode"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setCode(const QString &code)
    {
        // setState() comes here each time the remaining time is refreshed, so an unchanged code
        // skips the resize and repaint.
        if (code == m_code)
            return;
        m_code = code;
        setAccessibleName(code);
        // The size follows from the text and the size policy is Fixed, so a new code has to set
        // the size again.
        setFixedSize(sizeHint());
        update();
    }

    QSize sizeHint() const override
    {
        const QSizeF text = KitText::measure(m_code, codeStyle());
        // Leaves 28 pixels at each side and 10 above and below. Rounding up keeps a fractional
        // text width from being cut: 150.2 x 41.6 gives 207 x 62.
        return QSize(int(std::ceil(text.width())) + 56, int(std::ceil(text.height())) + 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(PaletteColor::withOpacity(pal->accent, isHovered() ? 0.20 : 0.13));
        p.setPen(QPen(PaletteColor::withOpacity(pal->accent, 0.45), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        KitText::Options opt;
        opt.direction = Qt::LeftToRight;
        opt.align = Qt::AlignCenter;
        KitText::paint(p, QRectF(rect()), m_code, codeStyle(), pal->text, opt);
    }

private:
    QString m_code;
};

} // namespace

PairingPanel::PairingPanel(std::function<void()> newCode, Toast toast, QWidget *parent)
    : GlassPanel(parent), m_newCode(std::move(newCode)), m_toast(std::move(toast))
{
    setObjectName(QStringLiteral("pairingPanel"));
    setPadding(QMargins(20, 18, 20, 20));
    contentLayout()->setSpacing(10);
    contentLayout()->addWidget(new TextView(QStringLiteral("افزودن کامپیوتر"), TextRole::cardTitle()));
    auto *intro = new TextView(QStringLiteral("روی کامپیوتر مشتری برنامهٔ ایجنت را نصب کن و کد زیر را در آن بزن. کد ۵ دقیقه "
                                              "اعتبار دارد و یکبار مصرف است."),
                               TextRole::body(), &LauncherPalette::textMuted);
    intro->setWrap(true);
    contentLayout()->addWidget(intro);

    m_codeHost = new QWidget;
    auto *row = new QHBoxLayout(m_codeHost);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(16);
    m_box = new CodeBox([this] {
        // Without a code a tap leaves the clipboard as it is and shows no toast.
        if (m_code.isEmpty())
            return;
        QGuiApplication::clipboard()->setText(m_code);
        m_toast(QStringLiteral("کد کپی شد"), false);
    });
    row->addWidget(m_box);
    m_left = new TextView(QString(), TextRole::figure(), &LauncherPalette::textMuted);
    m_left->setObjectName(QStringLiteral("pairingLeft"));
    row->addWidget(m_left);
    row->addStretch(1);
    contentLayout()->addWidget(m_codeHost);

    m_new = new PrimaryButton(QStringLiteral("کد جفتسازی تازه"), {}, 46);
    m_new->setObjectName(QStringLiteral("newPairingCode"));
    m_new->setIcon(QStringLiteral("add_link"));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_new);
    buttonRow->addStretch(1);
    contentLayout()->addLayout(buttonRow);
}

QString PairingPanel::timeLeftText(qint64 seconds)
{
    // An expiry already passed gives a negative count, which reads as 0:00.
    seconds = std::max<qint64>(0, seconds);
    return faDigits(seconds / 60) + QLatin1Char(':') + faDigits(QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'))) +
           QStringLiteral(" مانده");
}

QString PairingPanel::timeLeft() const
{
    // isHidden() tells whether the row itself was hidden by setState(), so the answer holds even
    // while the whole panel is not on screen.
    return m_codeHost->isHidden() ? QString() : m_left->text();
}

void PairingPanel::setState(const std::optional<std::pair<QString, QDateTime>> &code, bool running,
                            const QDateTime &now)
{
    if (code) {
        m_code = code->first;
        // m_box is declared as a TapArea because CodeBox is local to this source; the constructor
        // puts nothing but a CodeBox in it, which makes the cast valid.
        static_cast<CodeBox *>(m_box)->setCode(code->first);
        // Whole seconds left, rounded up, so a fresh code reads 5:00.
        const qint64 ms = now.msecsTo(code->second);
        // Adding 999 before the division rounds up: 299001 ms still reads 5:00 and 1 ms reads
        // 0:01, so 0:00 appears only at the expiry.
        m_left->setText(timeLeftText((ms + 999) / 1000));
        m_codeHost->show();
        m_new->hide();
        return;
    }
    m_code.clear();
    m_codeHost->hide();
    m_new->show();
    // m_running starts unset, so the first call without a code always sets the action. The
    // visibility changes above must stay before this return, as a code can go away while running
    // stays the same.
    if (m_running == running)
        return;
    m_running = running;
    m_new->setAction(running ? PrimaryButton::Action([this] {
        if (m_newCode)
            m_newCode();
    })
                             : PrimaryButton::Action());
}
