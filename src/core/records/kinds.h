#pragma once
// Measurement kinds, measured quantities and the names of the coded header settings.
#include <string>

namespace vmx::records {

inline constexpr int DataKindNothing = 0;
inline constexpr int DataKindTacho = 1;
inline constexpr int DataKindBearing = 2;
inline constexpr int DataKindOctave = 3;
inline constexpr int DataKindFft = 4;
inline constexpr int DataKindError = 5;  // as are all codes above 11
inline constexpr int DataKindSignal = 6;
inline constexpr int DataKindBalance = 7;
inline constexpr int DataKindApfc = 8;
inline constexpr int DataKindSlideBearing = 9;
inline constexpr int DataKindAlignment = 10;
inline constexpr int DataKindThermo = 11;

inline constexpr int QuantityA = 0;  // acceleration, m/s^2
inline constexpr int QuantityV = 1;  // velocity, mm/s
inline constexpr int QuantityS = 2;  // displacement, um

inline constexpr int IntegratorLin = 0;
inline constexpr int IntegratorInt1 = 1;
inline constexpr int IntegratorInt2 = 2;
inline constexpr int IntegratorEnvelope = 3;

bool IsErrorKind(int kind);

// Texts in the active language; a code outside the listed values gives "" (the kind name of an
// unknown code is the error-record name).
std::string KindName(int kind);
std::string QuantityName(int quantity);          // "M/S^2", "MM/S", "uM"
std::string IntegratorModeName(int mode);        // "Lin", "Int1", "Int2", "Envelope"
std::string WindowName(int window);              // "Rectangle", "Hanning", "Blackman-Harris"
std::string TriggerName(int trigger);            // "External", "Internal"
std::string AveragingTypeName(int type);         // "Linear", "Exponential"
std::string AveragingDomainName(int domain);     // "Frequency", "Time"
std::string SensorUnitName(int sensorKind);      // "pC", "pc*s^2/m"
std::string BoosterName(int booster);            // "Autotuning", "Manual"
std::string StartModeName(int mode);             // "Free", "Front", "Cut"
std::string StepLengthName(int stepLength);      // 0, 4, 8, 12
std::string MeasMode1Name(int mode);             // "Runup", "Coastdown"
std::string MeasMode2Name(int mode);             // "Continous", "Ones"
std::string YesNoName(int value);                // 0 "No", 1 "Yes"

}  // namespace vmx::records
