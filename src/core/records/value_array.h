#pragma once
// The values of one quantity of a decoded record (its X, A, V or S array, the 1/3-octave bands).
// It reads like a std::vector<double>; what differs is where the values live. The arrays a decoder
// fills are sized together (SizeTogether): one allocation for all of them, its values left unset
// where the decoder writes every one anyway. A record opened fresh then asks the heap once instead
// of once per array, and the heap keeps the freed block for the next record instead of handing
// its pages back to the system and faulting them in again on every open.
// Copies own their values.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace vmx::records {

class ValueArray {
public:
    using value_type = double;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = double&;
    using const_reference = const double&;
    using pointer = double*;
    using const_pointer = const double*;
    using iterator = double*;
    using const_iterator = const double*;

    ValueArray() noexcept = default;
    explicit ValueArray(std::size_t n, double value = 0) { assign(n, value); }
    ValueArray(std::initializer_list<double> values) { assign(values.begin(), values.end()); }
    // Implicit, so that a vector's values can be given where an array is set.
    ValueArray(const std::vector<double>& values) { assign(values.begin(), values.end()); }
    ValueArray(const ValueArray& other) { assign(other.begin(), other.end()); }
    ValueArray(ValueArray&& other) noexcept { swap(other); }
    ValueArray& operator=(const ValueArray& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    ValueArray& operator=(ValueArray&& other) noexcept {
        ValueArray(std::move(other)).swap(*this);
        return *this;
    }
    ValueArray& operator=(std::initializer_list<double> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    ~ValueArray() = default;

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::size_t capacity() const noexcept { return capacity_; }
    double* data() noexcept { return data_; }
    const double* data() const noexcept { return data_; }
    double& operator[](std::size_t i) noexcept { return data_[i]; }
    const double& operator[](std::size_t i) const noexcept { return data_[i]; }
    double* begin() noexcept { return data_; }
    double* end() noexcept { return data_ + size_; }
    const double* begin() const noexcept { return data_; }
    const double* end() const noexcept { return data_ + size_; }
    double& front() noexcept { return data_[0]; }
    const double& front() const noexcept { return data_[0]; }
    double& back() noexcept { return data_[size_ - 1]; }
    const double& back() const noexcept { return data_[size_ - 1]; }

    void assign(std::size_t n, double value) {
        if (n > capacity_) Reallocate(n, 0);
        std::fill_n(data_, n, value);
        size_ = n;
    }
    template <std::forward_iterator It>
    void assign(It first, It last) {
        const auto n = static_cast<std::size_t>(std::distance(first, last));
        if (n > capacity_) {
            // The source may be this array's own values: copied before the old storage goes.
            ValueArray fresh;
            fresh.Reallocate(n, 0);
            std::copy(first, last, fresh.data_);
            fresh.size_ = n;
            swap(fresh);
            return;
        }
        std::copy(first, last, data_);
        size_ = n;
    }
    // New values are `value`, 0 unless given, as a vector's.
    void resize(std::size_t n, double value = 0) {
        if (n > capacity_) Reallocate(n, size_);
        if (n > size_) std::fill(data_ + size_, data_ + n, value);
        size_ = n;
    }
    void reserve(std::size_t n) {
        if (n > capacity_) Reallocate(n, size_);
    }
    void push_back(double value) {
        if (size_ == capacity_) Reallocate(std::max<std::size_t>(2 * capacity_, 16), size_);
        data_[size_++] = value;
    }
    // Keeps the storage for the next values.
    void clear() noexcept { size_ = 0; }
    void swap(ValueArray& other) noexcept {
        std::swap(storage_, other.storage_);
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    friend bool operator==(const ValueArray& a, const ValueArray& b) { return std::ranges::equal(a, b); }
    friend bool operator==(const ValueArray& a, const std::vector<double>& b) { return std::ranges::equal(a, b); }

    // Sizes every array of `arrays` to n values, which are left unset for the caller to write.
    // Arrays that already have room for n values keep their storage (a record opened into a kept
    // record); otherwise all of them share one fresh allocation.
    friend void SizeTogether(std::span<ValueArray* const> arrays, std::size_t n);

private:
    // Own storage for n values, the first `keep` values kept.
    void Reallocate(std::size_t n, std::size_t keep);

    std::shared_ptr<double[]> storage_;  // this array's own, or the block it shares with its record's others
    double* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

void SizeTogether(std::span<ValueArray* const> arrays, std::size_t n);

// Sets values [0, from) and [to, size) of `values` to 0: what a decoder that writes [from, to)
// leaves.
void ZeroOutside(ValueArray& values, std::size_t from, std::size_t to);

}  // namespace vmx::records
