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

// One table of the keys drives reading and writing, so the two cannot drift apart.
template <typename Self, typename Fn>
void ForEachKey(Self& s, Fn&& fn) {
    fn(keys::ComPort, s.ComPort);
    fn(keys::BaudRate, s.BaudRate);
    fn(keys::IntNamesAllowed, s.IntNamesAllowed);
    fn(keys::NoiseReduction, s.NoiseReduction);
    fn(keys::PackDataAtStart, s.PackDataAtStart);
    fn(keys::PrintParametersPage, s.PrintParametersPage);
    fn(keys::UseMeasAsTempl, s.UseMeasAsTempl);
    fn(keys::ShowDeleted, s.ShowDeleted);
    fn(keys::OpenMeasByClick, s.OpenMeasByClick);
    fn(keys::UseCOMPorts, s.UseCOMPorts);
    fn(keys::UseUSBPorts, s.UseUSBPorts);
    fn(keys::UseFolders, s.UseFolders);
    fn(keys::DataFolder, s.DataFolder);
    fn(keys::AnotherFolder, s.AnotherFolder);
    fn(keys::ActiveLanguage, s.ActiveLanguage);
    fn(keys::EstimationCriterion, s.EstimationCriterion);
    fn(keys::BackupFolder, s.BackupFolder);
    fn(keys::LogoFilename, s.LogoFilename);
    fn(keys::USBUploadRelativePathes, s.USBUploadRelativePathes);
    fn(keys::USBUploadTemplatesAsRouteFile, s.USBUploadTemplatesAsRouteFile);
    fn(keys::PaperOrientation, s.PaperOrientation);
    fn(keys::PrintMethod, s.PrintMethod);
    fn(keys::ThreePointAverage, s.ThreePointAverage);
    fn(keys::IsFirstStart, s.IsFirstStart);
    fn(keys::ShowTipAtStartup, s.ShowTipAtStartup);
    fn(keys::CurrentTip, s.CurrentTip);
}

template <typename Self, typename Fn>
void ForEachBearingKey(Self& s, Fn&& fn) {
    fn(keys::dBm1, s.dBm1);
    fn(keys::dBm2, s.dBm2);
    fn(keys::dBm3, s.dBm3);
    fn(keys::dBc1, s.dBc1);
    fn(keys::dBc2, s.dBc2);
    fn(keys::PointsToRound, s.PointsToRound);
}

// A missing key keeps the value the struct has: the folders' defaults lie under the home.
struct Reader {
    const SettingsStore& store;
    template <typename Key, typename T>
    void operator()(const Key& key, T& v) const {
        if (store.Has(key)) v = store.Get(key);
    }
};

struct Writer {
    SettingsStore& store;
    template <typename Key, typename T>
    void operator()(const Key& key, const T& v) const { store.Set(key, v); }
};

}  // namespace

ProgramSettings ProgramSettings::Defaults() {
    ProgramSettings s;
    s.DataFolder = (Home::DataDir() / "").string();
    s.BackupFolder = (Home::BackupsDir() / "").string();
    return s;
}

void ProgramSettings::Load(SettingsStore& store) {
    *this = Defaults();
    ForEachKey(*this, Reader{store});
    if (store.Has(keys::ActiveLanguage) && ActiveLanguage != store.Get(IntKey{keys::kS, "ActiveLanguage", 0})) {
        // The file holds a language that does not exist: fix it there. A read-only settings
        // file only means the fix is redone next time.
        SettingsStore fix(store.File());
        fix.Set(IntKey{keys::kS, "ActiveLanguage", 0}, ActiveLanguage);
        fix.Save();
    }
}

void ProgramSettings::Load() {
    SettingsStore store;
    Load(store);
}

void ProgramSettings::Store(SettingsStore& store) const {
    ForEachKey(*this, Writer{store});
}

bool ProgramSettings::Save(SettingsStore& store) const {
    Store(store);
    return store.Save();
}

bool ProgramSettings::Save() const {
    SettingsStore store;
    return Save(store);
}

void BearingSettings::Load(const SettingsStore& store) {
    *this = BearingSettings{};
    ForEachBearingKey(*this, Reader{store});
}

void BearingSettings::Load() {
    SettingsStore store;
    Load(store);
}

void BearingSettings::Store(SettingsStore& store) const { ForEachBearingKey(*this, Writer{store}); }

bool BearingSettings::Save(SettingsStore& store) const {
    Store(store);
    return store.Save();
}

bool BearingSettings::Save() const {
    SettingsStore store;
    return Save(store);
}

}  // namespace vmx::app
