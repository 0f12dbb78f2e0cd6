#pragma once
// The `Coefficients` section of the settings file: lower frequencies, dB references and
// multipliers per quantity, and the estimation coefficient curve.
#include <array>
#include <vector>

namespace vmx::app {
class IniFile;
}

namespace vmx::records {

inline constexpr const char* kCoefficientsSection = "Coefficients";

struct Coefficients {
    std::array<int, 2> LowFreqLevel{2, 10};
    // Per quantity A, V, S: the candidate values and the 1-based index of the one in use.
    std::array<std::vector<double>, 3> ZLCurrent{{{0.0003136}, {0.00005}, {0.0001}}};
    std::array<int, 3> ZLValues{1, 1, 1};
    std::array<std::vector<double>, 3> DCCurrent{{{20}, {20}, {10}}};
    std::array<int, 3> DCValues{1, 1, 1};
    std::vector<double> CCLimits{20, 40};
    std::vector<double> CCCoefficients{0.1, 1.0};

    // Reads the section; a group whose first key is missing is written with its defaults
    // (into `ini`; the caller saves).
    void Load(app::IniFile& ini);

    // The selected dB reference R_q and multiplier M_q (an index outside the list selects the
    // first value, so a bad setting cannot make every dB value undefined).
    double Reference(int quantity) const;
    double Multiplier(int quantity) const;
    // Lower frequency for the header's low-frequency select bit.
    int LowFrequency(int select) const { return LowFreqLevel[select ? 1 : 0]; }
};

// The program-wide coefficients (defaults until loaded at start).
Coefficients& ActiveCoefficients();

// dB conversions with the active references: M_q * log10(value / R_q), a zero ratio giving 0;
// and back. Values pass unchanged when `enabled` is false.
double ToDb(int quantity, bool enabled, double value);
double FromDb(int quantity, bool enabled, double dB);

// The value filter of tables and reports: with a deviation x > 0 a row passes when its value in dB
// is at least the record's maximum in dB minus x (values already in dB are taken as they are).
// x <= 0 keeps every row.
bool PassesValueFilter(double value, double maximum, int quantity, double deviation, bool valuesInDb);

// The estimation coefficient of a level on the curve through the first two points.
double EstimationCoefficient(double level);

}  // namespace vmx::records
