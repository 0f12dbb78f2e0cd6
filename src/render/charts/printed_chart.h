#pragma once
// Printed record charts through the chart layer: the report pages draw a record's chart with
// DrawRecord, as the preview and the graph windows do.

namespace vmx::charts {

// Makes the report layout draw record charts with the chart layer from now on (it needs a
// QApplication; without one the layout keeps its own drawing).
void InstallPrintedCharts();

}  // namespace vmx::charts
