/*
 * Rates how strongly defects show in one measurement's spectrum. Formulas of a defect type, fed
 * with the rotation frequency and the linear mask's orders, give line frequencies; each harmonic
 * is then compared with the middle line or the reference mask, and the levels are combined per
 * type. Changing the record or mode reloads the masks, while frequencies are recomputed only on
 * demand, once frequenciesValid_ has been cleared. The record is kept by pointer, so it must
 * outlive its use here.
 */
#include "diagnostics/defect_calculator.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/rounding.h"
#include "diagnostics/middle_line.h"
#include "diagnostics/spectrum_values.h"
#include "records/coefficients.h"
#include "records/kinds.h"
#include "storage/diagnostics_rows.h"
#include "storage/plant_rows.h"

namespace vmx::diagnostics {
namespace {

// Any mode other than QuantityA and QuantityV falls through to RmsS.
double Rms(const records::TNodeData& rec, int mode) {
    return mode == records::QuantityA ? rec.RmsA : mode == records::QuantityV ? rec.RmsV : rec.RmsS;
}

// Both bounds are inclusive, and a range running past the end is cut, so an empty or shorter
// middle line adds nothing instead of being read out of bounds.
double RootSumSquares(std::span<const double> v, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i <= to && i < v.size(); ++i) sum += v[i] * v[i];
    return std::sqrt(sum);
}

}  // namespace

TDefectCalculator::TDefectCalculator(storage::TdmData& data, int mode, const records::TNodeData* record,
                                     std::int64_t pointId)
    : data_(data), mode_(mode) {
    // The null check comes before SetRecord, which would accept null; mode_ is already set by
    // then, as loading the masks needs it.
    if (record == nullptr) throw SilentCancel();
    SetRecord(record, pointId);
    defectTypes_ = LoadDefectTypes(data_);
}

// A null record gets point 0 without being dereferenced, so the main constructor can throw
// SilentCancel.
TDefectCalculator::TDefectCalculator(storage::TdmData& data, int mode, const records::TNodeData* record)
    : TDefectCalculator(data, mode, record,
                        record ? storage::MeasurementPointId(data, record->Id).value_or(0) : 0) {}

void TDefectCalculator::SetRecord(const records::TNodeData* record) {
    SetRecord(record, record ? storage::MeasurementPointId(data_, record->Id).value_or(0) : 0);
}

void TDefectCalculator::SetRecord(const records::TNodeData* record, std::int64_t pointId) {
    // Only the pointer and point are compared, so new contents behind the same pointer are not
    // noticed.
    if (record == record_ && pointId == pointId_ && record != nullptr) return;
    const bool samePoint = record_ != nullptr && pointId == pointId_;
    record_ = record;
    pointId_ = pointId;
    // A tacho value of 3000 gives 50 Hz, a missing one 0. Staying on the same point keeps a
    // frequency set through SetRotationFrequency.
    if (!samePoint) rotationFrequency_ = storage::GetPointTacho(data_, pointId_).value_or(0) / 60.0;
    // The masks follow the record even on the same point: another kind, line count or
    // frequency range needs another mask.
    LoadForRecord();
    frequenciesValid_ = false;
}

void TDefectCalculator::SetMode(int mode) {
    if (mode == mode_) return;
    mode_ = mode;
    LoadForRecord();
    frequenciesValid_ = false;
}

void TDefectCalculator::SetRotationFrequency(double hz) {
    if (hz == rotationFrequency_) return;
    rotationFrequency_ = hz;
    frequenciesValid_ = false;
}

// Everything is emptied first so that a record without masks cannot inherit those of the previous
// one. An id of 0 means no mask was found. The spectrum mask depends on the mode, the linear mask
// does not.
void TDefectCalculator::LoadForRecord() {
    referenceMask_.clear();
    linearMask_.reset();
    middleLine_.clear();
    if (record_ == nullptr) return;
    if (HasMiddleLine(*record_)) middleLine_ = MiddleLine(*record_, mode_, kCalculatorMiddleLine);
    if (const std::int64_t id = FindMask(data_, pointId_, kSpectrumMask, *record_, mode_)) {
        referenceMask_ = LoadSpectrumMask(data_, id).value_or(std::vector<SpectrumMaskEntry>{});
    }
    if (const std::int64_t id = FindMask(data_, pointId_, kLinearMask, *record_, kAnyMode)) {
        linearMask_ = LoadLinearMask(data_, id);
    }
}

FormulaValues TDefectCalculator::PlaceholderValues() const {
    FormulaValues v;
    if (!linearMask_) return v;
    // Line numbers are 1-based and a line missing from the mask counts as order 0, which makes its
    // frequency 0.
    auto order = [&](std::size_t line) {
        return line <= linearMask_->lines.size() ? double(linearMask_->lines[line - 1].coefficient) : 0.0;
    };
    v.fout = rotationFrequency_ * order(1);
    v.fin = rotationFrequency_ * order(2);
    v.fball = rotationFrequency_ * order(3);
    v.fsep = rotationFrequency_ * order(4);
    v.fvr = rotationFrequency_ * order(5);
    v.z = linearMask_->geometry.balls;
    return v;
}

void TDefectCalculator::UpdateFrequencies() {
    if (frequenciesValid_) return;
    const bool usable = record_ != nullptr && linearMask_.has_value();
    const FormulaValues values = PlaceholderValues();
    for (auto& type : defectTypes_) {
        // Zeros are assigned even without a record or mask, so each frequency list stays as long
        // as its line list and can be indexed.
        type.frequencies.assign(type.lines.size(), 0.0);
        if (!usable) continue;
        for (std::size_t i = 0; i < type.lines.size(); ++i) {
            type.frequencies[i] = evaluator_.Evaluate(type.lines[i].formula, values);
        }
    }
    frequenciesValid_ = true;
}

double TDefectCalculator::LineFrequency(int type, int line) {
    if (record_ == nullptr || !linearMask_) return 0;
    if (type < 0 || type >= DefectTypeCount()) return 0;
    const auto& t = defectTypes_[static_cast<std::size_t>(type)];
    if (line < 0 || line >= static_cast<int>(t.lines.size())) return 0;
    UpdateFrequencies();
    return t.frequencies[static_cast<std::size_t>(line)];
}

// Gives the 1-based number of the first line at or above hz, which needs ascending frequencies.
// With lines at 0, 1, 2 and 3 Hz, 1.4 gives 3; anything above 3 gives the last line, 4.
std::size_t TDefectCalculator::LineIndex(double hz) const {
    const auto x = Frequencies(*record_, mode_);
    const auto it = std::lower_bound(x.begin(), x.end(), hz);
    if (it == x.end()) return x.size();
    return static_cast<std::size_t>(it - x.begin()) + 1;
}

double TDefectCalculator::LevelAt(double hz) const {
    if (record_ == nullptr) return 0;
    const auto values = Amplitudes(*record_, mode_);
    const std::size_t n = values.size();
    if (n == 0) return 0;
    const std::size_t b = LineIndex(hz);
    // Lines b-1..b+1 (1-based) within 1..n, as 0-based indices.
    const std::size_t from = b >= 2 ? b - 2 : 0;
    // For b = 3 of 4 lines the range is indices 1 to 3; for b = 4 it is cut to 2 to 3.
    const std::size_t to = std::min(b, n - 1);
    const double a = RootSumSquares(values, from, to);

    double level = 0;
    if (HasMiddleLine(*record_)) {
        const double m = RootSumSquares(middleLine_, from, to);
        // A positive product rules out both a division by zero and the logarithm of zero.
        if (a * m > 0) {
            const double overall = records::ToDb(mode_, true, Rms(*record_, mode_));
            // A ratio a / m of 10 gives 70 before the coefficient; a below m gives a negative
            // logarithm.
            level = 70 * std::log10(a / m) * records::EstimationCoefficient(overall);
        }
    } else if (b - 1 < referenceMask_.size()) {
        const double r = referenceMask_[b - 1].amplitude;
        // An amplitude of 3 against a mask value of 2 gives 50 percent.
        if (r != 0 && a > r) level = (a / r - 1) * 100;
    }
    // This has to precede the clamp, which would turn infinity into 100 and let NaN through.
    if (!std::isfinite(level)) return 0;
    // Clamping first keeps huge excesses in range of the rounding; the result is the same.
    level = std::clamp(level, 0.0, 100.0);
    return static_cast<double>(base::RoundHalfEven(level * 100)) / 100;
}

std::vector<double> TDefectCalculator::HarmonicLevels(int type, int line) {
    std::vector<double> levels;
    const double f = LineFrequency(type, line);
    if (f == 0) return levels;
    const auto x = Frequencies(*record_, mode_);
    if (x.empty()) return levels;
    // A highest frequency of 1000 Hz and f = 300 leave 3 harmonics.
    const double harmonics = std::floor(*std::max_element(x.begin(), x.end()) / f);
    // Written as a negation so that NaN is rejected too.
    if (!(harmonics >= 1)) return levels;
    // Comparing as double before the cast keeps a tiny f from overflowing int.
    int count = harmonics > kMaxHarmonics ? kMaxHarmonics : static_cast<int>(harmonics);
    const auto limit = defectTypes_[static_cast<std::size_t>(type)].lines[static_cast<std::size_t>(line)].harmonics;
    // A stored limit of 0 means the type sets none of its own.
    if (limit != 0) count = std::min<int>(count, limit);
    levels.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) levels.push_back(LevelAt(k * f));
    return levels;
}

// Root of the summed squares over the harmonics of the type's lines: levels 30 and 40 give 50. The
// total is not clamped, so two levels of 100 give about 141.
double TDefectCalculator::TypeLevel(int type) {
    if (type < 0 || type >= DefectTypeCount() || record_ == nullptr) return 0;
    UpdateFrequencies();
    double sum = 0;
    const int lines = static_cast<int>(defectTypes_[static_cast<std::size_t>(type)].lines.size());
    for (int line = 0; line < lines; ++line) {
        for (double level : HarmonicLevels(type, line)) sum += level * level;
    }
    return std::sqrt(sum);
}

}  // namespace vmx::diagnostics
