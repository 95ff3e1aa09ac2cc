#pragma once

#include <cstddef>
#include <mutex>
#include <type_traits>
#include <vector>

namespace pemu {

// Memory for the nodes of one large parsed document that is then only read, such as a saved
// catalog: its objects, lists and text values are cut from a few large blocks (in huge pages
// where the system has them) instead of taking one allocation each. The first touch of each
// fresh page costs a fault, and those faults were most of a large catalog's read. Nodes are
// never freed one by one: all of the memory goes with the arena, so every holder of a value
// parsed into it keeps the arena alive. Texts longer than the string's own room are still
// allocated on their own.
class JsonArena {
public:
    JsonArena() = default;
    ~JsonArena();
    JsonArena(const JsonArena&) = delete;
    JsonArena& operator=(const JsonArena&) = delete;

    // Whether `p` lies in a block of some live arena (its node is then not freed on its own).
    static bool owns(const void* p);

    // The arena this thread's JSON values are made in, or null for the ordinary allocator.
    static JsonArena* current();

    // Null when the request is better served by the ordinary allocator (a very large list).
    void* allocate(std::size_t bytes, std::size_t alignment);

    std::size_t blockCount() const;

    // Each block is this size and aligned to it, so owns() can tell a block by its address.
    static constexpr std::size_t kBlock = std::size_t(2) << 20;

private:
    friend class JsonArenaScope;
    char* newBlock();

    mutable std::mutex m_mutex;
    std::vector<char*> m_blocks;
};

// While it lives, JSON values made on this thread take their memory from `arena`. Scopes nest.
class JsonArenaScope {
public:
    explicit JsonArenaScope(JsonArena* arena);
    ~JsonArenaScope();
    JsonArenaScope(const JsonArenaScope&) = delete;
    JsonArenaScope& operator=(const JsonArenaScope&) = delete;

private:
    struct Cursor {
        JsonArena* arena = nullptr;
        char* next = nullptr;
        char* end = nullptr;
    };
    friend class JsonArena;
    static thread_local Cursor t_cursor;
    Cursor m_outer;
};

void* allocateJsonNode(std::size_t bytes, std::size_t alignment);
void freeJsonNode(void* p, std::size_t bytes, std::size_t alignment);

// The allocator of every JSON value: the ordinary one, but inside a JsonArenaScope the arena.
template <typename T>
struct JsonAllocator {
    using value_type = T;
    using is_always_equal = std::true_type;

    JsonAllocator() noexcept = default;
    template <typename U>
    JsonAllocator(const JsonAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n) { return static_cast<T*>(allocateJsonNode(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeJsonNode(p, n * sizeof(T), alignof(T)); }

    template <typename U>
    bool operator==(const JsonAllocator<U>&) const noexcept
    {
        return true;
    }
};

}  // namespace pemu
