#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class BraxStore;
class FloorController;
class PaletteScope;
class Preferences;
class ThemeController;
class TvWall;
class WeatherService;

// The window of the TV process: the gamenet's store opened query-only, a
// FloorController over it that reloads every 2 s, the weather without
// writing back, and the board; or the error screen when the store cannot be
// opened. Always dark. F11 and a double click toggle full screen, Esc leaves
// it, and the pointer hides while in it.
class TvRoot : public QWidget
{
    Q_OBJECT

public:
    static constexpr int reloadMs = 2000;
    static inline const QString defaultName = QStringLiteral("گیمنت");
    static inline const QString genericError =
        QStringLiteral("دیتابیس سالن باز نشد؛ Brax اصلی را باز کن و دوباره امتحان کن");

    TvRoot(std::unique_ptr<Preferences> prefs, QString gamenetId, QString name, QString logo,
           QWidget *parent = nullptr);
    ~TvRoot() override;

    // The value of the first argument that begins with key and "=", decoded
    // from percent-encoding as UTF-8 ("+" stays "+"); empty when none
    // matches or the value is not a valid encoding of UTF-8.
    static QString arg(const QStringList &arguments, const QString &key);

    // Asks for full screen on or off; a refusal leaves the state alone.
    void toggleFull();
    bool isFull() const { return m_full; }
    const std::optional<QString> &error() const { return m_error; }
    TvWall *board() const { return m_board; }
    FloorController *floor() const { return m_floor.get(); }
    BraxStore *store() const { return m_store.get(); }
    WeatherService *weather() const { return m_weather.get(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void open();

    std::unique_ptr<Preferences> m_prefs;
    QString m_gamenetId;
    QString m_name;
    QString m_logo;
    std::unique_ptr<ThemeController> m_theme;
    std::unique_ptr<PaletteScope> m_scope;
    std::unique_ptr<BraxStore> m_store;
    std::unique_ptr<FloorController> m_floor;
    std::unique_ptr<WeatherService> m_weather;
    std::optional<QString> m_error;
    bool m_full = false;
    TvWall *m_board = nullptr;
};
