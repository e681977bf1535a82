#pragma once

#include <QString>
#include <QtGlobal>

// The figures of a PC's health in words, Persian digits and "٫" for the
// decimal point.

// x in fixed point with `digits` decimals: «۱۲٫۵».
QString decimalText(double x, int digits = 1);
// A rate in bytes per second as megabits: «۰٫۱ مگابیت», «۱۲۰ مگابیت»; below
// 0.1 megabit «ناچیز».
QString mbitText(qint64 bytesPerSecond);
// «۳ روز و ۲ ساعت», «۵ ساعت», «۱ دقیقه» (never below one minute).
QString uptimeText(qint64 seconds);
// Megabytes as whole gigabytes: «۱۶ گیگابایت».
QString ramGbText(qint64 megabytes);
// «۱٫۵ گیگابایت», «۳۲۰ مگابایت», «۱۲ کیلوبایت».
QString byteSizeText(qint64 bytes);
