#pragma once
// The program settings of "Velmorix.ini": section `Settings` and section `Bearing Settings`.
// Member names are the key names of the file.
#include <string>
#include <string_view>

#include "app/ini_file.h"
#include "app/settings_store.h"

namespace vmx::app {

inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kBearingSettingsSection = "Bearing Settings";

// The keys of the settings file, with their defaults and the ranges their values are read in.
namespace keys {
inline constexpr std::string_view kS = kSettingsSection;
inline constexpr IntKey ComPort{kS, "ComPort", 1, 1, 9};
inline constexpr IntKey BaudRate{kS, "BaudRate", 9600, 1};
inline constexpr BoolKey IntNamesAllowed{kS, "IntNamesAllowed", true};
inline constexpr BoolKey NoiseReduction{kS, "NoiseReduction", false};
inline constexpr BoolKey PackDataAtStart{kS, "PackDataAtStart", false};
inline constexpr BoolKey PrintParametersPage{kS, "PrintParametersPage", true};
inline constexpr BoolKey UseMeasAsTempl{kS, "UseMeasAsTempl", true};
inline constexpr BoolKey ShowDeleted{kS, "ShowDeleted", false};
inline constexpr BoolKey OpenMeasByClick{kS, "OpenMeasByClick", true};
inline constexpr BoolKey UseCOMPorts{kS, "UseCOMPorts", false};
inline constexpr BoolKey UseUSBPorts{kS, "UseUSBPorts", true};
inline constexpr BoolKey UseFolders{kS, "UseFolders", true};
// The folders' defaults lie under the program home (ProgramSettings::Defaults).
inline constexpr TextKey DataFolder{kS, "DataFolder"};
inline constexpr TextKey AnotherFolder{kS, "AnotherFolder"};
// 1 Russian, 2 English; anything else is English.
inline constexpr IntKey ActiveLanguage{kS, "ActiveLanguage", 2, 1, 2, OutOfRange::Default};
inline constexpr IntKey EstimationCriterion{kS, "EstimationCriterion", 0, 0, 1};
inline constexpr TextKey BackupFolder{kS, "BackupFolder"};
inline constexpr TextKey LogoFilename{kS, "LogoFilename"};
inline constexpr BoolKey USBUploadRelativePathes{kS, "USBUploadRelativePathes", false};
inline constexpr BoolKey USBUploadTemplatesAsRouteFile{kS, "USBUploadTemplatesAsRouteFile", false};
inline constexpr IntKey PaperOrientation{kS, "PaperOrientation", 0, 0, 1};
inline constexpr IntKey PrintMethod{kS, "PrintMethod", 0, 0};
inline constexpr BoolKey ThreePointAverage{kS, "ThreePointAverage", false};
inline constexpr IntKey IsFirstStart{kS, "IsFirstStart", 1, 0, 1};
inline constexpr BoolKey ShowTipAtStartup{kS, "ShowTipAtStartup", true};
inline constexpr IntKey CurrentTip{kS, "CurrentTip", 1, 1};

inline constexpr std::string_view kB = kBearingSettingsSection;
inline constexpr FloatKey dBm1{kB, "dBm1", 15};
inline constexpr FloatKey dBm2{kB, "dBm2", 30};
inline constexpr FloatKey dBm3{kB, "dBm3", 40};
inline constexpr FloatKey dBc1{kB, "dBc1", 10};
inline constexpr FloatKey dBc2{kB, "dBc2", 25};
inline constexpr IntKey PointsToRound{kB, "PointsToRound", 1, 0};

// The tab a node page showed last, per kind of node (the page's own key names the kind).
inline constexpr std::string_view kTabsSection = "Tabs";
constexpr TextKey RememberedTab(std::string_view nodeKind) { return {kTabsSection, nodeKind}; }
// The height of a measurement's summary grid, per kind of record.
inline constexpr std::string_view kSummaryHeightSection = "SummaryHeight";
constexpr IntKey SummaryHeight(std::string_view recordKind) { return {kSummaryHeightSection, recordKind, 0, 0}; }
}  // namespace keys

// Device-search mask bits: serial ports, USB drives, folders.
inline constexpr int kSearchComPorts = 2050;
inline constexpr int kSearchUsbPorts = 0x7FC;
inline constexpr int kSearchFolders = 0x1000;
int DeviceSearchMask(bool useComPorts, bool useUsbPorts, bool useFolders);

// The section `Settings` as values; the defaults are those of its keys.
struct ProgramSettings {
    int ComPort = 1;
    int BaudRate = 9600;
    bool IntNamesAllowed = true;
    bool NoiseReduction = false;
    bool PackDataAtStart = false;
    bool PrintParametersPage = true;
    bool UseMeasAsTempl = true;
    bool ShowDeleted = false;
    bool OpenMeasByClick = true;
    bool UseCOMPorts = false;
    bool UseUSBPorts = true;
    bool UseFolders = true;
    std::string DataFolder;     // default "Data/" under the program home
    std::string AnotherFolder;
    int ActiveLanguage = 2;     // 1 Russian, 2 English
    int EstimationCriterion = 0;
    std::string BackupFolder;   // default "Backups/" under the program home
    std::string LogoFilename;
    bool USBUploadRelativePathes = false;
    bool USBUploadTemplatesAsRouteFile = false;
    int PaperOrientation = 0;
    int PrintMethod = 0;
    bool ThreePointAverage = false;
    int IsFirstStart = 1;
    bool ShowTipAtStartup = true;
    int CurrentTip = 1;

    // The defaults, with the folders under the program home.
    static ProgramSettings Defaults();

    // Reads section `Settings`; a missing key keeps its default, a number outside its key's
    // range reads as the key says. An `ActiveLanguage` outside 1..2 becomes 2 and is written
    // back to the file at once.
    void Load(SettingsStore& store);
    void Load();  // from the settings file of the program home
    // Sets every key in `store`: only values that differ from what the store reads are written.
    void Store(SettingsStore& store) const;
    // Writes the keys whose values differ from the file's; false (the file unchanged) when it
    // could not be written.
    bool Save(SettingsStore& store) const;
    bool Save() const;  // to the settings file of the program home

    int SearchMask() const { return DeviceSearchMask(UseCOMPorts, UseUSBPorts, UseFolders); }
    bool operator==(const ProgramSettings&) const = default;
};

// The defaults of new bearing-condition level rows.
struct BearingSettings {
    double dBm1 = 15;
    double dBm2 = 30;
    double dBm3 = 40;
    double dBc1 = 10;
    double dBc2 = 25;
    int PointsToRound = 1;

    void Load(const SettingsStore& store);
    void Load();
    void Store(SettingsStore& store) const;
    bool Save(SettingsStore& store) const;
    bool Save() const;
    bool operator==(const BearingSettings&) const = default;
};

}  // namespace vmx::app
