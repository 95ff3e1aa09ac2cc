#include "core/memory/JsonArena.h"

#include "core/memory/HugePages.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace pemu {

namespace {

// One bit per block-sized stretch of the address space (47 bits: what user programs get on the
// systems we run on), set while an arena's block is there. Pages of it never written stay
// unmapped, so the table costs a few pages at most.
constexpr unsigned kAddressBits = 47;
constexpr unsigned kBlockBits = 21;
static_assert((std::size_t(1) << kBlockBits) == JsonArena::kBlock);
constexpr std::size_t kStretches = std::size_t(1) << (kAddressBits - kBlockBits);
std::atomic<std::uint64_t> blockTable[kStretches / 64];

// Requests above this are left to the ordinary allocator: a block would be mostly wasted.
constexpr std::size_t kLargestPiece = JsonArena::kBlock / 8;

bool inTable(std::uintptr_t address)
{
    return (address >> kAddressBits) == 0;
}

void mark(const char* block, bool present)
{
    const std::uintptr_t stretch = reinterpret_cast<std::uintptr_t>(block) >> kBlockBits;
    const std::uint64_t bit = std::uint64_t(1) << (stretch % 64);
    if (present)
        blockTable[stretch / 64].fetch_or(bit, std::memory_order_release);
    else
        blockTable[stretch / 64].fetch_and(~bit, std::memory_order_release);
}

}  // namespace

thread_local JsonArenaScope::Cursor JsonArenaScope::t_cursor;

JsonArena::~JsonArena()
{
    for (char* block : m_blocks) {
        mark(block, false);
        ::operator delete(block, std::align_val_t(kBlock));
    }
}

bool JsonArena::owns(const void* p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    if (!inTable(address))
        return false;
    const std::uintptr_t stretch = address >> kBlockBits;
    return (blockTable[stretch / 64].load(std::memory_order_acquire) >> (stretch % 64)) & 1;
}

JsonArena* JsonArena::current()
{
    return JsonArenaScope::t_cursor.arena;
}

char* JsonArena::newBlock()
{
    auto* block = static_cast<char*>(::operator new(kBlock, std::align_val_t(kBlock)));
    if (!inTable(reinterpret_cast<std::uintptr_t>(block))) {
        ::operator delete(block, std::align_val_t(kBlock));
        return nullptr;
    }
    // Filled whole, one after the other: a block in huge pages costs one fault instead of 512,
    // which halves the time a large catalog takes to read.
    preferHugePages(block, kBlock);
    {
        const std::lock_guard lock(m_mutex);
        m_blocks.push_back(block);
    }
    mark(block, true);
    return block;
}

void* JsonArena::allocate(std::size_t bytes, std::size_t alignment)
{
    if (bytes > kLargestPiece)
        return nullptr;
    JsonArenaScope::Cursor& cursor = JsonArenaScope::t_cursor;
    for (;;) {
        if (cursor.next != nullptr) {
            const auto at = reinterpret_cast<std::uintptr_t>(cursor.next);
            char* start = cursor.next + ((alignment - at % alignment) % alignment);
            if (start + bytes <= cursor.end) {
                cursor.next = start + bytes;
                return start;
            }
        }
        char* block = newBlock();
        if (block == nullptr)
            return nullptr;
        cursor.next = block;
        cursor.end = block + kBlock;
    }
}

std::size_t JsonArena::blockCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_blocks.size();
}

JsonArenaScope::JsonArenaScope(JsonArena* arena) : m_outer(t_cursor)
{
    // A thread's cursor points into the block it took last from the same arena, if any.
    if (arena != m_outer.arena)
        t_cursor = Cursor{arena, nullptr, nullptr};
}

JsonArenaScope::~JsonArenaScope()
{
    if (t_cursor.arena == m_outer.arena)
        m_outer = t_cursor;  // the outer scope goes on from where this one left off
    t_cursor = m_outer;
}

void* allocateJsonNode(std::size_t bytes, std::size_t alignment)
{
    if (JsonArena* arena = JsonArena::current()) {
        if (void* p = arena->allocate(bytes, alignment))
            return p;
    }
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new(bytes, std::align_val_t(alignment));
    return ::operator new(bytes);
}

void freeJsonNode(void* p, std::size_t bytes, std::size_t alignment)
{
    if (p == nullptr || JsonArena::owns(p))
        return;
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(p, bytes, std::align_val_t(alignment));
    else
        ::operator delete(p, bytes);
}

}  // namespace pemu
