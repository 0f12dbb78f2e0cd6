/*
 * Writes worksheets through libxlsxwriter into a temporary file beside the target, and replaces
 * the target only at the end. The constructor opens the workbook and makes its formats, AddSheet
 * copies prepared sheets into it, and Commit closes it and passes the finished bytes to the
 * user-output writer. If Commit is not reached or fails, the destructor frees what is still open
 * and removes the temporary file.
 */
#include "export/workbook_file.h"

#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/texts.h"
#include "app/work_files.h"
#include "base/error.h"
#include "storage/user_output.h"
#include "storage/versions.h"

namespace vmx::xport {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFont = "Arial CYR";
constexpr double kFontSize = 13;
// The header fill: red 0, green 128, blue 128.
constexpr lxw_color_t kHeaderFill = 0x008080;

// Counted from the last enumerator: Integer is 8, so there are 9 formats. A style added after
// Integer must take its place here, or its index would run past the array.
constexpr std::size_t kStyleCount = static_cast<std::size_t>(CellStyle::Integer) + 1;

// The workbook owns the format and frees it on closing, so the pointer must not be used after
// that.
lxw_format* MakeFormat(lxw_workbook* wb, CellStyle style) {
    lxw_format* f = workbook_add_format(wb);
    format_set_font_name(f, kFont);
    format_set_font_size(f, kFontSize);
    const auto header = [f] {
        format_set_bold(f);
        // The system's window-text colour.
        format_set_font_color(f, LXW_COLOR_BLACK);
        format_set_bg_color(f, kHeaderFill);
    };
    switch (style) {
        case CellStyle::Plain: break;
        case CellStyle::Title:
            format_set_bold(f);
            format_set_font_color(f, LXW_COLOR_BLACK);
            break;
        case CellStyle::HeaderGroup:
            header();
            format_set_border(f, LXW_BORDER_MEDIUM);
            format_set_text_wrap(f);
            // Centring across works over neighbouring blank cells of the same format, which is why
            // the sheet data carries empty header cells; nothing is merged.
            format_set_align(f, LXW_ALIGN_CENTER_ACROSS);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            break;
        case CellStyle::HeaderPart:
            header();
            format_set_border(f, LXW_BORDER_MEDIUM);
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            break;
        case CellStyle::SummaryHeader:
            header();
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        case CellStyle::AttributeHeader: format_set_bold(f); break;
        case CellStyle::Number: format_set_num_format(f, "0.####"); break;
        case CellStyle::DateTime: format_set_num_format(f, "dd.mm.yy hh:mm:ss"); break;
        case CellStyle::Integer: format_set_num_format(f, "0"); break;
    }
    return f;
}

}  // namespace

struct WorkbookFile::Impl {
    fs::path target;
    fs::path temp;
    lxw_workbook* wb = nullptr;
    std::array<lxw_format*, kStyleCount> formats{};
    int sheets = 0;

    // Throws without cleaning up; the temporary file is left to the destructor.
    [[noreturn]] void Fail(const std::string& why) const {
        throw Error(app::TrF("xprWorkbookFailed", {target.string(), why}));
    }
    // Can be called repeatedly: a closed workbook is null and is skipped, and removing a missing
    // file is no error.
    void Discard() {
        if (wb != nullptr) {
            // Closing is the only way to free the workbook; what it writes is removed below.
            workbook_close(wb);
            wb = nullptr;
        }
        // The error code keeps the removal from throwing, as this also runs in the destructor.
        std::error_code ec;
        if (!temp.empty()) fs::remove(temp, ec);
    }
};

WorkbookFile::WorkbookFile(fs::path target) : impl_(std::make_unique<Impl>()) {
    impl_->target = std::move(target);
    // Checked before anything is created, so a refused target leaves no temporary file.
    if (storage::IsDatabaseFile(impl_->target)) throw Error(app::Tr("strOutputIsDatabase"));
    const fs::path dir = impl_->target.parent_path();
    // The temporary file is named as a replacement's, so that one left by a killed run goes the
    // same way theirs do.
    app::RemoveStaleReplacements(impl_->target);
    // A target without a folder has an empty parent path, so the current folder is used.
    impl_->temp = (dir.empty() ? fs::path(".") : dir) /
                  app::WorkName(impl_->target.filename().string() + ".", ".tmp");
    // Constant memory keeps only the current row and writes earlier ones out, so large tables fit,
    // but cells must arrive row by row. Zip64 allows workbooks beyond the 4 GB limits of plain
    // zip.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    impl_->wb = workbook_new_opt(impl_->temp.c_str(), &options);
    if (impl_->wb == nullptr) impl_->Fail(std::strerror(errno));
    // The formats are stored by the numeric value of their style, which is how AddSheet finds
    // them.
    for (std::size_t s = 0; s < kStyleCount; ++s) impl_->formats[s] = MakeFormat(impl_->wb, static_cast<CellStyle>(s));
}

WorkbookFile::~WorkbookFile() { impl_->Discard(); }

int WorkbookFile::SheetCount() const { return impl_->sheets; }

// Expects cells sorted by row and a name already made acceptable. Must not be called after Commit,
// when the workbook is gone.
void WorkbookFile::AddSheet(const Sheet& sheet) {
    lxw_worksheet* ws = workbook_add_worksheet(impl_->wb, sheet.name.c_str());
    // The library gives no error code here, so the message shows the sheet's name as the reason.
    if (ws == nullptr) impl_->Fail(sheet.name);
    ++impl_->sheets;
    // Empty cells of the used columns take the sheet font too.
    const lxw_format* plain = impl_->formats[static_cast<std::size_t>(CellStyle::Plain)];
    for (std::size_t c = 0; c < sheet.columnWidths.size(); ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), sheet.columnWidths[c],
                             const_cast<lxw_format*>(plain));
    for (const SheetCell& cell : sheet.cells) {
        lxw_format* f = impl_->formats[static_cast<std::size_t>(cell.style)];
        const auto row = static_cast<lxw_row_t>(cell.row);
        const auto col = static_cast<lxw_col_t>(cell.col);
        // Integers are stored as doubles, the only number type of a worksheet, and are exact up to
        // 2^53. A cell without a value is written as a formatted blank, so that its fill and
        // border appear.
        lxw_error e = LXW_NO_ERROR;
        if (const auto* s = std::get_if<std::string>(&cell.value))
            e = worksheet_write_string(ws, row, col, s->c_str(), f);
        else if (const auto* d = std::get_if<double>(&cell.value))
            e = worksheet_write_number(ws, row, col, *d, f);
        else if (const auto* i = std::get_if<std::int64_t>(&cell.value))
            e = worksheet_write_number(ws, row, col, static_cast<double>(*i), f);
        else
            e = worksheet_write_blank(ws, row, col, f);
        if (e != LXW_NO_ERROR) impl_->Fail(lxw_strerror(e));
    }
}

void WorkbookFile::Commit() {
    const lxw_error e = workbook_close(impl_->wb);
    // Closing frees the workbook even when it fails, so the pointer is cleared before the error is
    // thrown; otherwise the destructor would close it a second time.
    impl_->wb = nullptr;
    if (e != LXW_NO_ERROR) impl_->Fail(lxw_strerror(e));
    // Read in one piece of the file's size: a growing buffer would hold it twice over at the end.
    std::error_code ec;
    const auto size = fs::file_size(impl_->temp, ec);
    if (ec) impl_->Fail(ec.message());
    std::string bytes(static_cast<std::size_t>(size), '\0');
    {
        std::ifstream in(impl_->temp, std::ios::binary);
        // A file shorter than its reported size fails here, before the target is touched.
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) impl_->Fail(std::strerror(errno));
    }
    // A returned text is the reason of a failure; no value means the target was written.
    if (const auto why = storage::WriteUserOutput(impl_->target, bytes))
        throw Error(app::TrF("xprWriteFailed", {impl_->target.string(), *why}));
    // The workbook is already closed, so this only removes the temporary file.
    impl_->Discard();
}

}  // namespace vmx::xport
