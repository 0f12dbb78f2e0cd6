// Tree nodes live in slabs of their own. A large tree is a million nodes; one heap allocation
// each (and the page faults behind them) cost more than reading their rows from the database.
// Slabs that empty are given back, except one kept for the next nodes.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "tree/plant_tree.h"

namespace vmx::tree {

namespace {

constexpr std::size_t kSlabBytes = std::size_t{2} << 20;  // the size and alignment of a slab
constexpr std::size_t kCellBytes = (sizeof(TreeNode) + alignof(std::max_align_t) - 1) /
                                   alignof(std::max_align_t) * alignof(std::max_align_t);

struct FreeCell {
    FreeCell* next;
};

struct Slab {
    Slab* prev = nullptr;  // in the list of slabs with room
    Slab* next = nullptr;
    bool listed = false;
    FreeCell* freed = nullptr;  // cells given back
    std::size_t live = 0;       // cells handed out and not given back
    std::size_t bumped = 0;     // cells handed out of the untouched rest
};

constexpr std::size_t kHeaderBytes = (sizeof(Slab) + kCellBytes - 1) / kCellBytes * kCellBytes;
constexpr std::size_t kCells = (kSlabBytes - kHeaderBytes) / kCellBytes;

class NodePool {
public:
    void* Allocate() {
        std::lock_guard lock(mutex_);
        Slab* s = roomy_;
        if (s == nullptr) {
            s = NewSlab();
            Link(s);
        }
        if (s == spare_) spare_ = nullptr;
        void* p;
        if (s->freed != nullptr) {
            p = s->freed;
            s->freed = s->freed->next;
        } else {
            p = reinterpret_cast<std::byte*>(s) + kHeaderBytes + s->bumped++ * kCellBytes;
        }
        ++s->live;
        if (s->freed == nullptr && s->bumped == kCells) Unlink(s);
        return p;
    }

    void Free(void* p) noexcept {
        std::lock_guard lock(mutex_);
        auto* s = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~(kSlabBytes - 1));
        auto* cell = static_cast<FreeCell*>(p);
        cell->next = s->freed;
        s->freed = cell;
        --s->live;
        if (s->live == 0 && spare_ != nullptr && spare_ != s) {
            if (s->listed) Unlink(s);
            s->~Slab();
            ::operator delete(static_cast<void*>(s), std::align_val_t{kSlabBytes});
            return;
        }
        if (s->live == 0) spare_ = s;
        if (!s->listed) Link(s);
    }

private:
    static Slab* NewSlab() {
        void* memory = ::operator new(kSlabBytes, std::align_val_t{kSlabBytes});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        // One page fault per slab instead of one per 4 KB; only a hint.
        ::madvise(memory, kSlabBytes, MADV_HUGEPAGE);
#endif
        return new (memory) Slab;
    }
    void Link(Slab* s) {
        s->prev = nullptr;
        s->next = roomy_;
        if (roomy_ != nullptr) roomy_->prev = s;
        roomy_ = s;
        s->listed = true;
    }
    void Unlink(Slab* s) {
        if (s->prev != nullptr) s->prev->next = s->next;
        if (s->next != nullptr) s->next->prev = s->prev;
        if (roomy_ == s) roomy_ = s->next;
        s->prev = s->next = nullptr;
        s->listed = false;
    }

    std::mutex mutex_;
    Slab* roomy_ = nullptr;  // slabs with a free cell or an untouched rest
    Slab* spare_ = nullptr;  // an empty slab kept
};

// Never destroyed: nodes of static objects may outlive any order of destruction.
NodePool& Pool() {
    static NodePool* pool = new NodePool;
    return *pool;
}

}  // namespace

void* TreeNode::operator new(std::size_t size) {
    if (size != sizeof(TreeNode)) return ::operator new(size);
    return Pool().Allocate();
}

void TreeNode::operator delete(void* p, std::size_t size) noexcept {
    if (p == nullptr) return;
    if (size != sizeof(TreeNode)) {
        ::operator delete(p);
        return;
    }
    Pool().Free(p);
}

}  // namespace vmx::tree
