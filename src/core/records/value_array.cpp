/*
 * Manages the storage behind a record's value arrays: moving one array to a new buffer, dividing
 * one block among several arrays, and zeroing what a decoder leaves unwritten.
 */
#include "records/value_array.h"

namespace vmx::records {

void ValueArray::Reallocate(std::size_t n, std::size_t keep) {
    std::shared_ptr<double[]> fresh = std::make_shared_for_overwrite<double[]>(n);
    std::copy_n(data_, std::min(keep, size_), fresh.get());
    // Replaced only after the copy, since data_ still points into the old storage until then.
    storage_ = std::move(fresh);
    data_ = storage_.get();
    capacity_ = n;
}

void SizeTogether(std::span<ValueArray* const> arrays, std::size_t n) {
    const bool roomy = std::all_of(arrays.begin(), arrays.end(), [n](const ValueArray* a) { return a->capacity_ >= n; });
    if (!roomy) {
        const std::shared_ptr<double[]> block = std::make_shared_for_overwrite<double[]>(arrays.size() * n);
        for (std::size_t i = 0; i < arrays.size(); ++i) {
            ValueArray& a = *arrays[i];
            // Old values are not carried over. Three arrays of 100 values start at 0, 100 and 200
            // in the block.
            a.storage_ = block;
            a.data_ = block.get() + i * n;
            a.capacity_ = n;
        }
    }
    for (ValueArray* a : arrays) a->size_ = n;
}

void ZeroOutside(ValueArray& values, std::size_t from, std::size_t to) {
    const std::size_t size = values.size();
    const std::size_t lo = std::min(from, size);
    const std::size_t hi = std::max(lo, std::min(to, size));
    std::fill(values.begin(), values.begin() + lo, 0.0);
    std::fill(values.begin() + hi, values.end(), 0.0);
}

}  // namespace vmx::records
