/*
 * Decodes the raw bytes of an analyser's memory into directory entries, measurement records and
 * their data. Construction bounds the record count and indexes the numbered records by point,
 * route and number; later searches scan the records in storage order, and the data of a
 * measurement is put together through the index. The image is viewed, not copied, so its bytes
 * must outlive the MemoryImage and the records taken from it. A separate reader loads such bytes
 * from a file and turns each failure into an Error with its own text.
 */
#include "device/memory_image.h"

#include <algorithm>

#include "base/date_time.h"
#include "base/error.h"
#include "app/texts.h"
#include "base/oem_text.h"
#include "base/regular_file.h"

namespace vmx::device {

namespace {

std::string OemField(std::span<const std::uint8_t> bytes) {
    return base::Trim(base::OemToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

}  // namespace

bool ImageRecord::CountsAsMeasurement() const {
    if (Point() == 0 || Route() == 0 || Number() == 0 || Type() == 0) return false;
    if (Type() == kRouteDescriptionType || !IsHead()) return false;
    return Bytes[9] != 0 || Bytes[10] != 0 || Bytes[11] != 0;
}

std::array<std::uint8_t, 6> ImageRecord::TimeFields() const {
    return {Bytes[6], Bytes[7], Bytes[8], Bytes[9], Bytes[10], Bytes[11]};
}

std::optional<double> ImageRecord::Timestamp() const {
    const auto t = TimeFields();
    base::CivilTime c;
    // 99 gives 1999, while 98 gives 2098 and 5 gives 2005.
    c.year = t[0] > 98 ? 1900 + t[0] : 2000 + t[0];
    c.month = t[1];
    c.day = t[2];
    c.hour = t[3];
    c.minute = t[4];
    c.second = t[5];
    try {
        return base::EncodeDayCount(c);
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::string ImageRecord::Comment() const { return OemField(Bytes.subspan(kHeadCommentOffset, kHeadCommentSize)); }

MemoryImage::MemoryImage(std::span<const std::uint8_t> image) : image_(image) {
    // A partial page declares nothing: 100000 bytes make 3 pages and 768 declared records, of
    // which only (100000 - 32768) / 128 = 525 lie in the image, so 525 is the count.
    const std::size_t declared = image.size() / kImagePageSize * 256;
    const std::size_t present =
        image.size() > kImageDataOffset ? (image.size() - kImageDataOffset) / kImageRecordSize : 0;
    recordCount_ = std::min(declared, present);
    for (std::size_t i = 0; i < recordCount_; ++i) {
        ImageRecord r = Record(i);
        // Heads are indexed together with their continuation records; ContinuationData relies on
        // this when it takes one off the list size.
        if (r.Sequence() != 0) parts_[Key{r.Point(), r.Route(), r.Number()}].push_back(i);
    }
}

std::vector<DirectoryEntry> MemoryImage::Directory() const {
    std::vector<DirectoryEntry> entries;
    for (std::size_t i = 0; i < kDirectoryEntryCount; ++i) {
        const std::size_t off = i * kDirectoryEntrySize;
        // A short image yields just the entries that lie wholly inside it; the full directory
        // takes 239 x 16 = 3824 bytes.
        if (off + kDirectoryEntrySize > image_.size()) break;
        DirectoryEntry e;
        e.Index = i;
        e.Point = image_[off];
        e.Route = image_[off + 1];
        e.Name = OemField(image_.subspan(off + 2, kDirectoryNameSize));
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<DirectoryEntry> MemoryImage::Routes() const {
    auto all = Directory();
    // Filtering leaves Index alone, so each entry still tells its position in the full directory.
    std::erase_if(all, [](const DirectoryEntry& e) { return !e.IsRoute(); });
    return all;
}

std::vector<DirectoryEntry> MemoryImage::PointsOf(std::uint8_t route) const {
    auto all = Directory();
    // IsPoint requires a nonzero route, so asking for route 0 gives an empty list.
    std::erase_if(all, [&](const DirectoryEntry& e) { return !e.IsPoint() || e.Route != route; });
    return all;
}

std::optional<std::uint8_t> MemoryImage::BaudIndex() const {
    if (image_.size() <= kBaudIndexOffset) return std::nullopt;
    return image_[kBaudIndexOffset];
}

std::span<const std::uint8_t> MemoryImage::SettingsBlock() const {
    if (image_.size() < kSettingsBlockOffset + kSettingsBlockSize) return {};
    return image_.subspan(kSettingsBlockOffset, kSettingsBlockSize);
}

ImageRecord MemoryImage::Record(std::size_t i) const {
    // recordCount_ never exceeds what fits in the image, so this check also keeps the subspan
    // below in range.
    if (i >= recordCount_) throw Error("Unexpected end of data");
    return ImageRecord{i, image_.subspan(kImageDataOffset + i * kImageRecordSize, kImageRecordSize)};
}

std::optional<RouteDescription> MemoryImage::FindRouteDescription(std::uint8_t route) const {
    for (std::size_t i = 0; i < recordCount_; ++i) {
        ImageRecord r = Record(i);
        // The point number is not compared, as a description belongs to the whole route; the first
        // match in storage order wins.
        if (r.Route() != route || !r.IsRouteDescription()) continue;
        auto text = r.Bytes.subspan(kHeadCommentOffset, kHeadCommentSize);
        // The two halves are cut before conversion, because a converted character can take several
        // bytes in UTF-8 and byte 20 would no longer be the boundary.
        return RouteDescription{OemField(text.first(20)), OemField(text.subspan(20, 20))};
    }
    return std::nullopt;
}

std::vector<ImageRecord> MemoryImage::Measurements(std::uint8_t point, std::uint8_t route) const {
    std::vector<ImageRecord> found;
    for (std::size_t i = 0; i < recordCount_; ++i) {
        ImageRecord r = Record(i);
        if (r.Point() == point && r.Route() == route && r.CountsAsMeasurement()) found.push_back(r);
    }
    return found;
}

std::vector<ImageRecord> MemoryImage::Measurements() const {
    std::vector<ImageRecord> found;
    for (std::size_t i = 0; i < recordCount_; ++i) {
        ImageRecord r = Record(i);
        if (r.CountsAsMeasurement()) found.push_back(r);
    }
    return found;
}

std::vector<std::uint8_t> MemoryImage::ContinuationData(const ImageRecord& head) const {
    std::vector<std::uint8_t> data;
    auto it = parts_.find(Key{head.Point(), head.Route(), head.Number()});
    if (it == parts_.end() || it->second.size() < 2) return data;
    // One entry is taken to be the head, so 4 indexed records give 3 parts and a buffer of 366
    // bytes, zeroed so that gaps read as zeros.
    const std::size_t count = it->second.size() - 1;
    data.assign(count * kImageRecordDataSize, 0);
    for (std::size_t index : it->second) {
        const std::size_t seq = Record(index).Sequence();
        // Skips the head and any number that would land outside the buffer: with 3 parts,
        // sequences 2 to 4 are placed and 5 is dropped.
        if (seq < 2 || seq > count + 1) continue;
        auto part = Record(index).Data();
        // Sequence 2 goes to offset 0 and sequence 3 to 122; if a number occurs twice, the record
        // stored later overwrites the earlier one.
        std::copy(part.begin(), part.end(), data.begin() + static_cast<std::ptrdiff_t>((seq - 2) * kImageRecordDataSize));
    }
    return data;
}

std::vector<std::uint8_t> MemoryImage::RawData(const ImageRecord& head) const {
    std::vector<std::uint8_t> data;
    const int type = head.Type();
    if (type > 2 && type != 7 && type != 8) {
        auto settings = SettingsBlock();
        // Zeros stand in for a missing settings block, so the continuation data starts at offset
        // 256 either way.
        if (settings.empty()) data.assign(kSettingsBlockSize, 0);
        else data.assign(settings.begin(), settings.end());
    }
    auto parts = ContinuationData(head);
    data.insert(data.end(), parts.begin(), parts.end());
    return data;
}

std::vector<std::uint8_t> ReadImageFile(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    // Only a complete read returns; every other outcome throws, so a caller never receives partial
    // bytes.
    switch (base::ReadRegularFile(file, kMaxImageSize, bytes)) {
        case base::FileRead::Ok: return bytes;
        case base::FileRead::NotRegular: throw Error(app::TrF("strDeviceImageNotAFile", {file.string()}));
        case base::FileRead::TooLarge:
            throw Error(app::TrF("strDeviceImageTooLarge", {file.string(), static_cast<std::int64_t>(kMaxImageSize)}));
        default: throw Error(app::TrF("strDeviceImageUnreadable", {file.string()}));
    }
}

}  // namespace vmx::device
