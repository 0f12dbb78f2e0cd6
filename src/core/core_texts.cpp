#include "core_texts.h"

#include "device/device_texts.h"
#include "diagnostics/diagnostics_texts.h"
#include "export/export_texts.h"
#include "graphs/graphs_texts.h"
#include "maintenance/maintenance_texts.h"
#include "records/records_texts.h"
#include "reports/report_texts.h"
#include "storage/storage_texts.h"
#include "tree/tree_texts.h"
#include "trends/trends_texts.h"

namespace vmx {

// Explicit calls rather than self-registering tables: a static library's object that nothing
// refers to is left out by the linker, and its texts with it.
void RegisterCoreTexts() {
    records::RegisterTexts();
    storage::RegisterTexts();
    maintenance::RegisterTexts();
    tree::RegisterTexts();
    diagnostics::RegisterTexts();
    graphs::RegisterTexts();
    trends::RegisterTexts();
    device::RegisterTexts();
    reports::RegisterTexts();
    xport::RegisterTexts();
}

}  // namespace vmx
