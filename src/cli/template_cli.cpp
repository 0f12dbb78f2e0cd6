// template show / set: the task parameters of a measurement template, by the names of the
// controls of its parameter pages.
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "app/texts.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "cli/cli_context.h"
#include "device/device_kinds.h"
#include "device/template_params.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"
#include "base/plant_levels.h"
#include "tree/node_paths.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;
namespace dev = vmx::device;

// The template a path names: a measurement row marked as a template.
struct TemplateRow {
    // Declared before the row and kept with it, because the set command writes back through the
    // same context it read from.
    storage::TdmData context{"Session_template", "VELMRX_TEMPLATE"};
    records::MeasurementRow row;

    // Either yields a loaded template row or throws. The folder is checked first, then the context
    // is pointed at it, and only then can the path be resolved.
    TemplateRow(const fs::path& folder, const std::string& path) {
        RequireDatabase(folder);
        context.SetFolder(folder);
        const auto key = tree::ResolveNodePath(context, path);
        if (!key) throw Error(app::TrF("strTreeNodeNotFound", {path}));
        // The id is looked up as a measurement only if the path ends at that level. Any other
        // level gives an empty result and the same error as a measurement without the template
        // mark.
        auto found = key->level == kLevelMeasurement ? storage::ReadMeasurementRow(context, key->id) : std::nullopt;
        if (!found || !found->isTemplate) throw Error(app::TrF("strTemplateNotTemplate", {path}));
        row = std::move(*found);
    }
    // Builds a new object from the stored kind, header and data on each call. Edits made to it
    // reach the database only when the caller copies its bytes into a row.
    dev::TemplateParams Params() const { return dev::TemplateParams(row.kind, row.header, row.data); }
};

// Serves both commands, so set answers with the same shape as show, holding the edited values.
nlohmann::json ShowJson(const std::string& path, const dev::TemplateParams& p) {
    nlohmann::json pages = nlohmann::json::array();
    for (dev::ParamPage page : p.Pages()) pages.push_back(std::string(dev::ParamPageName(page)));
    nlohmann::json fields = nlohmann::json::object();
    // Fields are keyed by name, and a JSON object of this library sorts its keys. The order of the
    // pages is therefore lost here, which is why each field carries its page.
    for (const dev::ParamField* f : p.Fields()) {
        nlohmann::json j = {{"page", std::string(dev::ParamPageName(f->page))},
                            {"value", p.Value(*f)},
                            {"text", p.Text(*f)},
                            {"enabled", p.Enabled(*f)}};
        // Choices list their texts and numbers carry their limits; the remaining kinds get
        // neither, so a reader must not expect these keys on each field.
        if (f->kind == dev::ParamKind::Choice) {
            nlohmann::json choices = nlohmann::json::array();
            for (std::string_view c : f->choices) choices.push_back(std::string(c));
            j["choices"] = choices;
        } else if (f->kind == dev::ParamKind::Integer || f->kind == dev::ParamKind::Real) {
            j["min"] = f->min;
            j["max"] = f->max;
        }
        fields[std::string(f->name)] = j;
    }
    nlohmann::json j = {{"path", path},
                        {"type", p.Type()},
                        {"deviceKind", p.DeviceKind()},
                        {"device", dev::DeviceKindName(p.DeviceKind())},
                        {"pages", pages},
                        {"fields", fields},
                        {"header", Hex(p.Header())}};
    // Follows the same style test as the write in the set command: a T58k-style template has its
    // task block neither shown as a description nor saved.
    if (!p.T58kStyle() && dev::HasParameterPages(p.Type())) j["description"] = p.Description();
    return j;
}

// FIELD=VALUE; "device" sets the target instrument, "description" the task block.
void Apply(dev::TemplateParams& p, const std::string& assignment) {
    // Splits at the first "=", so a value may contain more of them: "description=a=b" sets the
    // text "a=b". A missing "=" or an empty name is refused.
    const auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) throw Error(app::TrF("strTemplateFieldUnknown", {assignment}));
    const std::string field = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);
    if (field == "device") {
        int kind = -1;
        // The whole value must be a decimal integer. "2x" stops before the end, and an empty value
        // or "+2" fails to parse, so all three raise the error.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), kind);
        if (ec != std::errc() || end != value.data() + value.size())
            throw Error(app::TrF("strTemplateFieldNumber", {field, value}));
        p.SetDeviceKind(kind);
    } else if (field == "description") {
        p.SetDescription(value);
    } else {
        // Any other name is passed on with its raw text, since how to read it depends on the kind
        // of the field.
        p.SetText(field, value);
    }
}

}  // namespace

void AddTemplateCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto* cmd = app.add_subcommand("template", "The task parameters of measurement templates");
    // Exactly one subcommand must be given, so show and set can share one set of arguments without
    // mixing their values.
    cmd->require_subcommand(1);
    struct Args {
        std::string db, path;
        std::vector<std::string> assignments;
        bool json = false;
    };
    auto args = std::make_shared<Args>();

    auto* show = cmd->add_subcommand("show", "Every parameter of a template by its control name, with the raw HEADER (JSON)");
    show->add_option("DB", args->db, "Database folder")->required();
    show->add_option("PATH", args->path, "The template's path (plant/workshop/route/point/name or #4:ID)")->required();
    show->add_flag("--json", args->json, "JSON output (the only form)");
    show->callback([&ctx, run, args] {
        (void)ctx;
        // The inner lambda refers to the captured arguments by reference, so run has to call it
        // before this callback returns.
        run([&] {
            const TemplateRow t(args->db, args->path);
            PrintJson(ShowJson(args->path, t.Params()));
        });
    });

    auto* set = cmd->add_subcommand("set", "Set parameters of a template (FIELD=VALUE ...), checked against their ranges");
    set->add_option("DB", args->db, "Database folder")->required();
    set->add_option("PATH", args->path, "The template's path")->required();
    set->add_option("ASSIGNMENTS", args->assignments,
                    "FIELD=VALUE: a field as `template show` names it (a choice by its text or index, a flag "
                    "on/off), device=KIND or description=TEXT")
        ->required();
    set->callback([&ctx, run, args] {
        (void)ctx;
        run([&] {
            TemplateRow t(args->db, args->path);
            dev::TemplateParams p = t.Params();
            // Checked ahead of the assignments, so a template type without parameter pages is
            // refused even for device= alone.
            if (!dev::HasParameterPages(p.Type())) throw Error(app::Tr("strTemplateNoPages"));
            // Every assignment is checked before anything is written.
            for (const std::string& a : args->assignments) Apply(p, a);
            // Starts from the stored row, so whatever is not replaced below, such as its id and
            // kind, goes back as it was read.
            records::MeasurementRow row = t.row;
            row.header.assign(p.Header().begin(), p.Header().end());
            // The stored creation date is not handed back with the edited row.
            row.creationDate.reset();
            // A T58k-style row keeps the data bytes it was read with; for the others the edited
            // task block replaces them whole.
            if (!p.T58kStyle()) row.data.assign(p.TaskBlock().begin(), p.TaskBlock().end());
            // A false result is reported as a node not found, just like a path that does not
            // resolve.
            if (!storage::ReplaceMeasurement(t.context, row.id, row)) throw Error(app::TrF("strTreeNodeNotFound", {args->path}));
            // Reached only after the write succeeded. It prints the parameters held in memory and
            // does not read the row again.
            PrintJson(ShowJson(args->path, p));
        });
    });
}

}  // namespace vmx::cli
