#pragma once
// The defect calculator of one measurement, unit mode and point: evaluates the defect types'
// formulas at the point's rotation speed and measures the spectrum at any frequency, as
// modulation depth over the middle line (envelope spectra) or as excess over the point's
// reference spectrum mask (other spectra).
#include <cstdint>
#include <optional>
#include <vector>

#include "diagnostics/defect_types.h"
#include "diagnostics/formula.h"
#include "diagnostics/linear_mask.h"
#include "diagnostics/masks.h"
#include "records/node_data.h"
#include "storage/dm_data.h"

namespace vmx::diagnostics {

class TDefectCalculator {
public:
    // A harmonic series never runs longer than this (a formula frequency far below the line
    // spacing would otherwise ask for millions of harmonics).
    static constexpr int kMaxHarmonics = 65535;

    // Throws vmx::SilentCancel without a record. `pointId` is the record's measuring point; the
    // overload without it looks the point up in the database by the record's ID. The record
    // stays owned by the caller and must outlive its use here. Loads every defect type.
    TDefectCalculator(storage::TdmData& data, int mode, const records::TNodeData* record, std::int64_t pointId);
    TDefectCalculator(storage::TdmData& data, int mode, const records::TNodeData* record);

    // A new record: its middle line is computed; the rotation frequency becomes the point's
    // TACHO / 60 when the point changes (a frequency refined on the same point is kept); the
    // masks are looked up again.
    void SetRecord(const records::TNodeData* record, std::int64_t pointId);
    void SetRecord(const records::TNodeData* record);
    void SetMode(int mode);
    void SetRotationFrequency(double hz);

    const records::TNodeData* Record() const { return record_; }
    std::int64_t PointId() const { return pointId_; }
    int Mode() const { return mode_; }
    double RotationFrequency() const { return rotationFrequency_; }
    const std::vector<SpectrumMaskEntry>& ReferenceMask() const { return referenceMask_; }
    const std::optional<LinearMask>& LinearMaskData() const { return linearMask_; }
    const std::vector<double>& MiddleLineValues() const { return middleLine_; }
    const std::vector<TDefectRec>& DefectTypes() const { return defectTypes_; }
    int DefectTypeCount() const { return static_cast<int>(defectTypes_.size()); }

    // What the placeholders stand for now (all 0 without a linear mask).
    FormulaValues PlaceholderValues() const;
    // The formula frequency of a line (0-based type and line); 0 without a record or linear
    // mask or out of range. A formula that cannot be evaluated throws vmx::Error.
    double LineFrequency(int type, int line);
    // The defect level at a frequency, percent 0..100 with two decimals.
    double LevelAt(double hz) const;
    // LevelAt of each harmonic k F (k = 1..n) of a line's frequency F: n = floor(largest frequency
    // of the spectrum / F), at most the line's harmonic count when that is not 0. Empty for F 0.
    std::vector<double> HarmonicLevels(int type, int line);
    // Root of the sum of squares of LevelAt over every line and harmonic of the type.
    double TypeLevel(int type);
    // Evaluates every formula now when they are not current.
    void UpdateFrequencies();

private:
    void LoadForRecord();
    std::size_t LineIndex(double hz) const;  // 1-based

    storage::TdmData& data_;
    const records::TNodeData* record_ = nullptr;
    std::int64_t pointId_ = 0;
    int mode_ = 0;
    std::vector<SpectrumMaskEntry> referenceMask_;
    std::optional<LinearMask> linearMask_;
    std::vector<double> middleLine_;
    double rotationFrequency_ = 0;
    std::vector<TDefectRec> defectTypes_;
    bool frequenciesValid_ = false;
    FormulaEvaluator evaluator_;
};

}  // namespace vmx::diagnostics
