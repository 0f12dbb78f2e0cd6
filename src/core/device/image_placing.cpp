/*
 * Turns an analyser's memory image into database rows. The placing walks the directory route by
 * route, finds or creates plant, workshop, route and point from the top down, since each lookup
 * needs the id of its parent, and then converts the point's head records one at a time. Nodes and
 * measurements are written under one transaction that is committed at the very end. A separate
 * check reads the image without touching the database and supplies the counts and the message
 * about routes that lack a description.
 */
#include "device/image_placing.h"

#include <algorithm>
#include <array>
#include <map>

#include "app/log.h"
#include "app/texts.h"
#include "base/byte_order.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "records/measurement_name.h"
#include "records/node_data.h"
#include "storage/placing_rows.h"
#include "storage/write_transaction.h"

namespace vmx::device {
namespace {

using records::DataKindApfc;
using records::DataKindBalance;
using records::DataKindFft;
using records::DataKindOctave;
using records::DataKindSignal;

// The kinds stored as a settings block followed by converted values, with header byte 15 set.
// Balance and Apfc readings pass through the conversion too, but are stored without that block and
// with byte 15 at 0.
bool IsConvertedKind(int type) { return type == DataKindOctave || type == DataKindFft || type == DataKindSignal; }

// HEADER as it is stored: byte 15 says whether the values were converted to doubles.
std::array<std::uint8_t, records::kHeaderSize> StoredHeader(const ImageRecord& head) {
    std::array<std::uint8_t, records::kHeaderSize> h{};
    const auto src = head.Header();
    std::copy_n(src.begin(), std::min(h.size(), src.size()), h.begin());
    h[15] = IsConvertedKind(head.Type()) ? 1 : 0;
    return h;
}

// Finds nodes by name or creates them. An empty name makes an automatically named node, made
// once per parent within one placing so that everything without a name lands together.
class NodeFinder {
public:
    NodeFinder(storage::PlacingRows& rows, PlacingResult& result) : rows_(rows), result_(result) {}

    // Parents must be resolved first, as parentId is part of both the search and the key for
    // unnamed nodes. Two routes without a workshop name under one plant share a single automatic
    // workshop; under two plants they get one each. Without the map, each unnamed request would
    // create another node.
    std::int64_t Get(int level, std::int64_t parentId, const std::string& name) {
        if (name.empty()) {
            const auto key = std::make_pair(level, parentId);
            if (auto it = untitled_.find(key); it != untitled_.end()) return it->second;
            const std::int64_t id = Create(level, parentId, rows_.AutoName(level));
            untitled_.emplace(key, id);
            return id;
        }
        if (auto id = rows_.FindChild(level, parentId, name)) return *id;
        return Create(level, parentId, name);
    }

private:
    std::int64_t Create(int level, std::int64_t parentId, const std::string& name) {
        ++result_.nodesCreated;
        return rows_.CreateChild(level, parentId, name);
    }

    storage::PlacingRows& rows_;
    PlacingResult& result_;
    std::map<std::pair<int, std::int64_t>, std::int64_t> untitled_;
};

}  // namespace

std::optional<records::MeasurementRow> ImageMeasurementRow(const MemoryImage& image, const ImageRecord& head,
                                                           std::string_view serialText, bool noiseReduction) {
    const auto when = head.Timestamp();
    if (!when) return std::nullopt;
    const int type = head.Type();
    auto header = StoredHeader(head);

    records::MeasurementRow m;
    // The name is built from the header before the conversion changes bytes 4 and 5.
    // PlaceMemoryImage builds its name from the same header for the duplicate check, so both must
    // keep to this state or the check would look for a name that is not the one stored.
    m.name = records::MeasurementName(type, header, *when);
    m.kind = type;
    m.alarm = 1;
    m.creationDate = *when;
    m.dataRemark = head.Comment();

    std::vector<std::uint8_t> raw = image.RawData(head);
    if (IsConvertedKind(type) || type == DataKindBalance || type == DataKindApfc) {
        // The readings are loaded as the instrument gave them, then converted.
        auto readingHeader = header;
        // Byte 15 would mark the values as doubles already, but the image still holds raw
        // readings, so the loading copy has it cleared. The header that gets stored keeps its own
        // byte 15.
        readingHeader[15] = 0;
        records::MeasurementRow stored;
        stored.kind = type;
        stored.header.assign(readingHeader.begin(), readingHeader.end());
        stored.data = raw;
        records::TNodeData rec;
        rec.Level = 4;
        records::LoadMeasurement(stored, rec);
        std::vector<std::uint8_t> values = records::ConvertForStorage(rec, serialText, noiseReduction);
        // Only this word is taken over from the converted record; the rest of the stored header
        // stays as the image gave it.
        header[4] = rec.Header[4];
        header[5] = rec.Header[5];
        if (IsConvertedKind(type)) {
            // The settings block read with the image is the record's calibration block.
            std::vector<std::uint8_t> data(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(
                                                                   std::min(raw.size(), records::kCalibrationSize)));
            // Raw data shorter than the block is filled up with zeros, so the converted values
            // start at kCalibrationSize whatever the length of the input.
            data.resize(records::kCalibrationSize, 0);
            data.insert(data.end(), values.begin(), values.end());
            m.data = std::move(data);
        } else {
            m.data = std::move(values);
        }
    } else {
        m.data = std::move(raw);
    }
    m.header.assign(header.begin(), header.end());
    return m;
}

PlacingResult PlaceMemoryImage(storage::TdmData& ctx, std::span<const std::uint8_t> bytes,
                               const ImagePlacingOptions& options) {
    PlacingResult result;
    result.placed = true;
    const MemoryImage image(bytes);
    const std::vector<DirectoryEntry> directory = image.Directory();

    storage::WriteTransaction tx(ctx);
    storage::PlacingRows rows(ctx);
    NodeFinder nodes(rows, result);
    for (const DirectoryEntry& route : directory) {
        if (!route.IsRoute()) continue;
        std::string plant = options.defaultPlant;
        std::string workshop = options.defaultWorkshop;
        // A description replaces both defaults together. If it leaves a name empty, the node
        // becomes an untitled one and the default is not used.
        if (auto d = image.FindRouteDescription(route.Route)) {
            plant = d->Plant;
            workshop = d->Workshop;
        }
        const std::int64_t plantId = nodes.Get(0, 0, plant);
        const std::int64_t workshopId = nodes.Get(1, plantId, workshop);
        const std::int64_t routeId = nodes.Get(2, workshopId, route.Name);

        for (const DirectoryEntry& point : directory) {
            // Points are tied to their route by its number, not by their place in the directory,
            // hence the full pass over the directory for each route.
            if (!point.IsPoint() || point.Route != route.Route) continue;
            const std::int64_t pointId = nodes.Get(3, routeId, point.Name);
            for (const ImageRecord& head : image.Measurements(point.Point, point.Route)) {
                const auto when = head.Timestamp();
                if (!when) {
                    // Without a date the measurement can be neither named nor dated.
                    app::Log("Measurement record " + std::to_string(head.Index) + " has no valid date; skipped");
                    ++result.measurementsSkipped;
                    continue;
                }
                const std::string name = records::MeasurementName(head.Type(), StoredHeader(head), *when);
                // Checked before the conversion, so that a measurement already held costs no more
                // than a name lookup.
                if (rows.FindChild(4, pointId, name)) {
                    ++result.measurementsSkipped;
                    continue;
                }
                auto row = ImageMeasurementRow(image, head, options.serialText, options.noiseReduction);
                if (!row) continue;
                // Named in another language by an earlier placing: the same measurement all the same.
                if (row->creationDate &&
                    rows.FindSameMeasurement(pointId, row->kind, *row->creationDate, row->header, row->data)) {
                    ++result.measurementsSkipped;
                    continue;
                }
                // The row comes back without its point, so the id has to be set before the row is
                // added.
                row->pointId = pointId;
                rows.AddMeasurement(*row);
                ++result.measurementsAdded;
            }
        }
    }
    // An exception thrown before this point leaves the transaction uncommitted, and the counts in
    // result are lost with it.
    tx.Commit();
    return result;
}

std::string ImageCheck::StatusText() const {
    return app::TrF("strReadTotalNodesRecords", {nodes, records});
}

std::string ImageCheck::Message() const {
    // An empty text tells the caller that there is nothing to show. Otherwise the route names
    // stand between two fixed sentences, each quoted on a line of its own.
    if (routesWithoutDescription.empty()) return {};
    std::string text = app::Tr("strReadCompletedFound");
    for (const auto& name : routesWithoutDescription) text += "\r\n\"" + name + "\"";
    text += "\r\n" + app::Tr("strReadSelectWorkshop");
    return text;
}

ImageCheck CheckImage(std::span<const std::uint8_t> bytes) {
    const MemoryImage image(bytes);
    ImageCheck check;
    for (const DirectoryEntry& e : image.Directory()) {
        if (e.Free()) continue;
        ++check.nodes;
        // These are the routes that PlaceMemoryImage would put under the default plant and
        // workshop.
        if (e.IsRoute() && !image.FindRouteDescription(e.Route)) check.routesWithoutDescription.push_back(e.Name);
    }
    check.records = static_cast<int>(image.Measurements().size());
    return check;
}

}  // namespace vmx::device
