/*
 * Runs the TV window as one of two screens: the board when a floor controller could be built over
 * the store, or a painted error text when it could not. The constructor sets up the dark palette
 * and then calls open(), which builds store, floor, weather and board in that order, because each
 * later object uses the earlier ones. The destructor takes them down the other way round. Key,
 * double-click, resize and paint handlers look at m_board to tell which screen is up.
 */
#include "features/tv/tv_root.h"

#include "core/floor_controller.h"
#include "core/preferences.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "core/store_exception.h"
#include "core/theme_controller.h"
#include "core/weather_service.h"
#include "features/tv/tv_info.h"
#include "features/tv/tv_wall.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStringDecoder>

namespace {

int hexValue(char c)
{
    // Gives 0 to 15 for a hex digit in either case and -1 for other characters, so the caller can
    // test for a negative value.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding as UTF-8; none for a broken escape or bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString &value)
{
    const QByteArray in = value.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // An escape needs two more bytes after the percent sign. In "a%4" the sign is at index 1
        // and the size is 3, so 1 + 2 >= 3 and the whole value is refused.
        if (i + 2 >= in.size())
            return std::nullopt;
        const int hi = hexValue(in[i + 1]);
        const int lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Builds one byte, not one character: "%D8%AF" gives the two bytes of a single Persian
        // letter, which is why UTF-8 is decoded only after the loop.
        out += char(hi * 16 + lo);
        i += 2;
    }
    // Stateless treats the bytes as the complete input, so a sequence cut short at the end is not
    // held back for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(out);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString TvRoot::arg(const QStringList &arguments, const QString &key)
{
    // The "=" belongs to the prefix, so the key "--name" does not match "--names=x". The first
    // match decides: if its value cannot be decoded, the result is empty and later arguments are
    // not tried.
    const QString prefix = key + u'=';
    for (const QString &a : arguments) {
        if (a.startsWith(prefix))
            return percentDecoded(a.mid(prefix.size())).value_or(QString());
    }
    return {};
}

TvRoot::TvRoot(std::unique_ptr<Preferences> prefs, QString gamenetId, QString name, QString logo, QWidget *parent)
    : QWidget(parent), m_prefs(std::move(prefs)), m_gamenetId(std::move(gamenetId)), m_name(std::move(name)),
      m_logo(std::move(logo))
{
    setWindowTitle(QStringLiteral("Tavrin TV"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    // The TV is dark whatever theme the main application uses: its theme
    // controller reads no preference.
    m_theme = std::make_unique<ThemeController>(nullptr);
    m_scope = std::make_unique<PaletteScope>(m_theme.get());
    m_scope->attach(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xFF07040F));
    setPalette(palette);
    setAutoFillBackground(false);
    // Comes last because the board made in open() becomes a child of this window, whose palette
    // scope must already be attached.
    open();
}

TvRoot::~TvRoot()
{
    // The board holds a reference to the floor and a pointer to the weather, so it goes first
    // instead of waiting for QWidget to delete its children, which happens after the members are
    // gone. The store is declared before its two users and so is destroyed after them.
    delete m_board;
    m_board = nullptr;
    if (m_weather)
        m_weather->dispose();
    m_weather.reset();
    if (m_floor)
        m_floor->dispose();
    m_floor.reset();
}

void TvRoot::open()
{
    try {
        StoreOpenOptions options;
        options.queryOnly = true;
        m_store = BraxStore::open(m_gamenetId, options);
        m_floor = std::make_unique<FloorController>(*m_store, reloadMs);
        // Without a gamenet id there is no weather service, and the board gets a null pointer for
        // it.
        if (!m_gamenetId.isEmpty()) {
            m_weather = std::make_unique<WeatherService>(m_gamenetId, *m_store, false);
            m_weather->start();
        }
    } catch (const StoreException &e) {
        m_error = e.message;
    } catch (const std::exception &e) {
        qWarning("TvRoot: the store could not be opened: %s", e.what());
        m_error = genericError;
    }
    // The floor decides the outcome. If the store or the floor threw, m_error is set and the error
    // screen stays; if only the weather threw, the floor exists and the board is still built.
    if (!m_floor) {
        m_weather.reset();
        return;
    }
    // A failure after the floor stood leaves the board showing.
    m_error.reset();
    TvInfo info;
    info.gamenetId = m_gamenetId;
    info.name = m_name;
    if (!m_logo.isEmpty())
        info.logo = m_logo;
    info.weather = m_weather.get();
    m_board = new TvWall(*m_floor, info, {}, TvWall::defaultRotateEvery, this);
    m_board->setGeometry(rect());
    // Keys go to the board. It is given no exit callback, so it leaves F11 and Esc unhandled and
    // Qt passes them up to keyPressEvent() here.
    setFocusProxy(m_board);
    m_board->setFocus();
}

void TvRoot::toggleFull()
{
    const bool wanted = !m_full;
    if (wanted)
        showFullScreen();
    else
        showNormal();
    // The state and the cursor follow only if the window is really visible after the request;
    // otherwise m_full keeps its old value.
    if (isVisible())
        m_full = wanted;
    if (m_full)
        setCursor(Qt::BlankCursor);
    else
        unsetCursor();
}

void TvRoot::keyPressEvent(QKeyEvent *event)
{
    // Both act again on every repeat of a held key.
    if (event->key() == Qt::Key_F11) {
        callSafely("TvRoot", [this] { toggleFull(); });
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Esc is accepted even outside full screen, where it changes nothing.
        if (m_full)
            callSafely("TvRoot", [this] { toggleFull(); });
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TvRoot::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_board) {
        callSafely("TvRoot", [this] { toggleFull(); });
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TvRoot::resizeEvent(QResizeEvent *)
{
    // No layout manages the board, so its size is copied by hand. On the error screen there is
    // none.
    if (m_board)
        m_board->setGeometry(rect());
}

void TvRoot::paintEvent(QPaintEvent *)
{
    if (m_board)
        return;
    // An exception must not leave a Qt event handler, so a failed paint is only logged.
    try {
        QPainter p(this);
        const PalettePtr pal = PaletteScope::of(this);
        p.fillRect(rect(), pal->background);
        KitText::Options centred;
        centred.align = Qt::AlignCenter;
        centred.wrap = true;
        KitText::paint(p, QRectF(rect()).adjusted(40, 40, -40, -40), m_error.value_or(QStringLiteral("خطا")),
                       appTextStyle(20, pal->text, 1.6).withWeight(700), pal->text, centred);
    } catch (const std::exception &e) {
        qWarning("TvRoot: paint failed: %s", e.what());
    }
}
