#pragma once
// The limit-crossing forecast and the node resource drawn on a QCustomPlot: measured values, the
// fitted line and the limits.
#include <QString>
#include <span>

#include "trends/forecast.h"
#include "trends/node_resource.h"

class QCustomPlot;

namespace vmx::charts {

// Seconds since 1970 of a day count, for a date-time axis (UTC, so that no time zone moves
// the dates).
double DayCountToAxisSeconds(double dayCount);

// Series "seData" (red, the values over their dates), "seTrend" (lime, the fitted line),
// "seMinimum" and "seMaximum" (green, the limits); the bottom axis shows "dd.MM.yyyy hh:mm:ss",
// the left axis `unitTitle`.
void DrawForecast(QCustomPlot& plot, std::span<const trends::DatedValue> values, const trends::Forecast& forecast,
                  const QString& unitTitle);

// The points (green squares labelled with their dates), the prediction (red, width 2) and the
// limit (blue, across the bottom axis); "1000*km" below, "dB" on the left.
void DrawNodeResource(QCustomPlot& plot, const trends::NodeResource& resource);

}  // namespace vmx::charts
