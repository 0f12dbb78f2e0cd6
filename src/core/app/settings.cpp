#include "app/settings.h"

#include <string>
#include <variant>
#include <vector>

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

using Value = std::variant<bool, int, double, std::string>;

struct Collector {
    std::vector<Value>* values;
    template <typename Key, typename T>
    void operator()(const Key&, const T& v) const { values->emplace_back(std::in_place_type<T>, v); }
};

// Writes what the file does not hold. A key the file lacks stays out while its value is the one a
// missing key reads as (`defaults`, in the order of the key table): a save leaves a file made by
// hand as it is.
struct Writer {
    SettingsStore& store;
    const std::vector<Value>& defaults;
    std::size_t* next;
    template <typename Key, typename T>
    void operator()(const Key& key, const T& v) const {
        const Value& missing = defaults.at((*next)++);
        if (!store.Has(key) && std::get<T>(missing) == v) return;
        store.Set(key, v);
    }
};

template <typename Settings, typename ForEach>
void StoreChanged(const Settings& s, const Settings& defaults, SettingsStore& store, ForEach forEach) {
    std::vector<Value> values;
    forEach(defaults, Collector{&values});
    std::size_t next = 0;
    forEach(s, Writer{store, values, &next});
}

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
    StoreChanged(*this, Defaults(), store, [](const ProgramSettings& s, auto fn) { ForEachKey(s, fn); });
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

void BearingSettings::Store(SettingsStore& store) const {
    StoreChanged(*this, BearingSettings{}, store, [](const BearingSettings& s, auto fn) { ForEachBearingKey(s, fn); });
}

bool BearingSettings::Save(SettingsStore& store) const {
    Store(store);
    return store.Save();
}

bool BearingSettings::Save() const {
    SettingsStore store;
    return Save(store);
}

}  // namespace vmx::app
