// upperlvl.fld: any bytes as a folder description file, read raw and after loading.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/oem_text.h"
#include "device/file_loader.h"
#include "device/folder_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vmx::device;
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto d = ParseFolderDescription(bytes)) {
        // Names are text of at most 30 characters, whatever the bytes were.
        for (const auto& name : d->Levels())
            if (!vmx::base::IsValidUtf8(name) || vmx::base::Utf8Length(name) > kFolderNameSize) __builtin_trap();
        (void)BuildFolderDescription(*d);
    }
    if (auto f = LoadMeasurementFile(FileKindFolder, bytes, 0.0)) (void)ParseFolderDescription(f->Data);
    return 0;
}
