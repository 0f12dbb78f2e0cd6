#pragma once
// The two-column list of parameter names and values shown for a tree node or measurement.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/node_data.h"

namespace vmx::records {

// The masks of the measuring point a record belongs to; the storage layer provides them.
struct PointMasks {
    std::array<std::optional<std::string>, 3> spectrum;  // spectrum mask names per quantity A, V, S
    std::optional<std::string> linear;                    // the linear mask name
};

class MaskNames {
public:
    virtual ~MaskNames() = default;
    virtual PointMasks MasksOf(const TNodeData& rec) = 0;
};

using ParameterRows = std::vector<std::pair<std::string, std::string>>;

// The rows for a record (null: no record); `masks` may be null (no mask rows).
ParameterRows BuildParameterRows(const TNodeData* rec, MaskNames* masks);

// Keeps the list of the current record; setting the same record again does not rebuild it.
class ParameterList {
public:
    explicit ParameterList(MaskNames* masks = nullptr) : masks_(masks) {}
    void SetRecord(const TNodeData* rec);
    const ParameterRows& Rows() const { return rows_; }

private:
    MaskNames* masks_;
    const TNodeData* current_ = nullptr;
    bool built_ = false;
    ParameterRows rows_;
};

}  // namespace vmx::records
