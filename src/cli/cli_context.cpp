#include "cli/cli_context.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <utility>

#include "app/home.h"
#include "app/texts.h"
#include "core_texts.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "storage/versions.h"

namespace vmx::cli {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) {
    gInterrupted = 1;
    // A second Ctrl+C ends the program at once, for an operation that never looks at Cancelled.
    std::signal(SIGINT, SIG_DFL);
}

// Progress on the command line: each new caption on its own stderr line; Ctrl+C is the
// Cancel button, so a long operation stops the way it does in the window.
class StderrProgress final : public app::ProgressSink {
public:
    StderrProgress() { std::signal(SIGINT, OnInterrupt); }
    ~StderrProgress() override { std::signal(SIGINT, SIG_DFL); }
    void SetCaption(const std::string& caption) override {
        if (caption.empty() || caption == caption_) return;
        caption_ = caption;
        std::cerr << caption << '\n';
    }
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t) override {}
    void Step(std::int64_t) override {}
    bool Cancelled() override { return gInterrupted != 0; }

private:
    std::string caption_;
};

// Questions whose Yes empties a database, purges nodes or overwrites what is stored: a run
// answers them Yes only when asked to with --force.
constexpr std::string_view kDestructiveQuestions[] = {"strFolderContainsData", "strPurgeConfirm",
                                                      "strReplaceSameName", "strMaskExists", "xprOverwrite"};

// The repair of a damaged database rebuilds its file: a command that only meant to read or add
// does it only with --repair (db repair is the request itself).
constexpr std::string_view kRepairQuestion = "strDbAskRepair";

class RunPrompter final : public app::ForwardingPrompter {
public:
    RunPrompter(bool confirm, bool force, bool repair)
        : ForwardingPrompter(answering_), answering_(confirm, &std::cerr), declining_(false, &std::cerr),
          force_(force), repair_(repair) {}
    app::Button Ask(const app::Question& question) override {
        if (question.key == kRepairQuestion) {
            if (repair_) return ForwardingPrompter::Ask(question);
            const app::Button answer = declining_.Ask(question);
            std::cerr << app::Tr("strCliNeedsRepair") << '\n';
            return answer;
        }
        const bool destructive = std::find(std::begin(kDestructiveQuestions), std::end(kDestructiveQuestions),
                                           question.key) != std::end(kDestructiveQuestions);
        if (force_ || !destructive) return ForwardingPrompter::Ask(question);
        const app::Button answer = declining_.Ask(question);
        std::cerr << app::TrF("strCliNeedsForce", {std::string("--force")}) << '\n';
        return answer;
    }

private:
    app::DefaultPrompter answering_;
    app::DefaultPrompter declining_;
    bool force_;
    bool repair_;
};

}  // namespace

void CliContext::Prepare() {
    app::Home::Init(home);
    settings.Load();
    // --lang wins over the settings file for this run only; it is not written back.
    if (lang == "ru") settings.ActiveLanguage = 1;
    if (lang == "en") settings.ActiveLanguage = 2;
    RegisterCoreTexts();
    app::InitTexts(settings.ActiveLanguage, app::TranslationFile());
    prompter = std::make_unique<RunPrompter>(assumeYes, force, repair);
    progress = std::make_unique<StderrProgress>();
}

void CommandPrompter::GiveName(std::string name) {
    name_ = std::move(name);
    named_ = true;
}

std::optional<std::string> CommandPrompter::InputText(const std::string& caption, const std::string& prompt,
                                                      const std::string& initial) {
    if (!named_) return ForwardingPrompter::InputText(caption, prompt, initial);
    return std::exchange(name_, std::nullopt);
}

app::CollisionChoice CommandPrompter::ChooseAction(const std::string& message) {
    if (!collision) return ForwardingPrompter::ChooseAction(message);
    std::cerr << message << " -> " << static_cast<int>(*collision) << '\n';
    return *collision;
}

namespace {
constexpr int kJsonIndent = 2;
std::string Dump(const nlohmann::json& j) {
    return j.dump(kJsonIndent, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

namespace {
int gStdoutError = 0;  // errno of the first write to stdout that failed
}  // namespace

void WriteStdout(std::string_view text, bool flush) {
    errno = 0;
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (flush) std::cout.flush();
    if (!std::cout && gStdoutError == 0) gStdoutError = errno != 0 ? errno : EIO;
}

void RequireStdoutWritten() {
    WriteStdout({}, true);
    errno = 0;
    if (gStdoutError == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) gStdoutError = errno != 0 ? errno : EIO;
    if (gStdoutError == 0) return;
    throw Error(app::TrF("strStdoutFailed", {std::string(std::strerror(gStdoutError))}));
}

void PrintJson(const nlohmann::json& j) {
    WriteStdout(Dump(j) + '\n', false);
}

void JsonWriter::Indent(std::size_t depth) {
    buffer_.append(depth * kJsonIndent, ' ');
}

void JsonWriter::Flush() {
    if (&out_ == &std::cout) {
        WriteStdout(buffer_, counts_.empty());
        buffer_.clear();
        // Output that cannot arrive ends the command now rather than after all the work.
        if (!out_) RequireStdoutWritten();
        return;
    }
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    if (counts_.empty()) out_.flush();
}

void JsonWriter::StartValue() {
    if (keyed_) {
        keyed_ = false;
        return;
    }
    if (counts_.empty()) return;
    buffer_ += counts_.back()++ == 0 ? "\n" : ",\n";
    Indent(counts_.size());
}

void JsonWriter::Key(std::string_view key) {
    StartValue();
    buffer_ += Dump(nlohmann::json(std::string(key)));
    buffer_ += ": ";
    keyed_ = true;
}

void JsonWriter::Value(const nlohmann::json& value) {
    const std::size_t depth = counts_.size();
    StartValue();
    const std::string text = Dump(value);
    // Nested lines move in by the depth of the value; a newline inside a string is escaped.
    for (char c : text) {
        buffer_ += c;
        if (c == '\n') Indent(depth);
    }
    if (counts_.empty()) {
        buffer_ += '\n';
        Flush();
    } else {
        FlushWhenFull();
    }
}

void JsonWriter::Open(char bracket) {
    StartValue();
    buffer_ += bracket;
    counts_.push_back(0);
}

void JsonWriter::Close(char bracket) {
    const bool empty = counts_.back() == 0;
    counts_.pop_back();
    if (!empty) {
        buffer_ += '\n';
        Indent(counts_.size());
    }
    buffer_ += bracket;
    if (counts_.empty()) {
        buffer_ += '\n';
        Flush();
    } else {
        FlushWhenFull();
    }
}

void RequireFolder(const std::filesystem::path& folder) {
    if (auto problem = storage::FolderProblem(folder)) throw Error(*problem);
}

void RequireDatabase(const std::filesystem::path& folder) {
    if (auto problem = storage::DatabaseProblem(folder)) throw Error(*problem);
}

const std::string& RequireText(const std::string& text) {
    if (!base::IsValidUtf8(text)) throw Error(app::TrF("strTextNotUtf8", {base::EscapeControlCharacters(text)}));
    return text;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * bytes.size());
    for (std::uint8_t b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

}  // namespace vmx::cli
