#pragma once

// A chart's top line for a largest value x: the next of 1, 2, 5 or 10 times a
// power of ten at or above x (0.3 gives 0.5, 47 gives 50, 101 gives 200); 1
// when x is not above 0.
double niceChartMax(double x);
