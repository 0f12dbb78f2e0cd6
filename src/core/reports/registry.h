#pragma once
// The reports the program offers, listed once for the windows and the command line.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reports/document.h"
#include "reports/report_input.h"

namespace vmx::reports {

enum class ReportSource {
    Records,  // decoded measurements of the selection
    Tree,     // the rows of the plant tree
};

struct ReportKind {
    std::string_view id;       // command-line name: "balancing", "alignment", ...
    std::string_view nameKey;  // text key of the name shown to the user
    ReportSource source = ReportSource::Records;
    std::vector<int> kinds;  // measurement kinds it prints (Records)
    std::function<Document(const ReportInput&)> build;

    std::string Name() const;
    bool Accepts(int kind) const;
};

std::span<const ReportKind> AllReports();
// Nullptr when there is no report of that id.
const ReportKind* FindReport(std::string_view id);
// The report the main window's "Print" gives a measurement kind; nullptr for a kind without one
// (time signals among them).
const ReportKind* ReportOfKind(int kind);

}  // namespace vmx::reports
