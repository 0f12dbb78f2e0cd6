/*
 * Reads and writes one form's report options in the settings store. OptionKeys joins the form name
 * with nine fixed suffixes and describes each resulting key with its section, default and limits.
 * Loading and storing both go through it, so they agree on names and ranges. The two functions
 * must cover the same options, or a value is stored and not read back.
 */
#include "reports/report_options.h"

#include <array>
#include <string>

namespace vmx::reports {
namespace {

// The keys of one form; the key names live as long as this object.
class OptionKeys {
public:
    explicit OptionKeys(std::string_view form) {
        static constexpr std::array<std::string_view, 9> kSuffixes = {
            "Orientation", "ColCount", "InDecibels", "DecibelFilter", "FilterUnit",
            "FilterValue", "ShowAverage", "AverageMethod", "ShowAverageOnly"};
        // names_ follows the order of kSuffixes and the accessors pick by position: for
        // "TrptAFCH", names_[1] is "TrptAFCHColCount". A suffix inserted in the middle would shift
        // each later accessor to a wrong key.
        for (std::size_t i = 0; i < kSuffixes.size(); ++i) names_[i] = std::string(form) + std::string(kSuffixes[i]);
    }
    app::IntKey Orientation() const { return {kReportSettingsSection, names_[0], 0, 0, 1}; }
    // The default 1, then the limits 1 and 4: a stored 7 is read as 4.
    app::IntKey ColCount() const { return {kReportSettingsSection, names_[1], 1, 1, 4}; }
    app::BoolKey InDecibels() const { return {kReportSettingsSection, names_[2], false}; }
    app::BoolKey DecibelFilter() const { return {kReportSettingsSection, names_[3], false}; }
    app::IntKey FilterUnit() const { return {kReportSettingsSection, names_[4], -1, -1, 2}; }
    app::FloatKey FilterValue() const { return {kReportSettingsSection, names_[5], 0, 0}; }
    app::BoolKey ShowAverage() const { return {kReportSettingsSection, names_[6], false}; }
    app::IntKey Method() const { return {kReportSettingsSection, names_[7], 0, 0, 1}; }
    app::BoolKey ShowAverageOnly() const { return {kReportSettingsSection, names_[8], false}; }

private:
    std::array<std::string, 9> names_;
};

}  // namespace

MeasurementOptions LoadMeasurementOptions(const app::SettingsStore& store, std::string_view form) {
    const OptionKeys k(form);
    MeasurementOptions o;
    o.orientation = store.Get(k.Orientation());
    o.columns = store.Get(k.ColCount());
    o.decibels = store.Get(k.InDecibels());
    o.filter = store.Get(k.DecibelFilter());
    o.filterUnit = store.Get(k.FilterUnit());
    o.filterValue = store.Get(k.FilterValue());
    o.showAverage = store.Get(k.ShowAverage());
    // The key's limits 0 and 1 are the two enumerators, so the cast cannot give an unnamed value;
    // a third method needs a wider limit in Method().
    o.averageMethod = static_cast<AverageMethod>(store.Get(k.Method()));
    o.averageOnly = store.Get(k.ShowAverageOnly());
    return o;
}

void StoreMeasurementOptions(app::SettingsStore& store, std::string_view form, const MeasurementOptions& o) {
    const OptionKeys k(form);
    store.Set(k.Orientation(), o.orientation);
    store.Set(k.ColCount(), o.columns);
    store.Set(k.InDecibels(), o.decibels);
    store.Set(k.DecibelFilter(), o.filter);
    store.Set(k.FilterUnit(), o.filterUnit);
    store.Set(k.FilterValue(), o.filterValue);
    store.Set(k.ShowAverage(), o.showAverage);
    store.Set(k.Method(), static_cast<int>(o.averageMethod));
    store.Set(k.ShowAverageOnly(), o.averageOnly);
}

}  // namespace vmx::reports
