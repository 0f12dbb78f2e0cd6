#pragma once
// The mileage log of locomotives (ElVozWorkOut), filled outside the program.
#include <cstdint>
#include <optional>

#include "storage/dm_data.h"

namespace vmx::storage {

// The mileage (thousands of km) logged for the locomotive (a workshop ID) on the day of
// `dayCount` (its time of day ignored); nullopt when the log has no such row.
std::optional<double> LoggedMileage(TdmData& data, std::int64_t locomotiveId, double dayCount);

}  // namespace vmx::storage
