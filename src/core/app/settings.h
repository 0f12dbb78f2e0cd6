#pragma once
// The program settings of "Velmorix.ini": section `Settings` and section `Bearing Settings`.
// Member names are the key names of the file.
#include <string>

#include "app/ini_file.h"

namespace vmx::app {

inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kBearingSettingsSection = "Bearing Settings";

// Device-search mask bits: serial ports, USB drives, folders.
inline constexpr int kSearchComPorts = 2050;
inline constexpr int kSearchUsbPorts = 0x7FC;
inline constexpr int kSearchFolders = 0x1000;
int DeviceSearchMask(bool useComPorts, bool useUsbPorts, bool useFolders);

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

    // Reads section `Settings`; a missing key keeps its default. An `ActiveLanguage` outside 1..2
    // becomes 2 and is written back to the file at once.
    void Load(IniFile& ini);
    void Load();  // from the settings file of the program home
    // Puts every key into `ini` (not yet saved).
    void Store(IniFile& ini) const;
    // Writes every key to the file; false when it could not be written.
    bool Save(IniFile& ini) const;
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

    void Load(const IniFile& ini);
    void Load();
    void Store(IniFile& ini) const;
    bool Save(IniFile& ini) const;
    bool Save() const;
    bool operator==(const BearingSettings&) const = default;
};

}  // namespace vmx::app
