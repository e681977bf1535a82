/*
 * Keeps the process-wide lists of shots and of end actions, and offers what shots need to build
 * and drive their widgets. Shots enter the registry during static initialisation, and end actions
 * gather while shots are built and run once at the close. The input helpers send events straight
 * to a widget, so its handlers have finished when a helper returns.
 */
#include "tools/gallery/gallery.h"

#include "ui/glass/backdrop_source.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_view.h"

#include <QApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace gallery {

// A function-local static is created on first use, so Register objects in other files can add to
// it whatever order static initialisation takes. Jobs keep pointers into this vector, so nothing
// may be added once they are made.
std::vector<Shot> &registry()
{
    static std::vector<Shot> shots;
    return shots;
}

Register::Register(std::initializer_list<Shot> shots)
{
    for (const Shot &shot : shots)
        registry().push_back(shot);
}

namespace {

std::vector<std::function<void()>> &ends()
{
    static std::vector<std::function<void()>> list;
    return list;
}

} // namespace

void atEnd(std::function<void()> end)
{
    ends().push_back(std::move(end));
}

// Each action is moved out and removed before it runs, so it may itself call atEnd: the list is
// not in use then, and the loop picks up the addition. The application object must still exist for
// the posted deletions.
void runAtEnd()
{
    while (!ends().empty()) {
        const std::function<void()> end = std::move(ends().back());
        ends().pop_back();
        end();
    }
    // What the ended objects handed to deleteLater goes too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The screen and the picture handed to glass panels come from the same paintOn, so what a panel
// blurs matches what lies around it.
class TestBackdrop : public QWidget, public BackdropSource
{
public:
    using QWidget::QWidget;

    QImage backdropPicture() const override
    {
        // A new QImage has undefined pixels; paintOn has to cover the whole rectangle with its
        // gradient before drawing anything else.
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        paintOn(p);
        return image;
    }
    quint64 backdropVersion() const override { return 1; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintOn(p);
    }

private:
    void paintOn(QPainter &p) const
    {
        const PalettePtr pal = PaletteScope::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient base(0, 0, 0, height());
        base.setColorAt(0, pal->surface);
        base.setColorAt(1, pal->background);
        p.fillRect(rect(), base);
        // The colour comes by value, so its alpha can be set to 0 for the outer stop, which fades
        // the orb out in its own hue. The NoPen set here also holds for the stripes below.
        auto orb = [&](QPointF c, qreal r, QColor colour) {
            QRadialGradient g(c, r);
            g.setColorAt(0, colour);
            colour.setAlpha(0);
            g.setColorAt(1, colour);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(c, r, r);
        };
        const qreal s = std::min(width(), height());
        orb(QPointF(width() * 0.18, height() * 0.2), s * 0.7, PaletteColor::withOpacity(pal->glow, 0.6));
        orb(QPointF(width() * 0.86, height() * 0.78), s * 0.6, PaletteColor::withOpacity(pal->accentCyan, 0.45));
        // The stripes start at x -40, partly off the edge, and step by 70, so the twelfth covers
        // 730 to 766. Their tops cycle through offsets of 0, 30 and 60.
        for (int i = 0; i < 12; ++i) {
            p.setBrush(i % 2 ? PaletteColor::withOpacity(pal->warning, 0.55) : PaletteColor::withOpacity(pal->danger, 0.45));
            p.drawRoundedRect(QRectF(-40 + i * 70, height() * 0.35 + (i % 3) * 30, 36, height() * 0.4), 12, 12);
        }
        QFont f = font();
        f.setPixelSize(int(height() / 5));
        f.setWeight(QFont::Black);
        p.setFont(f);
        p.setPen(PaletteColor::withOpacity(pal->text, 0.5));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Tavrin Brax"));
    }
};

} // namespace

// The size is taken from host once, and lower() puts the backdrop under children that already
// exist as well.
QWidget *testBackdrop(QWidget *host)
{
    auto *backdrop = new TestBackdrop(host);
    backdrop->setGeometry(host->rect());
    backdrop->lower();
    return backdrop;
}

QWidget *caption(QWidget *host, const QRect &at, const QString &text)
{
    auto *view = new TextView(text, appTextStyle(11).withHeight(1.3), &LauncherPalette::textMuted, host);
    view->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    view->setGeometry(at);
    return view;
}

// Searches nested children too, and returns null when none has the name.
QWidget *child(QWidget *host, const char *name)
{
    return host->findChild<QWidget *>(QString::fromLatin1(name));
}

// Sends an enter and then a move without buttons, both at the centre, for widgets that react to
// either one.
void hover(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    QEnterEvent enter(at, w->mapTo(w->window(), at), w->mapToGlobal(at));
    QApplication::sendEvent(w, &enter);
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void unhover(QWidget *w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

void press(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Qt reports the buttons still held after the event, so the held set is empty here, while press
// lists the left button.
void release(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget *w)
{
    press(w);
    release(w);
}

// A widget gets keyboard focus only in an active window, so the window is activated first.
void focus(QWidget *w)
{
    w->window()->activateWindow();
    QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::OtherFocusReason);
}

// The key code is unknown on purpose: the character travels in the event's text, which works for
// any script. One outside the basic plane arrives as two events, one per surrogate.
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace gallery
