/*
 * Maps anonymous read-write pages below 4 GiB with mmap, either at a page-aligned address without
 * replacing existing mappings or anywhere through MAP_32BIT. Each mapping's page-rounded length
 * goes into a process-wide registry guarded by a mutex, so munmap gets the right length and only
 * registered bases are unmapped. LowMemoryBlocks adds a per-owner map of requested sizes and
 * releases what remains when destroyed. LowMemoryBytes owns one copied buffer and releases it on
 * destruction or move-assignment.
 */
#include "platform/low_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace fernwick::platform {
namespace {

// Kept 64-bit so a base plus a length can reach exactly 4 GiB without wrapping.
constexpr std::uint64_t kAddressLimit = std::uint64_t{1} << 32;

// Every block given out, by base, with its length in whole pages; the
// release needs the length, and only these bases may be released.
class BlockRegistry {
public:
    void add(Address base, std::size_t length)
    {
        const std::lock_guard lock(mutex_);
        // A base given out again after its release replaces its old entry.
        blocks_[base] = length;
    }

    // The length of the block at `base`, taken out of the registry; 0 when unknown.
    std::size_t take(Address base)
    {
        const std::lock_guard lock(mutex_);
        const auto found = blocks_.find(base);
        if (found == blocks_.end())
            return 0;
        const std::size_t length = found->second;
        blocks_.erase(found);
        return length;
    }

private:
    std::mutex mutex_;
    std::map<Address, std::size_t> blocks_;
};

BlockRegistry& registry()
{
    // Function-local static, built on first use with thread-safe initialisation.
    static BlockRegistry blocks;
    return blocks;
}

std::size_t page_size()
{
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

bool below_limit(const void* start, std::size_t length)
{
    // A block may end exactly at 4 GiB: start 0xFFFFF000 with length 0x1000 passes.
    return reinterpret_cast<std::uintptr_t>(start) + length <= kAddressLimit;
}

void* map_at(Address address, std::size_t length)
{
    // Refused before mmap: an unaligned address, or a range past 4 GiB, e.g. 0xFFFFF000 + 0x2000 =
    // 0x100001000.
    if (address % page_size() != 0 || address + std::uint64_t{length} > kAddressLimit)
        return nullptr;
    // MAP_FIXED_NOREPLACE makes mmap fail rather than replace a mapping in the range, so an
    // overlapping request gives nullptr.
    void* start = mmap(at(address), length, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (start == MAP_FAILED)
        return nullptr;
    // A kernel that does not know MAP_FIXED_NOREPLACE takes the address as a hint only.
    if (start != at(address)) {
        munmap(start, length);
        return nullptr;
    }
    return start;
}

void* map_anywhere(std::size_t length)
{
    // MAP_32BIT asks for a low mapping on x86-64; the check below enforces the 4 GiB limit
    // whatever address comes back.
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (start == MAP_FAILED)
        return nullptr;
    if (!below_limit(start, length)) {
        munmap(start, length);
        return nullptr;
    }
    return start;
}

} // namespace

Address allocate_low_memory(Address address, std::uint32_t size)
{
    if (size == 0)
        return 0;
    // Rounds up to whole pages: with 4096-byte pages, size 0x3001 becomes 0x4000. The size is
    // widened first, so the sum cannot wrap.
    const std::size_t length = (std::size_t{size} + page_size() - 1) / page_size() * page_size();
    void* start = address != 0 ? map_at(address, length) : map_anywhere(length);
    if (start == nullptr)
        return 0;
    const Address base = address_of(start);
    registry().add(base, length);
    return base;
}

bool release_low_memory(Address base)
{
    // take removes the entry, so a second release of the same base finds length 0 and returns
    // false.
    const std::size_t length = registry().take(base);
    return length != 0 && munmap(at(base), length) == 0;
}

LowMemoryBlocks::~LowMemoryBlocks()
{
    for (const auto& [base, size] : blocks_)
        release_low_memory(base);
}

Address LowMemoryBlocks::allocate(Address address, std::uint32_t size)
{
    const Address base = allocate_low_memory(address, size);
    // Records the size asked for, not the page-rounded length the registry keeps; size_of reports
    // this one.
    if (base != 0)
        blocks_[base] = size;
    return base;
}

bool LowMemoryBlocks::release(Address base)
{
    // Only a base held here is released, so a block of another owner's is left alone.
    return blocks_.erase(base) != 0 && release_low_memory(base);
}

std::uint32_t LowMemoryBlocks::size_of(Address base) const
{
    const auto found = blocks_.find(base);
    return found == blocks_.end() ? 0 : found->second;
}

LowMemoryBytes::LowMemoryBytes(std::span<const std::uint8_t> bytes)
{
    // An empty span leaves address and size 0, which the destructor's release rejects as unknown.
    if (bytes.empty())
        return;
    // A size of 4 GiB or more cannot fit the 32-bit size, so it is refused before the narrowing
    // cast.
    if (bytes.size() >= kAddressLimit)
        throw std::bad_alloc();
    address_ = allocate_low_memory(0, static_cast<std::uint32_t>(bytes.size()));
    if (address_ == 0)
        throw std::bad_alloc();
    size_ = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(at(address_), bytes.data(), bytes.size());
}

LowMemoryBytes LowMemoryBytes::zero_terminated(std::string_view text)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
    std::vector<std::uint8_t> bytes(first, first + text.size());
    bytes.push_back(0);
    return LowMemoryBytes(bytes);
}

LowMemoryBytes::~LowMemoryBytes()
{
    release_low_memory(address_);
}

LowMemoryBytes::LowMemoryBytes(LowMemoryBytes&& other) noexcept
    : address_(std::exchange(other.address_, 0)), size_(std::exchange(other.size_, 0))
{
}

LowMemoryBytes& LowMemoryBytes::operator=(LowMemoryBytes&& other) noexcept
{
    if (this != &other) {
        // The current block is released before the other's is taken over; the self-check stops a
        // self-move from releasing the block it would keep.
        release_low_memory(address_);
        address_ = std::exchange(other.address_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

} // namespace fernwick::platform
