#include "app/settings.h"

#include "app/home.h"

namespace vmx::app {

int DeviceSearchMask(bool useComPorts, bool useUsbPorts, bool useFolders) {
    int mask = useComPorts ? kSearchComPorts : 0;
    if (useUsbPorts) mask |= kSearchUsbPorts;
    if (useFolders) mask |= kSearchFolders;
    return mask;
}

namespace {

constexpr const char* kS = kSettingsSection;

// One table of the keys drives reading and writing, so the two cannot drift apart.
template <typename Self, typename Fn>
void ForEachKey(Self& s, Fn&& fn) {
    fn("ComPort", s.ComPort);
    fn("BaudRate", s.BaudRate);
    fn("IntNamesAllowed", s.IntNamesAllowed);
    fn("NoiseReduction", s.NoiseReduction);
    fn("PackDataAtStart", s.PackDataAtStart);
    fn("PrintParametersPage", s.PrintParametersPage);
    fn("UseMeasAsTempl", s.UseMeasAsTempl);
    fn("ShowDeleted", s.ShowDeleted);
    fn("OpenMeasByClick", s.OpenMeasByClick);
    fn("UseCOMPorts", s.UseCOMPorts);
    fn("UseUSBPorts", s.UseUSBPorts);
    fn("UseFolders", s.UseFolders);
    fn("DataFolder", s.DataFolder);
    fn("AnotherFolder", s.AnotherFolder);
    fn("ActiveLanguage", s.ActiveLanguage);
    fn("EstimationCriterion", s.EstimationCriterion);
    fn("BackupFolder", s.BackupFolder);
    fn("LogoFilename", s.LogoFilename);
    fn("USBUploadRelativePathes", s.USBUploadRelativePathes);
    fn("USBUploadTemplatesAsRouteFile", s.USBUploadTemplatesAsRouteFile);
    fn("PaperOrientation", s.PaperOrientation);
    fn("PrintMethod", s.PrintMethod);
    fn("ThreePointAverage", s.ThreePointAverage);
    fn("IsFirstStart", s.IsFirstStart);
    fn("ShowTipAtStartup", s.ShowTipAtStartup);
    fn("CurrentTip", s.CurrentTip);
}

struct Reader {
    const IniFile& ini;
    const char* section;
    void operator()(const char* key, int& v) const { v = ini.ReadInt(section, key, v); }
    void operator()(const char* key, bool& v) const { v = ini.ReadBool(section, key, v); }
    void operator()(const char* key, double& v) const { v = ini.ReadFloat(section, key, v); }
    void operator()(const char* key, std::string& v) const { v = ini.ReadString(section, key, v); }
};

struct Writer {
    IniFile& ini;
    const char* section;
    void operator()(const char* key, int v) const { ini.WriteInt(section, key, v); }
    void operator()(const char* key, bool v) const { ini.WriteBool(section, key, v); }
    void operator()(const char* key, double v) const { ini.WriteFloat(section, key, v); }
    void operator()(const char* key, const std::string& v) const { ini.WriteString(section, key, v); }
};

bool IsLanguage(int value) { return value == 1 || value == 2; }

}  // namespace

ProgramSettings ProgramSettings::Defaults() {
    ProgramSettings s;
    s.DataFolder = (Home::DataDir() / "").string();
    s.BackupFolder = (Home::BackupsDir() / "").string();
    return s;
}

void ProgramSettings::Load(IniFile& ini) {
    *this = Defaults();
    ForEachKey(*this, Reader{ini, kS});
    if (!IsLanguage(ActiveLanguage) ||
        (ini.HasKey(kS, "ActiveLanguage") && !IsLanguage(ini.ReadInt(kS, "ActiveLanguage", 0)))) {
        ActiveLanguage = 2;
        ini.WriteInt(kS, "ActiveLanguage", ActiveLanguage);
        ini.Save();  // a read-only settings file only means the fix is redone next time
    }
}

void ProgramSettings::Load() {
    IniFile ini(Home::IniFile());
    Load(ini);
}

void ProgramSettings::Store(IniFile& ini) const {
    ForEachKey(*this, Writer{ini, kS});
}

bool ProgramSettings::Save(IniFile& ini) const {
    Store(ini);
    return ini.Save();
}

bool ProgramSettings::Save() const {
    IniFile ini(Home::IniFile());
    return Save(ini);
}

namespace {

template <typename Self, typename Fn>
void ForEachBearingKey(Self& s, Fn&& fn) {
    fn("dBm1", s.dBm1);
    fn("dBm2", s.dBm2);
    fn("dBm3", s.dBm3);
    fn("dBc1", s.dBc1);
    fn("dBc2", s.dBc2);
    fn("PointsToRound", s.PointsToRound);
}

}  // namespace

void BearingSettings::Load(const IniFile& ini) {
    *this = BearingSettings{};
    ForEachBearingKey(*this, Reader{ini, kBearingSettingsSection});
}

void BearingSettings::Load() {
    IniFile ini(Home::IniFile());
    Load(ini);
}

void BearingSettings::Store(IniFile& ini) const { ForEachBearingKey(*this, Writer{ini, kBearingSettingsSection}); }

bool BearingSettings::Save(IniFile& ini) const {
    Store(ini);
    return ini.Save();
}

bool BearingSettings::Save() const {
    IniFile ini(Home::IniFile());
    return Save(ini);
}

}  // namespace vmx::app
