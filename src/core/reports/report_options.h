#pragma once
// The options of the measurement reports and the catalogue, kept per report in section
// `ReportSettings` of the settings file under the report form's name followed by the key
// ("Trpt400InDecibels"), so that the dialogs and the command line print the same report.
#include <string_view>

#include "app/settings_store.h"

namespace vmx::reports {

inline constexpr std::string_view kReportSettingsSection = "ReportSettings";

// The report forms whose options are kept.
inline constexpr std::string_view kFormFft = "Trpt400";
inline constexpr std::string_view kFormOctave = "Trpt1_3Beas";
inline constexpr std::string_view kFormApfc = "TrptAFCH";
inline constexpr std::string_view kFormCatalogue = "TrptChartCatalog";

enum class AverageMethod { Arithmetic = 0, MeanSquare = 1 };

struct MeasurementOptions {
    // Page layout.
    int orientation = 0;  // 0 portrait, 1 landscape
    int columns = 1;
    // Data format.
    bool decibels = false;
    bool filter = false;
    int filterUnit = -1;  // -1: the record's own quantity, else 0 A, 1 V, 2 S
    double filterValue = 0;  // dB below the record's maximum
    // Average.
    bool showAverage = false;
    AverageMethod averageMethod = AverageMethod::Arithmetic;
    bool averageOnly = false;

    // The deviation the value filter applies: 0 (every row) unless the filter is on.
    double Deviation() const { return filter && filterValue > 0 ? filterValue : 0; }
    bool operator==(const MeasurementOptions&) const = default;
};

// Missing keys read as the defaults above; numbers out of range are brought into it.
MeasurementOptions LoadMeasurementOptions(const app::SettingsStore& store, std::string_view form);
// Records every option (the caller saves the store).
void StoreMeasurementOptions(app::SettingsStore& store, std::string_view form, const MeasurementOptions& o);

}  // namespace vmx::reports
