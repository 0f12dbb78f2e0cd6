// The program home, the settings file, the log, the text table and the default prompter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/home.h"
#include "app/ini_file.h"
#include "app/interaction.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "app/texts.h"
#include "core_texts.h"
#include "device/device_texts.h"
#include "diagnostics/diagnostics_texts.h"
#include "records/records_texts.h"
#include "storage/storage_texts.h"
#include "support/killed_child.h"
#include "support/scripted_prompter.h"
#include "tree/tree_texts.h"

namespace fs = std::filesystem;
using namespace vmx::app;

namespace {

// Binary mode and the copy of the whole stream buffer give the file byte for byte, so CRLF line
// ends and NUL bytes show up in comparisons. A file that cannot be opened gives an empty string,
// the same as an empty file.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces whatever the file held. The unnamed stream is destroyed at the end of the statement, so
// the text is flushed and the file closed before the next line of a test opens it. The parent
// folder has to exist, and a failed write is not reported.
void WriteAll(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Every test gets its own program home.
class AppTest : public ::testing::Test {
protected:
    // The order matters: mkdtemp writes the final name over the X characters in `tmpl`, `home_` is
    // derived from that name, and the environment variable must be set before Home::Init reads it.
    // The home folder itself is not made here, which lets the first test check that Init creates
    // it. The empty path for SetLogFile sends the log back to the home's own file after a test
    // that moved it.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vmx_app_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        home_ = root_ / "home";
        ::setenv("VELMORIX_HOME", home_.c_str(), 1);
        Home::Init();
        SetLogFile({});
    }
    // The text table is one object for the whole process, so a translation or a language left
    // behind would change what later tests read. The error_code overload keeps a failed removal
    // from throwing out of the teardown. VELMORIX_HOME still names the removed folder afterwards,
    // until the next SetUp sets it again.
    void TearDown() override {
        TextTable::Instance().ClearOverrides();
        TextTable::Instance().SetLanguage(Language::English);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // `home_` lies inside `root_`: files put directly in `root_` are outside the program home, and
    // removing `root_` takes both away.
    fs::path root_, home_;
};

// ---- home

TEST_F(AppTest, HomeComesFromEnvironmentOrOverrideAndIsCreated) {
    EXPECT_EQ(Home::Dir(), home_);
    EXPECT_TRUE(fs::is_directory(home_));
    EXPECT_EQ(Home::IniFile(), home_ / "Velmorix.ini");
    EXPECT_EQ(Home::LogFile(), home_ / "Velmorix.log");

    Home::Init(root_ / "other" / "deeper/");  // the CLI's --home wins; a trailing separator is dropped
    EXPECT_EQ(Home::Dir(), root_ / "other" / "deeper");
    EXPECT_TRUE(fs::is_directory(root_ / "other" / "deeper"));
    EXPECT_TRUE(Home::Given());

    // Found rather than given (beside the program or per user): the window layout goes to the
    // user's configuration as usual.
    const std::string env = std::getenv("VELMORIX_HOME") ? std::getenv("VELMORIX_HOME") : "";
    ::unsetenv("VELMORIX_HOME");
    Home::Init();
    EXPECT_FALSE(Home::Given());
    // The old value was copied into a string before unsetenv, since the pointer from getenv may
    // not stay valid once the environment changes. The variable must be back before the next Init,
    // which is expected to report a given home again.
    if (!env.empty()) ::setenv("VELMORIX_HOME", env.c_str(), 1);
    Home::Init();
    EXPECT_TRUE(Home::Given());
}

// Each language carries its separators: Russian writes decimal commas, English points; both
// write dates with points and times with colons.
TEST_F(AppTest, EachLanguageCarriesItsSeparators) {
    const vmx::base::NumberLocale ru = LanguageLocale(Language::Russian);
    const vmx::base::NumberLocale en = LanguageLocale(Language::English);
    EXPECT_EQ(ru.decimalSeparator, ',');
    EXPECT_EQ(en.decimalSeparator, '.');
    // If the two were equal, a number such as 1,234 could be read in two ways.
    EXPECT_NE(ru.thousandSeparator, ru.decimalSeparator);
    for (const vmx::base::NumberLocale& l : {ru, en}) {
        EXPECT_EQ(l.dateSeparator, '.');
        EXPECT_EQ(l.timeSeparator, ':');
    }
    // The point in the picture stands for the locale's decimal separator, so it comes out as a
    // comma, and the two unused # places after the 5 leave no zeros.
    EXPECT_EQ(vmx::base::FormatPicture("0.###", 0.5, ru), "0,5");
}

TEST_F(AppTest, ComponentsAreLookedUpInTheHomeFirst) {
    WriteAll(home_ / "VelmorixDataEn.z", "x");
    EXPECT_EQ(Home::Component("VelmorixDataEn.z"), home_ / "VelmorixDataEn.z");
    // Found nowhere: the home path, so the caller's message names where it should be.
    EXPECT_EQ(Home::Component("NoSuchComponent.z"), home_ / "NoSuchComponent.z");
}

TEST_F(AppTest, SystemTempFollowsTmpdir) {
    const char* old = std::getenv("TMPDIR");
    // A copy, because the pointer in `old` may not survive the setenv and unsetenv calls below.
    // `old` itself is used afterwards just to tell whether the variable was set.
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", root_.c_str(), 1);
    EXPECT_EQ(Home::SystemTemp(), root_);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(Home::SystemTemp(), fs::path("/tmp"));
    // Without this, the next SetUp would ask for the temporary folder while TMPDIR no longer held
    // the value the run started with. The test is on the pointer, so a variable that was set but
    // empty is restored as empty, and one that was not set stays unset.
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
}

// ---- ini file

TEST_F(AppTest, IniReadsTypedValuesAndFallsBackOnBadText) {
    WriteAll(root_ / "t.ini",
             "[S]\nA=12\nB= 7 \nC=$1F\nD=0x10\nE=-3\nF=abc\nG=\nH=99999999999\n"
             "b1=1\nb2=0\nb3=true\nb4=False\nb5=yes\nb6=2\nb7=maybe\n"
             "f1=1.5\nf2=1,5\nf3=1E-5\nf4=nan\nf5=x\nf6=-2\n");
    IniFile ini(root_ / "t.ini");
    struct IntCase { const char* key; int expected; };
    // 99 is not the value of any key in the file, so getting it proves the default was used: for
    // text that is no number, for an empty value, for a missing key and for 99999999999, which is
    // beyond the 2147483647 a 32-bit int can hold. $1F and 0x10 are both hexadecimal, 31 and 16.
    for (IntCase c : {IntCase{"A", 12}, {"B", 7}, {"C", 31}, {"D", 16}, {"E", -3}, {"F", 99}, {"G", 99},
                      {"H", 99}, {"missing", 99}})
        EXPECT_EQ(ini.ReadInt("S", c.key, 99), c.expected) << c.key;
    struct BoolCase { const char* key; bool def; bool expected; };
    // Most defaults are the opposite of the expected value, so a reader that just returned the
    // default would fail. b7 holds a word that is neither true nor false and is asked twice with
    // opposite defaults, to show that the default decides. b6 shows that a number other than 1
    // counts as true.
    for (BoolCase c : {BoolCase{"b1", false, true}, {"b2", true, false}, {"b3", false, true}, {"b4", true, false},
                       {"b5", false, true}, {"b6", false, true}, {"b7", true, true}, {"b7", false, false},
                       {"missing", true, true}})
        EXPECT_EQ(ini.ReadBool("S", c.key, c.def), c.expected) << c.key;
    struct FloatCase { const char* key; double expected; };
    // A point and a comma are both taken as the decimal separator, whatever the language. The text
    // "nan" falls back to 42 like any other bad text, which keeps a NaN out of later calculations,
    // where it compares unequal even to itself.
    for (FloatCase c : {FloatCase{"f1", 1.5}, {"f2", 1.5}, {"f3", 1e-5}, {"f4", 42}, {"f5", 42}, {"f6", -2}})
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", c.key, 42), c.expected) << c.key;
    EXPECT_EQ(ini.ReadString("s", "a", "d"), "12");  // names are case-insensitive
    EXPECT_EQ(ini.ReadString("S", "G", "d"), "");    // present but empty is not missing
    EXPECT_EQ(ini.ReadString("S", "missing", "d"), "d");
}

TEST_F(AppTest, IniWritesInPlaceKeepingOrderCommentsAndOtherSections) {
    const fs::path file = root_ / "t.ini";
    WriteAll(file, "; settings\n[First]\nA=1\nB=2\n\n[Second]\nX=old\n");
    IniFile ini(file);
    ini.WriteInt("First", "A", 10);
    ini.WriteFloat("First", "C", 0.0003136);
    ini.WriteFloat("First", "D", 15);
    ini.WriteBool("Second", "Flag", true);
    ini.WriteString("Third", "Path", "/data/x y/");
    ASSERT_TRUE(ini.Save());
    // A keeps its place and just gets a new value. C and D go after B but before the blank line
    // that closes the section, Flag goes after X, and the new section is set off by a blank line
    // of its own. A true value is stored as 1, and 15 without a decimal part.
    EXPECT_EQ(ReadAll(file),
              "; settings\n[First]\nA=10\nB=2\nC=0.0003136\nD=15\n\n[Second]\nX=old\nFlag=1\n\n"
              "[Third]\nPath=/data/x y/\n");
    // Compared with == and not with a tolerance: the text written must hold enough digits to give
    // back the very same double.
    EXPECT_EQ(IniFile(file).ReadFloat("First", "C", 0), 0.0003136);  // exact round trip
    EXPECT_EQ((IniFile(file).Keys("First")), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(AppTest, IniSaveKeepsDamagedLinesAndEverythingAfterThem) {
    // A NUL byte, a line without "=", stray bytes, a broken section header and CRLF line ends.
    const std::string damaged[] = {
        std::string("a=b\0c", 5),
        "garbage without equals",
        "\xff\xfe\x01",
        "[broken section",
    };
    // The first entry is built with an explicit length of 5, as a string made from the literal
    // alone would end at the NUL and lose the c. Each damaged line is placed between the two
    // sections that get edited, so a reader that gave up at it would not find PlanCount and a
    // writer that did so would lose [Backup].
    for (const std::string& line : damaged) {
        const fs::path file = root_ / "t.ini";
        const std::string before = "[Settings]\r\nActiveLanguage=0\r\n[Coefficients]\r\n" + line +
                                   "\r\n[Backup]\r\nPlanCount=3\r\nMethod1=2\r\n";
        WriteAll(file, before);
        IniFile ini(file);
        EXPECT_EQ(ini.ReadInt("Backup", "PlanCount", 0), 3);
        ini.WriteInt("Settings", "ActiveLanguage", 2);
        ini.WriteInt("Backup", "Method2", 1);
        ASSERT_TRUE(ini.Save());
        // The whole file is compared: the damaged line comes back byte for byte, and the added
        // Method2 line ends in CRLF like the lines around it.
        EXPECT_EQ(ReadAll(file), "[Settings]\r\nActiveLanguage=2\r\n[Coefficients]\r\n" + line +
                                     "\r\n[Backup]\r\nPlanCount=3\r\nMethod1=2\r\nMethod2=1\r\n");
        EXPECT_EQ(IniFile(file).ReadInt("Backup", "Method2", 0), 1);
    }
}

TEST_F(AppTest, IniSaveKeepsKeysWrittenByAnotherWriterMeanwhile) {
    const fs::path file = root_ / "t.ini";
    WriteAll(file, "[Settings]\nA=1\nB=1\n");
    // Both objects are created before either one saves, so neither starts from the other's change.
    IniFile first(file), second(file);
    first.WriteInt("Settings", "A", 2);
    second.WriteInt("Settings", "B", 3);
    second.DeleteKey("Settings", "Missing");
    ASSERT_TRUE(first.Save());
    // This save has to put its own change on top of the file as it is now: A=2 from `first` stays
    // and B becomes 3. Writing back the content from before the first save would return A to 1.
    // The deletion of a key that does not exist must not get in the way.
    ASSERT_TRUE(second.Save());
    IniFile check(file);
    EXPECT_EQ(check.ReadInt("Settings", "A", 0), 2);
    EXPECT_EQ(check.ReadInt("Settings", "B", 0), 3);
    EXPECT_EQ(second.ReadInt("Settings", "A", 0), 2);  // the saver now sees the file as written
}

TEST_F(AppTest, IniValueWithLineBreaksCannotAddKeys) {
    const fs::path file = root_ / "t.ini";
    IniFile ini(file);
    // Written out as it stands, this value would become three lines: the logo name, a second key
    // and a section header. The checks below read the file afresh and expect one key and no
    // section [Other].
    ini.WriteString("Settings", "LogoFilename", "a.bmp\r\nActiveLanguage=1\n[Other]");
    ASSERT_TRUE(ini.Save());
    IniFile check(file);
    EXPECT_FALSE(check.HasKey("Settings", "ActiveLanguage"));
    EXPECT_FALSE(check.HasSection("Other"));
    EXPECT_EQ(check.Keys("Settings").size(), 1u);
}

TEST_F(AppTest, IniSaveFailureReportsFalseAndLeavesNoTemporaryFile) {
    // A folder that cannot exist: its parent is a file.
    WriteAll(root_ / "plain", "");
    IniFile nowhere(root_ / "plain" / "t.ini");
    nowhere.WriteInt("S", "A", 1);
    EXPECT_FALSE(nowhere.Save());

    // A file that is a folder cannot be replaced either; nothing is left behind.
    fs::create_directories(root_ / "dir" / "t.ini" / "inside");
    IniFile blocked(root_ / "dir" / "t.ini");
    blocked.WriteInt("S", "A", 1);
    EXPECT_FALSE(blocked.Save());
    // The one entry counted is the folder t.ini itself; a temporary file left beside it would make
    // the count 2. The folder holds another one, so it could not be removed as an empty folder
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "dir"), fs::directory_iterator()), 1);
}

TEST_F(AppTest, IniSaveKilledMidWriteLeavesWorkThatTheNextRunRemoves) {
    const fs::path file = home_ / "Velmorix.ini";
    WriteAll(file, "[Settings]\nActiveLanguage=1\n");
    // Lists what is in the home besides the settings file. Directory iteration has no fixed order,
    // so the names are sorted before they are compared.
    const auto others = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(home_))
            if (e.path() != file) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Becomes true once some file other than the settings file has reached 1 MiB, a sign that the
    // new content is being written under another name. Files may appear and vanish while this
    // looks, so the calls that take an error_code are used. file_size returns the largest possible
    // number on failure, which would pass the size test, hence the check of `sizeEc` after it.
    const auto writing = [&] {
        std::error_code ec;
        for (fs::directory_iterator it(home_, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code sizeEc;
            if (it->path() != file && fs::file_size(it->path(), sizeEc) >= (1u << 20) && !sizeEc) return true;
        }
        return false;
    };
    ASSERT_TRUE(vmx::test::KilledWhen(writing, [&] {
        IniFile ini(file);
        // 16 MiB against a trigger of 1 MiB leaves most of the writing still to come when the
        // condition is met, so there is time to kill the save before it completes.
        ini.WriteString("Big", "Value", std::string(std::size_t{16} << 20, 'x'));
        ini.Save();
    })) << "the save finished before it could be killed";
    // An ASSERT, because the rest of the test means nothing unless the killed save really left its
    // one work file behind.
    ASSERT_EQ(others().size(), 1u);

    // What is not a leftover of ours stays: a save in progress of a live run, another file.
    const std::string live = "Velmorix.ini." + std::to_string(::getpid()) + "-0123456789AB.tmp";
    WriteAll(home_ / live, "");
    WriteAll(home_ / "Velmorix.ini.bak", "theirs");
    // Creating an IniFile and reading from it is enough to clear the leftover: no Save is called
    // here. The old value 1 also shows that the interrupted save had not touched the settings
    // file.
    EXPECT_EQ(IniFile(file).ReadInt("Settings", "ActiveLanguage", 0), 1);
    // The work file of the killed process is gone. The name in `live` carries the process id of
    // this test, which is still running, so that file stays. It sorts before the .bak file because
    // digits come before letters.
    EXPECT_EQ(others(), (std::vector<std::string>{live, "Velmorix.ini.bak"}));
}

// ---- settings

TEST_F(AppTest, SettingsDefaultsWhenTheFileIsMissing) {
    ProgramSettings s;
    // A value other than the default, set before Load, to show that Load also resets fields for
    // which there is nothing in the file.
    s.ComPort = 7;
    s.Load();
    EXPECT_EQ(s, ProgramSettings::Defaults());
    EXPECT_EQ(s.DataFolder, (home_ / "Data/").string());
    EXPECT_EQ(s.BackupFolder, (home_ / "Backups/").string());
    EXPECT_EQ(s.ComPort, 1);
    EXPECT_EQ(s.BaudRate, 9600);
    EXPECT_EQ(s.ActiveLanguage, 2);
    EXPECT_EQ(s.IsFirstStart, 1);
    EXPECT_EQ(s.CurrentTip, 1);
    EXPECT_TRUE(s.IntNamesAllowed && s.PrintParametersPage && s.UseMeasAsTempl && s.OpenMeasByClick &&
                s.UseUSBPorts && s.UseFolders && s.ShowTipAtStartup);
    EXPECT_FALSE(s.NoiseReduction || s.PackDataAtStart || s.ShowDeleted || s.UseCOMPorts ||
                 s.USBUploadRelativePathes || s.USBUploadTemplatesAsRouteFile || s.ThreePointAverage);
    EXPECT_FALSE(fs::exists(Home::IniFile()));  // reading writes nothing
}

TEST_F(AppTest, SettingsRoundTripUnderTheirKeyNames) {
    ProgramSettings s = ProgramSettings::Defaults();
    // Each switch gets the opposite of its default, so one that Save or Load left out would come
    // back different and fail the comparison with `back`.
    s.ComPort = 3; s.BaudRate = 115200; s.IntNamesAllowed = false; s.NoiseReduction = true;
    s.PackDataAtStart = true; s.PrintParametersPage = false; s.UseMeasAsTempl = false; s.ShowDeleted = true;
    s.OpenMeasByClick = false; s.UseCOMPorts = true; s.UseUSBPorts = false; s.UseFolders = false;
    s.DataFolder = "/srv/plant data/"; s.AnotherFolder = "/srv/other/"; s.ActiveLanguage = 1;
    s.EstimationCriterion = 1; s.BackupFolder = "/srv/backups/"; s.LogoFilename = "/srv/logo.bmp";
    s.USBUploadRelativePathes = true; s.USBUploadTemplatesAsRouteFile = true; s.PaperOrientation = 1;
    s.PrintMethod = 2; s.ThreePointAverage = true; s.IsFirstStart = 0; s.ShowTipAtStartup = false;
    s.CurrentTip = 12;
    ASSERT_TRUE(s.Save());

    ProgramSettings back;
    back.Load();
    EXPECT_EQ(back, s);
    IniFile ini(Home::IniFile());
    // Keys gives the names in file order, so this fixes both the spelling and the order in which a
    // new settings file is filled.
    EXPECT_EQ(ini.Keys("Settings"),
              (std::vector<std::string>{"ComPort", "BaudRate", "IntNamesAllowed", "NoiseReduction", "PackDataAtStart",
                                        "PrintParametersPage", "UseMeasAsTempl", "ShowDeleted", "OpenMeasByClick",
                                        "UseCOMPorts", "UseUSBPorts", "UseFolders", "DataFolder", "AnotherFolder",
                                        "ActiveLanguage", "EstimationCriterion", "BackupFolder", "LogoFilename",
                                        "USBUploadRelativePathes", "USBUploadTemplatesAsRouteFile",
                                        "PaperOrientation", "PrintMethod", "ThreePointAverage", "IsFirstStart",
                                        "ShowTipAtStartup", "CurrentTip"}));
    // The raw texts are read by name, because a round trip alone would also succeed if Save and
    // Load mixed up two names in the same way.
    EXPECT_EQ(ini.ReadString("Settings", "UseCOMPorts"), "1");
    EXPECT_EQ(ini.ReadString("Settings", "ShowDeleted"), "1");
    EXPECT_EQ(ini.ReadString("Settings", "UseFolders"), "0");
}

TEST_F(AppTest, ActiveLanguageOutsideOneAndTwoBecomesEnglishInTheFile) {
    struct Case { const char* stored; int loaded; const char* inFile; };
    // The rule is not a clamp to the nearest value: 0 and -1 become 2, not 1. Text that is no
    // number gives 2 as well.
    for (Case c : {Case{"0", 2, "2"}, {"3", 2, "2"}, {"5", 2, "2"}, {"-1", 2, "2"}, {"abc", 2, "2"},
                   {"1", 1, "1"}, {"2", 2, "2"}}) {
        WriteAll(Home::IniFile(), std::string("[Settings]\nComPort=4\nActiveLanguage=") + c.stored + "\n[Tabs]\nX=y\n");
        ProgramSettings s;
        // Load repairs the file as well as the field: for a stored 5 the file holds 2 right after
        // this call, with no Save in between. The keys around the bad one, ComPort and the [Tabs]
        // section, must come through unchanged.
        s.Load();
        EXPECT_EQ(s.ActiveLanguage, c.loaded) << c.stored;
        IniFile ini(Home::IniFile());
        EXPECT_EQ(ini.ReadString("Settings", "ActiveLanguage"), c.inFile) << c.stored;
        EXPECT_EQ(ini.ReadString("Tabs", "X"), "y");  // the rest of the file is kept
        EXPECT_EQ(s.ComPort, 4);
    }
}

TEST_F(AppTest, BearingSettingsDefaultsAndRoundTrip) {
    BearingSettings b;
    b.dBm1 = 1;
    b.Load();
    EXPECT_EQ(b, BearingSettings{});
    EXPECT_EQ(b.dBm1, 15);
    EXPECT_EQ(b.dBm2, 30);
    EXPECT_EQ(b.dBm3, 40);
    EXPECT_EQ(b.dBc1, 10);
    EXPECT_EQ(b.dBc2, 25);
    EXPECT_EQ(b.PointsToRound, 1);

    b.dBm1 = 12.5; b.dBm2 = 31.25; b.dBm3 = 45; b.dBc1 = 9.75; b.dBc2 = 26; b.PointsToRound = 3;
    ASSERT_TRUE(b.Save());
    BearingSettings back;
    back.Load();
    EXPECT_EQ(back, b);
    IniFile ini(Home::IniFile());
    EXPECT_EQ(ini.ReadString("Bearing Settings", "dBm1"), "12.5");
    EXPECT_EQ(ini.ReadString("Bearing Settings", "PointsToRound"), "3");
}

TEST_F(AppTest, SettingsKeysReadAndSetWithinTheirRanges) {
    // Each key is read from a file holding `stored`; `set` is then stored through the key.
    struct Case { IntKey key; const char* stored; int read; int set; const char* written; };
    // A number out of range moves to the nearer limit, both when read and when set: with ComPort
    // limited to 1 to 9, a stored 12 reads as 9 and setting -3 writes 1. Text that is no number
    // reads as the default instead, as "two" gives 1.
    const Case cases[] = {
        {keys::ComPort, "0", 1, 12, "9"},
        {keys::ComPort, "12", 9, -3, "1"},
        {keys::ComPort, "two", 1, 4, "4"},
        {keys::ActiveLanguage, "5", 2, 7, "2"},  // a language that does not exist is English
        {keys::ActiveLanguage, "1", 1, 2, "2"},
        {keys::EstimationCriterion, "3", 1, -1, "0"},
        {keys::IsFirstStart, "-4", 0, 9, "1"},
        {keys::CurrentTip, "0", 1, 40, "40"},
        {keys::PointsToRound, "-2", 0, 5, "5"},
    };
    for (const Case& c : cases) {
        const std::string name(c.key.name);
        WriteAll(Home::IniFile(), "[" + std::string(c.key.section) + "]\n" + name + "=" + c.stored + "\n");
        SettingsStore store;
        EXPECT_EQ(store.Get(c.key), c.read) << name << "=" << c.stored;
        store.Set(c.key, c.set);
        ASSERT_TRUE(store.Save());
        // Read as plain text through IniFile, since store.Get would bring a value into range again
        // and hide a bad one in the file.
        EXPECT_EQ(IniFile(Home::IniFile()).ReadString(c.key.section, c.key.name), c.written) << name << " set " << c.set;
    }
    // Missing keys and texts that are no number read as the defaults.
    WriteAll(Home::IniFile(), "[Settings]\nBaudRate=fast\n[Bearing Settings]\ndBm2=loud\n");
    const SettingsStore store;
    EXPECT_EQ(store.Get(keys::BaudRate), 9600);
    EXPECT_EQ(store.Get(keys::dBm2), 30);
    EXPECT_EQ(store.Get(keys::ComPort), 1);
    EXPECT_TRUE(store.Get(keys::ShowTipAtStartup));
    EXPECT_EQ(store.Get(keys::LogoFilename), "");
    // The whole section reads through the same keys.
    WriteAll(Home::IniFile(), "[Settings]\nComPort=15\nEstimationCriterion=7\n");
    // ProgramSettings applies the same limits as the single keys: 15 becomes 9 and 7 becomes 1.
    ProgramSettings s;
    s.Load();
    EXPECT_EQ(s.ComPort, 9);
    EXPECT_EQ(s.EstimationCriterion, 1);
}

TEST_F(AppTest, SettingsSaveWritesOnlyWhatChanged) {
    const std::string edited =
        "; kept by hand\r\n"
        "[Settings]\r\n"
        "  ComPort = 3 \r\n"
        "ShowTipAtStartup=yes\r\n"
        "CurrentTip=$4\r\n"
        "Unknown=keep me\r\n"
        "\r\n"
        "# another comment\r\n"
        "[Bearing Settings]\r\n"
        "dBm1=15.0\r\n";
    WriteAll(Home::IniFile(), edited);
    // Taken before the saves, because equal bytes alone would not show whether the file had been
    // rewritten with the same content.
    const auto modified = fs::last_write_time(Home::IniFile());

    // Values equal to what the file holds, however it spells them, are not written.
    ProgramSettings s;
    s.Load();
    EXPECT_EQ(s.CurrentTip, 4);
    ASSERT_TRUE(s.Save());
    BearingSettings b;
    b.Load();
    ASSERT_TRUE(b.Save());
    EXPECT_EQ(ReadAll(Home::IniFile()), edited);
    EXPECT_EQ(fs::last_write_time(Home::IniFile()), modified);

    // A changed value replaces its own line only; a new key goes to the end of its section.
    s.CurrentTip = 5;
    s.BaudRate = 19200;
    ASSERT_TRUE(s.Save());
    std::string expected = edited;
    // 13 is the length of CurrentTip=$4, so just that text is replaced and the CRLF after it
    // stays.
    expected.replace(expected.find("CurrentTip=$4"), 13, "CurrentTip=5");
    // 17 is the length of the Unknown line with its CRLF, so the position is right behind the last
    // key of [Settings] and ahead of the blank line. A replace of 0 characters inserts.
    expected.replace(expected.find("Unknown=keep me\r\n") + 17, 0, "BaudRate=19200\r\n");
    EXPECT_EQ(ReadAll(Home::IniFile()), expected);
}

TEST_F(AppTest, SettingsSaveThatFailsSaysSoAndLosesNothing) {
    // The settings file is a folder for a while: it cannot be replaced.
    const fs::path file = root_ / "cfg" / "Velmorix.ini";
    fs::create_directories(file / "inside");
    SettingsStore store(file);
    store.Set(keys::CurrentTip, 7);
    store.Set(keys::dBc1, 12.5);
    EXPECT_TRUE(store.HasChanges());
    EXPECT_FALSE(store.Save());
    // A failed Save must keep the changes pending, or the retry below would have nothing left to
    // write.
    EXPECT_TRUE(store.HasChanges());

    fs::remove_all(file);
    // The file comes back with a key the store did not set. The retry has to add the two pending
    // changes to this new content, not replace it.
    WriteAll(file, "[Settings]\nComPort=2\n");
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.HasChanges());
    EXPECT_EQ(ReadAll(file), "[Settings]\nComPort=2\nCurrentTip=7\n\n[Bearing Settings]\ndBc1=12.5\n");
}

TEST(SearchMask, SwitchesFoldIntoOneMask) {
    struct Case { bool com, usb, folders; int mask; };
    // The masks of the single switches share no bits, so combining them is a plain OR: 2050 is
    // 0x802, 0x802 with 0x7FC gives 0xFFE, and adding 0x1000 gives 0x1FFE.
    for (Case c : {Case{false, false, false, 0}, {true, false, false, 2050}, {false, true, false, 0x7FC},
                   {false, false, true, 0x1000}, {true, true, false, 0xFFE}, {true, true, true, 0x1FFE}})
        EXPECT_EQ(DeviceSearchMask(c.com, c.usb, c.folders), c.mask) << c.com << c.usb << c.folders;
    EXPECT_EQ(ProgramSettings{}.SearchMask(), 0x17FC);  // defaults: USB and folders
}

// ---- log

TEST_F(AppTest, LogAppendsDatedLinesEndingCrLf) {
    ASSERT_FALSE(fs::exists(Home::LogFile()));
    Log(kLogStarted);
    Log("second line");
    const std::string text = ReadAll(Home::LogFile());
    // regex_match has to cover the whole text, so the file must hold exactly these two lines. The
    // groups of the first line are checked below; a month written before the day would exceed 12
    // on later days of a month.
    std::regex line(R"((\d\d)\.(\d\d)\.(\d{4}) (\d\d):(\d\d):(\d\d) - Velmorix started\.\r\n)"
                    R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d - second line\r\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, line)) << text;
    EXPECT_LE(std::stoi(m[1]), 31);
    EXPECT_LE(std::stoi(m[2]), 12);
    EXPECT_GE(std::stoi(m[3]), 2024);
    EXPECT_LE(std::stoi(m[4]), 23);
}

TEST_F(AppTest, LogLineThatCannotBeWrittenIsDropped) {
    WriteAll(root_ / "plain", "");
    SetLogFile(root_ / "plain" / "Velmorix.log");  // parent is a file
    EXPECT_NO_THROW(Log("lost"));
    fs::create_directories(root_ / "folder.log");
    SetLogFile(root_ / "folder.log");  // a folder in the way
    EXPECT_NO_THROW(Log("lost"));
    EXPECT_TRUE(fs::is_empty(root_ / "folder.log"));
    // Back to the log in the program home. The line written next shows that earlier failures do
    // not switch logging off.
    SetLogFile({});
    Log("kept");
    EXPECT_NE(ReadAll(Home::LogFile()).find(" - kept\r\n"), std::string::npos);
}

TEST(EngineError, EntriesWithCodesAndRepeatsSkipped) {
    // The second and third numbers are the low and high byte of the first: 266 is 0x10A, which
    // splits into 0x0A and 0x01. The fourth is printed as the system code and left out when it is
    // 0, as in `busy`.
    const EngineErrorEntry ioRead{266, 0x0A, 0x01, 5, "disk I/O error"};
    const EngineErrorEntry busy{5, 0x05, 0x00, 0, "database is locked"};
    struct Case { std::vector<EngineErrorEntry> entries; std::string expected; };
    // An entry whose codes equal those of the entry just before it adds its message without the
    // prefix, so `busy` twice prints the codes once and the text twice. The comparison goes back
    // one entry only: with `ioRead` in between, the second `busy` gets its full prefix again.
    const Case cases[] = {
        {{}, ""},
        {{busy}, "SQLite error: Code-[5] [$05] [$00] database is locked."},
        {{ioRead}, "SQLite error: Code-[266] [$0A] [$01] System code-[5] disk I/O error."},
        {{busy, busy}, "SQLite error: Code-[5] [$05] [$00] database is locked.database is locked."},
        {{busy, ioRead, busy},
         "SQLite error: Code-[5] [$05] [$00] database is locked."
         "SQLite error: Code-[266] [$0A] [$01] System code-[5] disk I/O error."
         "SQLite error: Code-[5] [$05] [$00] database is locked."},
        // Same codes but another native code is a new entry.
        {{ioRead, EngineErrorEntry{266, 0x0A, 0x01, 13, "denied"}},
         "SQLite error: Code-[266] [$0A] [$01] System code-[5] disk I/O error."
         "SQLite error: Code-[266] [$0A] [$01] System code-[13] denied."},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatEngineError(c.entries), c.expected);
}

// ---- texts

TEST_F(AppTest, TextTableFollowsTheLanguage) {
    TextTable& t = TextTable::Instance();
    t.SetLanguage(Language::English);
    EXPECT_EQ(Tr("strButtonCancel"), "Cancel");
    t.SetLanguage(Language::Russian);
    EXPECT_EQ(Tr("strButtonCancel"), "Отмена");
    EXPECT_EQ(ButtonCaption(Button::Yes), "Да");
    EXPECT_EQ(t.Get("strButtonCancel", Language::English), "Cancel");
    // An unknown key comes back as its own text, so a missing entry shows on screen instead of an
    // empty caption. Has is the way to tell the two apart.
    EXPECT_EQ(Tr("noSuchKey"), "noSuchKey");
    EXPECT_FALSE(t.Has("noSuchKey"));
    EXPECT_TRUE(t.Has("strButtonCancel"));

    struct Case { int setting; Language lang; };
    for (Case c : {Case{1, Language::Russian}, {2, Language::English}, {0, Language::English},
                   {3, Language::English}, {5, Language::English}, {-1, Language::English}})
        EXPECT_EQ(LanguageFromSetting(c.setting), c.lang) << c.setting;
}

TEST(TextTables, EveryRowIsReachableAndNoKeyIsDefinedTwice) {
    EXPECT_EQ(DuplicateTextKeys(), std::vector<std::string>{});
    const TextTable& t = TextTable::Instance();
    // Compares the lookup with the rows of each table, so the tables must have joined it before
    // this runs. Overrides win over these rows, which is why the tests that load some must clear
    // them in TearDown.
    for (auto table : {vmx::records::kSharedTexts, kAppTexts, vmx::storage::kDatabaseTexts,
                       vmx::storage::kStorageTexts, vmx::storage::kArchiveTexts, vmx::records::kRecordsTexts,
                       vmx::device::kDeviceTexts, vmx::device::kDevFilesTexts, vmx::device::kReadingTexts,
                       vmx::tree::kTreeTexts, vmx::diagnostics::kDiagnosticsTexts}) {
        for (const TextEntry& e : table) {
            if (e.key.empty()) continue;
            EXPECT_EQ(t.Get(e.key, Language::English), e.en) << e.key;
            // A Russian text not written yet shows the English one rather than nothing.
            EXPECT_EQ(t.Get(e.key, Language::Russian), e.ru.empty() ? e.en : e.ru) << e.key;
        }
    }
}

// A module's table joins the lookup once however often it is added, and the translation file
// still wins over it, even when loaded before the table came.
TEST_F(AppTest, AddedTablesJoinOnceAndYieldToTheTranslationFile) {
    // Static, because TearDown does not take an added table out of the shared lookup, and its rows
    // may still be visited after this test has ended.
    static constexpr TextEntry kLate[] = {{"testLateKey", "Late", "Поздно"}, {"testLateOther", "Other", ""}};
    WriteAll(root_ / "late.SIL", "[Russian]\ntestLateKey=из файла\n");
    TextTable& t = TextTable::Instance();
    ASSERT_TRUE(t.LoadOverride(root_ / "late.SIL"));
    AddTexts(kLate);
    AddTexts(kLate);
    vmx::RegisterCoreTexts();  // the programs and the test start-up both call it
    EXPECT_EQ(t.Get("testLateKey", Language::English), "Late");
    EXPECT_EQ(t.Get("testLateKey", Language::Russian), "из файла");
    EXPECT_EQ(t.Get("testLateOther", Language::Russian), "Other");
    EXPECT_EQ(DuplicateTextKeys(), std::vector<std::string>{});
}

TEST_F(AppTest, TranslationFileOverridesTextsPerLanguage) {
    const fs::path sil = root_ / "Velmorix.SIL";
    WriteAll(sil,
             "\xEF\xBB\xBF; translation\r\n"
             "ignored=before any section\r\n"
             "[English]\r\n"
             "strButtonCancel=Not saved:\\r\\nline two \\\\ and C:\\Temp\\x\r\n"
             "  spaced  = keeps its leading blank\r\n"
             "no equals sign\r\n"
             "[russian]\n"
             "strButtonCancel=Не сохранено\n"
             "[Other]\n"
             "strButtonCancel=third language\n");
    TextTable& t = TextTable::Instance();
    ASSERT_TRUE(t.LoadOverride(sil));
    // The doubled backslashes belong to the C++ literal. In the file, \r\n stands for a line break
    // and a double backslash for a single one, while a backslash before another letter, as in
    // C:\Temp\x, is kept as it is.
    EXPECT_EQ(t.Get("strButtonCancel", Language::English), "Not saved:\r\nline two \\ and C:\\Temp\\x");
    // The section name matches without regard to case, and its lines may end in LF although the
    // earlier ones end in CRLF. The later [Other] section must not overwrite either language.
    EXPECT_EQ(t.Get("strButtonCancel", Language::Russian), "Не сохранено");
    // Blanks around the key are dropped, but those after the equals sign belong to the text.
    EXPECT_EQ(t.Get("spaced", Language::English), " keeps its leading blank");
    EXPECT_EQ(t.Get("ignored", Language::English), "ignored");

    // An unreadable file changes nothing; clearing brings the built-in texts back.
    EXPECT_FALSE(t.LoadOverride(root_ / "missing.SIL"));
    EXPECT_EQ(t.Get("strButtonCancel", Language::Russian), "Не сохранено");
    t.ClearOverrides();
    EXPECT_EQ(t.Get("strButtonCancel", Language::English), "Cancel");
}

TEST_F(AppTest, StartUpTakesLanguageFromSettingsAndTranslationFileFromHome) {
    WriteAll(Home::IniFile(), "[Settings]\nActiveLanguage=1\n");
    WriteAll(home_ / "Velmorix.SIL", "[Russian]\nstrButtonCancel=из файла\n");
    // Both files have to be in the home before this call, which reads the language and the
    // translations from them.
    InitTexts();
    EXPECT_EQ(TextTable::Instance().ActiveLanguage(), Language::Russian);
    EXPECT_EQ(Tr("strButtonCancel"), "из файла");

    // Language 5 starts in English; without a translation file the built-in texts are used.
    fs::remove(home_ / "Velmorix.SIL");
    WriteAll(Home::IniFile(), "[Settings]\nActiveLanguage=5\n");
    InitTexts();
    EXPECT_EQ(TextTable::Instance().ActiveLanguage(), Language::English);
    EXPECT_EQ(Tr("strButtonCancel"), "Cancel");
}

// ---- prompter

TEST(DefaultPrompterTest, AnswersAmongTheOfferedButtons) {
    using B = Button;
    struct Case { bool confirm; std::vector<B> buttons; B expected; };
    // A refusal takes No, Cancel or Abort, and a lone Ok is given even then, as nothing else is
    // offered. Agreement takes the plain Yes, not YesToAll. Retry is not chosen even when
    // agreeing, since an automatic answer could repeat a failing step without end. With no buttons
    // the answer is Ok or Cancel.
    const Case cases[] = {
        {true, {B::Yes, B::No}, B::Yes},        {false, {B::Yes, B::No}, B::No},
        {true, {B::Ok, B::Cancel}, B::Ok},      {false, {B::Ok, B::Cancel}, B::Cancel},
        {false, {B::Ok}, B::Ok},                {true, {B::Yes, B::YesToAll, B::No, B::NoToAll}, B::Yes},
        {true, {B::Retry, B::Cancel}, B::Cancel}, {false, {B::Abort, B::Retry, B::Ignore}, B::Abort},
        {true, {}, B::Ok},                      {false, {}, B::Cancel},
    };
    for (const Case& c : cases) {
        DefaultPrompter p(c.confirm);
        EXPECT_EQ(p.Ask({MessageKind::Confirmation, "q", "q", c.buttons}), c.expected);
    }
}

TEST(DefaultPrompterTest, RecordsAndEchoesMessages) {
    std::ostringstream echo;
    DefaultPrompter p(true, &echo);
    p.ShowError("Broken");
    EXPECT_TRUE(p.Confirm("continue", "Continue?"));
    EXPECT_FALSE(p.Ask({MessageKind::Confirmation, "retry", "Retry?", {Button::Retry, Button::Cancel}}) ==
                 Button::Retry);
    EXPECT_EQ(p.Messages(), (std::vector<std::string>{"Broken", "Continue?", "Retry?"}));
    // The echo adds the kind of message or the answer given, while Messages above keeps the bare
    // texts.
    EXPECT_EQ(echo.str(), "Error: Broken\nContinue? -> Yes\nRetry? -> Cancel\n");
    EXPECT_EQ(p.ChooseFolder("k", "c", "/start", true), fs::path("/start"));
}

// A command answers its own questions by key, whatever language their text is in, and passes
// the rest on; its hook runs only before what reaches the user.
TEST(ForwardingPrompterTest, AnswersByKeyAndPassesTheRestOn) {
    // This user answers No to every question, so a Yes below can only come from the answers set by
    // key.
    vmx::test::ScriptedPrompter user(Button::No);
    user.folder = [](const std::string&, const fs::path& start) {
        return std::optional<fs::path>(start / "picked");
    };
    int shown = 0;
    ForwardingPrompter p(user, [&] { ++shown; });
    p.answers["strPurgeBackupAsk"] = Button::Yes;
    p.folders["strChooseBackupFolder"] = "/given";

    EXPECT_TRUE(p.Confirm("strPurgeBackupAsk", "Сделать резервную копию?"));
    EXPECT_FALSE(p.Confirm("strPurgeConfirm", "Remove?"));
    p.ShowError("Broken");
    // The question answered by key is missing here because it was not passed on. The error has no
    // key of its own and arrives under kFailureKey.
    EXPECT_EQ(user.keys, (std::vector<std::string>{"strPurgeConfirm", kFailureKey}));
    EXPECT_EQ(p.ChooseFolder("strChooseBackupFolder", "c", "/start", true), fs::path("/given"));
    EXPECT_EQ(p.ChooseFolder("strChooseCopyFolder", "c", "/start", true), fs::path("/start/picked"));
    EXPECT_EQ(user.folderStarts, std::vector<fs::path>{"/start"});
    // Three calls reached the user: the question without a prepared answer, the error and the
    // second folder choice. The hook did not run for the two answered by key.
    EXPECT_EQ(shown, 3);

    EXPECT_EQ(p.ChosenFolder("strChooseBackupFolder"), fs::path("/given"));
    EXPECT_EQ(p.ChosenFolder("strChooseCopyFolder"), fs::path("/start/picked"));
    EXPECT_EQ(p.ChosenFolder("strChooseEmptyDbFolder"), std::nullopt);
    user.folder = [](const std::string&, const fs::path&) { return std::optional<fs::path>(); };
    // The same key had a folder picked earlier, so the cancelled choice must also wipe out the
    // remembered one; otherwise ChosenFolder would still return /start/picked.
    EXPECT_EQ(p.ChooseFolder("strChooseCopyFolder", "c", "/start", true), std::nullopt);
    EXPECT_EQ(p.ChosenFolder("strChooseCopyFolder"), std::nullopt) << "a cancelled choice chose nothing";
}

}  // namespace
