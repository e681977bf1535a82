#include "features/tv/tv_board_maker.h"

#include "features/tv/tv_info.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace {

// A dark board that leaves on Escape, until the TV wall is built into it.
class PlainBoard : public QWidget
{
public:
    PlainBoard(std::function<void()> onExit, QWidget *parent) : QWidget(parent), m_onExit(std::move(onExit))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(0xFF07040F));
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && m_onExit) {
            event->accept();
            try {
                m_onExit();
            } catch (...) {
            }
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onExit;
};

} // namespace

QWidget *makeTvBoard(FloorController &, const TvInfo &, std::function<void()> onExit, QWidget *parent)
{
    return new PlainBoard(std::move(onExit), parent);
}
