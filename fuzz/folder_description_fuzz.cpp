// upperlvl.fld: any bytes as a folder description file, read raw and after loading.
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/file_loader.h"
#include "device/folder_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vmx::device;
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto d = ParseFolderDescription(bytes)) {
        for (const auto& name : d->Levels())
            if (name.size() > kFolderNameSize) __builtin_trap();
        (void)BuildFolderDescription(*d);
    }
    if (auto f = LoadMeasurementFile(FileKindFolder, bytes, 0.0)) (void)ParseFolderDescription(f->Data);
    return 0;
}
