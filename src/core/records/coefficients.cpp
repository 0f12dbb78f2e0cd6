/*
 * Keeps the reference levels, dB multipliers and estimation limits, and converts values with them.
 * Load reads each group from the ini file, or writes the current values there when the group's
 * first key is missing. The conversions read the single shared object from ActiveCoefficients, so
 * a change to it affects later calls. ToDb and FromDb must use the same selected entries to undo
 * each other.
 */
#include "records/coefficients.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/ini_file.h"

namespace vmx::records {
namespace {

constexpr int kMaxListSize = 100;  // guards against an absurd count in the file

std::string Key(const char* base, int n) { return base + std::to_string(n); }
// The two numbers are joined without a separator: base "ZLCurrent" with 0 and 12 gives
// "ZLCurrent012".
std::string Key(const char* base, int q, int n) { return base + std::to_string(q) + std::to_string(n); }

// Reads a per-quantity list group ("ZL" or "DC"), writing the defaults when its first key is missing.
void LoadQuantityLists(app::IniFile& ini, const char* prefix, std::array<std::vector<double>, 3>& lists,
                       std::array<int, 3>& selected) {
    const std::string counts = std::string(prefix) + "Counts";
    const std::string values = std::string(prefix) + "Values";
    const std::string current = std::string(prefix) + "Current";
    // This one key decides for the whole group: if it is absent, the lists of all three quantities
    // are written out and the ones in memory stay as they are.
    if (!ini.HasKey(kCoefficientsSection, Key(counts.c_str(), 1))) {
        for (int q = 0; q < 3; ++q) {
            ini.WriteInt(kCoefficientsSection, Key(counts.c_str(), q + 1), static_cast<int>(lists[q].size()));
            // The "Values" key holds the selected position and the "Current" keys hold the list
            // entries. Counts and positions number the quantities from 1, entries from 0:
            // "ZLCounts1" belongs with "ZLCurrent01". The reading loop below relies on the same
            // scheme.
            ini.WriteInt(kCoefficientsSection, Key(values.c_str(), q + 1), selected[q]);
            for (std::size_t n = 0; n < lists[q].size(); ++n)
                ini.WriteFloat(kCoefficientsSection, Key(current.c_str(), q, static_cast<int>(n) + 1), lists[q][n]);
        }
        return;
    }
    for (int q = 0; q < 3; ++q) {
        // Taken before the list is replaced; an entry missing from the file gets the first value
        // held so far.
        const double def = lists[q].empty() ? 0 : lists[q][0];
        int count = ini.ReadInt(kCoefficientsSection, Key(counts.c_str(), q + 1), 1);
        // At least one entry is kept, so a list read from the file is never empty.
        count = std::clamp(count, 1, kMaxListSize);
        selected[q] = ini.ReadInt(kCoefficientsSection, Key(values.c_str(), q + 1), 1);
        std::vector<double> list(static_cast<std::size_t>(count));
        for (int n = 1; n <= count; ++n)
            list[static_cast<std::size_t>(n - 1)] = ini.ReadFloat(kCoefficientsSection, Key(current.c_str(), q, n), def);
        lists[q] = std::move(list);
    }
}

double Selected(const std::vector<double>& list, int index) {
    if (list.empty()) return 0;
    // Positions count from 1. The file's selection is not range-checked on loading, so a position
    // outside the list falls back to the first entry here.
    if (index < 1 || index > static_cast<int>(list.size())) index = 1;
    return list[static_cast<std::size_t>(index - 1)];
}

}  // namespace

void Coefficients::Load(app::IniFile& ini) {
    if (!ini.HasKey(kCoefficientsSection, "LowFreqLevel1")) {
        ini.WriteInt(kCoefficientsSection, "LowFreqLevel1", LowFreqLevel[0]);
        ini.WriteInt(kCoefficientsSection, "LowFreqLevel2", LowFreqLevel[1]);
    } else {
        LowFreqLevel[0] = ini.ReadInt(kCoefficientsSection, "LowFreqLevel1", LowFreqLevel[0]);
        LowFreqLevel[1] = ini.ReadInt(kCoefficientsSection, "LowFreqLevel2", LowFreqLevel[1]);
    }
    LoadQuantityLists(ini, "ZL", ZLCurrent, ZLValues);
    LoadQuantityLists(ini, "DC", DCCurrent, DCValues);
    if (!ini.HasKey(kCoefficientsSection, "CCCount")) {
        ini.WriteInt(kCoefficientsSection, "CCCount", static_cast<int>(CCLimits.size()));
        for (std::size_t i = 0; i < CCLimits.size(); ++i) {
            ini.WriteFloat(kCoefficientsSection, Key("CCLimits", static_cast<int>(i) + 1), CCLimits[i]);
            ini.WriteFloat(kCoefficientsSection, Key("CCCoefficients", static_cast<int>(i) + 1), CCCoefficients[i]);
        }
    } else {
        const int count = std::clamp(ini.ReadInt(kCoefficientsSection, "CCCount", 0), 0, kMaxListSize);
        // Limits and coefficients share one count, which keeps the two lists paired by index. A
        // count of 0 is accepted and leaves both empty.
        std::vector<double> limits(static_cast<std::size_t>(count)), coefs(static_cast<std::size_t>(count));
        for (int i = 1; i <= count; ++i) {
            limits[static_cast<std::size_t>(i - 1)] = ini.ReadFloat(kCoefficientsSection, Key("CCLimits", i), 0);
            coefs[static_cast<std::size_t>(i - 1)] = ini.ReadFloat(kCoefficientsSection, Key("CCCoefficients", i), 0);
        }
        CCLimits = std::move(limits);
        CCCoefficients = std::move(coefs);
    }
}

double Coefficients::Reference(int quantity) const {
    if (quantity < 0 || quantity > 2) return 0;
    return Selected(ZLCurrent[static_cast<std::size_t>(quantity)], ZLValues[static_cast<std::size_t>(quantity)]);
}

double Coefficients::Multiplier(int quantity) const {
    if (quantity < 0 || quantity > 2) return 0;
    return Selected(DCCurrent[static_cast<std::size_t>(quantity)], DCValues[static_cast<std::size_t>(quantity)]);
}

Coefficients& ActiveCoefficients() {
    static Coefficients coefficients;
    return coefficients;
}

double ToDb(int quantity, bool enabled, double value) {
    if (!enabled) return value;
    const Coefficients& c = ActiveCoefficients();
    const double ratio = value / c.Reference(quantity);
    // The logarithm of 0 is minus infinity, so a zero value is reported as 0 dB. FromDb turns 0 dB
    // into the reference, so a zero does not survive the round trip.
    if (ratio == 0) return 0;
    return c.Multiplier(quantity) * std::log10(ratio);
}

bool PassesValueFilter(double value, double maximum, int quantity, double deviation, bool valuesInDb) {
    // A deviation of zero or less switches the filter off. Otherwise both numbers are compared as
    // levels: with a maximum of 80 dB and a deviation of 20, values from 60 dB up pass.
    if (deviation <= 0) return true;
    const double v = valuesInDb ? value : ToDb(quantity, true, value);
    const double m = valuesInDb ? maximum : ToDb(quantity, true, maximum);
    return v >= m - deviation;
}

double FromDb(int quantity, bool enabled, double dB) {
    if (!enabled) return dB;
    const Coefficients& c = ActiveCoefficients();
    // Inverse of ToDb: with reference 0.001 and multiplier 20, 60 dB gives 0.001 * 10^3 = 1.
    return c.Reference(quantity) * std::pow(10.0, dB / c.Multiplier(quantity));
}

double EstimationCoefficient(double level) {
    const Coefficients& c = ActiveCoefficients();
    // Two pairs are needed to interpolate; further pairs are ignored.
    if (c.CCLimits.size() < 2 || c.CCCoefficients.size() < 2) return 0;
    const double l1 = c.CCLimits[0], l2 = c.CCLimits[1];
    const double c1 = c.CCCoefficients[0], c2 = c.CCCoefficients[1];
    if (level <= l1) return c1;
    if (level >= l2) return c2;
    // The fourth power keeps the result near c1 until the level approaches l2. With limits 1 and 3
    // and coefficients 2 and 4, level 2 gives 2 + (1 / 16) * 2 = 2.125. Equal limits do not cause
    // a division by zero, because one of the returns above has already applied.
    return c1 + (std::pow(level - l1, 4) / std::pow(l2 - l1, 4)) * (c2 - c1);
}

}  // namespace vmx::records
