/*
 * Turns the numeric codes of records and headers into texts of the active language. The name
 * functions list their text keys in code order and pass them to Pick, which uses the code as a
 * position in the list, so inserting or reordering a key changes the meaning of the codes after
 * it. KindName first sends invalid codes to the error name, while the others return an empty text
 * for them.
 */
#include "records/kinds.h"

#include <initializer_list>
#include <string_view>

#include "app/texts.h"

namespace vmx::records {
namespace {
std::string Pick(int code, std::initializer_list<std::string_view> keys) {
    // Header fields can hold codes without a name, such as 3 in a two-bit field with three names,
    // so both bounds are checked before the list is indexed.
    if (code < 0 || code >= static_cast<int>(keys.size())) return {};
    return app::Tr(keys.begin()[code]);
}
}  // namespace

bool IsErrorKind(int kind) { return kind < 0 || kind == DataKindError || kind > DataKindThermo; }

std::string KindName(int kind) {
    if (IsErrorKind(kind)) return app::Tr("strDataTypeNameError");
    return Pick(kind, {"strDataTypeNameNothing", "strDataTypeNameTacho", "strDataTypeNameBear", "strDataTypeName1_3",
                       "strDataTypeName400", "strDataTypeNameError", "strDataTypeNameSignal",
                       "strDataTypeNameBalance", "strDataTypeNameAFCH", "strDataTypeNameSlideBear",
                       "strDataTypeNameAlignment", "strDataTypeNameTermo"});
}

std::string QuantityName(int quantity) { return Pick(quantity, {"strModeUnitA", "strModeUnitV", "strModeUnitS_"}); }

std::string IntegratorModeName(int mode) {
    return Pick(mode, {"strIntStateLine", "strIntStateOne", "strIntStateTwo", "strIntStateEnv"});
}
std::string WindowName(int window) { return Pick(window, {"strWindowNameRec", "strWindowNameHam", "strWindowNameBH"}); }
std::string TriggerName(int trigger) { return Pick(trigger, {"strTriggerNameExt", "strTriggerNameInt"}); }
std::string AveragingTypeName(int type) { return Pick(type, {"strAVGNameLine", "strAVGNameExp"}); }
std::string AveragingDomainName(int domain) { return Pick(domain, {"strAVGTypeNameFrq", "strAVGTypeNameTime"}); }
std::string SensorUnitName(int sensorKind) {
    return Pick(sensorKind, {"strIndicatorUnitNameImp", "strIndicatorUnitNameAcc"});
}
std::string BoosterName(int booster) { return Pick(booster, {"strTuneTypeNameExt", "strTuneTypeNameInt"}); }
std::string StartModeName(int mode) {
    return Pick(mode, {"strStartModeNameFree", "strStartModeNameFront", "strStartModeNameCut"});
}
std::string StepLengthName(int stepLength) {
    // The code keeps its position in the header byte: 8 divided by 4 picks key 2,
    // strStepLenName1_6, while 6 gives no text.
    if (stepLength % 4 != 0) return {};
    return Pick(stepLength / 4, {"strStepLenNameLine", "strStepLenName1_3", "strStepLenName1_6", "strStepLenName1_12"});
}
std::string MeasMode1Name(int mode) { return Pick(mode, {"strSyncMode2_1NameAcc", "strSyncMode2_1NameStop"}); }
std::string MeasMode2Name(int mode) { return Pick(mode, {"strSyncMode2_2NameCont", "strSyncMode2_2NameOnes"}); }
std::string YesNoName(int value) { return Pick(value, {"strBoolNo", "strBoolYes"}); }

}  // namespace vmx::records
