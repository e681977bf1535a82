/*
 * Maps the view's state to a row of icon buttons and their taps to calls on the view. The
 * constructor makes blank buttons once, and refresh() then writes icon, tooltip, action and active
 * look into the same widgets. Nothing here listens for state changes, so refresh() has to be
 * called after each one.
 */
#include "features/iso/iso_view_toolbar.h"

#include "features/iso/iso_floor_view.h"
#include "features/iso/iso_tool_button.h"

#include <QHBoxLayout>

IsoViewToolbar::IsoViewToolbar(IsoFloorView &view, QWidget *parent) : IsoPanel(parent), m_view(view)
{
    setObjectName(QStringLiteral("isoViewToolbar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(2);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        // Left blank because refresh() fills them in; the array order is also the layout order,
        // and button(index) relies on it.
        m_buttons[i] = new IsoToolButton(QString(), QString(), {}, false, this);
        row->addWidget(m_buttons[i]);
    }
    refresh();
}

void IsoViewToolbar::refresh()
{
    const IsoFloorViewState &s = m_view.state();
    // The actions capture this pointer and not the state, so a tap works on the view as it is
    // then. The view must outlive the buttons.
    IsoFloorView *v = &m_view;
    m_buttons[0]->set(QStringLiteral("rotate_left"), QStringLiteral("چرخش دید به چپ"), [v] { v->rotateView(-1); },
                      false);
    m_buttons[1]->set(QStringLiteral("rotate_right"), QStringLiteral("چرخش دید به راست"), [v] { v->rotateView(1); },
                      false);
    // The factors 0.8 and 1.25 multiply to 1, so one step out and one step in cancel each other.
    m_buttons[2]->set(QStringLiteral("zoom_out"), QStringLiteral("کوچکنمایی"), [v] { v->zoomBy(0.8); }, false);
    m_buttons[3]->set(QStringLiteral("zoom_in"), QStringLiteral("بزرگنمایی"), [v] { v->zoomBy(1.25); }, false);
    m_buttons[4]->set(QStringLiteral("center_focus_strong"), QStringLiteral("جا دادن کل سالن در صفحه"),
                      [v] { v->fit(); }, false);
    const char *wallIcon = s.wallMode == WallMode::autoHeight ? "auto_awesome"
                           : s.wallMode == WallMode::tall     ? "vertical_align_top"
                                                              : "vertical_align_bottom";
    // Active for both manual modes, tall and low walls alike; only autoHeight leaves the button
    // clear.
    m_buttons[5]->set(QString::fromLatin1(wallIcon),
                      QStringLiteral("دیوارها: ") + label(s.wallMode) +
                          QStringLiteral(" (کلیک = تغییر بین هوشمند، بلند، کوتاه)"),
                      [v] { v->cycleWallMode(); }, s.wallMode != WallMode::autoHeight);
    m_buttons[6]->set(QStringLiteral("label"),
                      s.showLabels ? QStringLiteral("مخفی کردن نام و تایمر") : QStringLiteral("نمایش نام و تایمر"),
                      [v] { v->toggleLabels(); }, s.showLabels);
    // Depends on two flags: with animation off the button has no action and no active look, even
    // while guests is true, though its tooltip still follows guests.
    m_buttons[7]->set(QStringLiteral("directions_walk"),
                      s.guests ? QStringLiteral("مهمانهای متحرک روشن است (کاراکترهایی که وارد میشوند و جمله میگویند)")
                               : QStringLiteral("مهمانهای متحرک خاموش است"),
                      s.animate ? TapArea::Action([v] { v->toggleNpcs(); }) : TapArea::Action(), s.guests && s.animate);
    m_buttons[8]->set(QStringLiteral("grid_on"),
                      s.pixel ? QStringLiteral("سبک پیکسلی روشن است (برای نمای نرم و روان خاموش کن)")
                              : QStringLiteral("نمای نرم و روان (برای سبک پیکسلی روشن کن)"),
                      [v] { v->togglePixel(); }, s.pixel);
    // Toggling this flag also changes the guests button above, so updating this button alone would
    // not be enough.
    m_buttons[9]->set(QStringLiteral("animation"),
                      s.animate ? QStringLiteral("انیمیشن روشن است (بازیکنهای متحرک؛ برای کامپیوتر ضعیف خاموش کن)")
                                : QStringLiteral("انیمیشن خاموش است"),
                      [v] { v->toggleAnimation(); }, s.animate);
}
