#pragma once

#include "ui/kit/app_text_style.h"

// The named text styles of the screens: size, weight and line height by what
// the text is for. None sets a colour, letter spacing or shadows, so the
// view's palette role still colours the text. A screen that needs a one-off
// adjusts the role (withWeight, withHeight, withColor).
namespace TextRole {

// Titles.
AppTextStyle screenTitle(); // 24/900: page name in the top bar, product name on the splash
AppTextStyle cardTitle();   // 16/800: name on a tariff card or gamenet tile, live panel heading
AppTextStyle blockTitle();  // 15/800: heading of a block in a panel, name on a device group card
AppTextStyle itemTitle();   // 14/800: name heading a row or tile (devices, customers), update card title

// Figures.
AppTextStyle bigFigure(); // 24/900: KPI value, payable amount of the bill
AppTextStyle figure();    // 14/800: total, price or count in a line (buffet total, hour price, quantity)
AppTextStyle lineValue(); // 13.5/800: value standing out in a line (bill figures, session list, payment status)

// Labels.
AppTextStyle buttonLabel(); // 14/800: label of a filled button
AppTextStyle tabLabel();    // 13.5/800: nav item and sliding tab label (600 when not selected)
AppTextStyle label();       // 13.5/600: text beside a control or value, notice text, buffet line
AppTextStyle chipLabel();   // 12.5/700: option chip, mode button
AppTextStyle fieldLabel();  // 12.5/700: label above a form field (number fields, the commerce forms)
AppTextStyle smallLabel();  // 12/600: KPI label, gamenet name in the sidebar
AppTextStyle badge();       // 11/800: count badge of a nav item or product card

// Running text.
AppTextStyle strong();       // 14/700: name in a list, heading above a list or total, setting title
AppTextStyle lineTitle();    // 13.5/700: leading text of a line (product, customer, booking, date)
AppTextStyle bodyLarge();    // 13.5/500: dialog message, list cells, input hints
AppTextStyle body();         // 13/500: notes, intros, empty-list lines, secondary cells
AppTextStyle bodyStrong();   // 13/700: line sum, wallet move amount, table state, bill warning
AppTextStyle bodySmall();    // 12.5/500: phone under a name, dates, durations, summaries, subtitles
AppTextStyle formError();    // 12.5/600: error line of the sign-in and gamenet forms
AppTextStyle caption();      // 12/500: section subtitle, notes under a form, setting description
AppTextStyle captionSmall(); // 11.5/500: small print on tiles and cards (note, KPI sub text, stock)

} // namespace TextRole
