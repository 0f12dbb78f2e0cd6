#include "storage/workout_rows.h"

#include <cmath>

#include "storage/row_access.h"

namespace vmx::storage {

std::optional<double> LoggedMileage(TdmData& data, std::int64_t locomotiveId, double dayCount) {
    // A day stored with a time of day still names that day.
    const double day = std::floor(dayCount);
    Statement st(Connection(data),
                 "SELECT WorkOut FROM ElVozWorkOut WHERE ID = ? AND DATE >= ? AND DATE < ? ORDER BY rowid LIMIT 1");
    st.BindInt(1, locomotiveId).BindDouble(2, day).BindDouble(3, day + 1);
    if (!st.Step()) return std::nullopt;
    return st.IsNull(0) ? 0.0 : st.GetDouble(0);
}

}  // namespace vmx::storage
