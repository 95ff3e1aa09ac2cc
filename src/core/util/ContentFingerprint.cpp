#include "core/util/FastJson.h"
#include "core/util/FastJsonWork.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pemu {

namespace {

// Four independent lanes of multiply-rotate mixing (the xxHash64 round) per block, a final mix
// per block, and the blocks' results folded in order.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kLaneSeeds[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
constexpr std::uint64_t kFoldSeed = kPrime3;
constexpr std::size_t kStripe = 32;

constexpr std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
constexpr std::uint64_t mixRound(std::uint64_t acc, std::uint64_t lane) { return rotl(acc + lane * kPrime2, 31) * kPrime1; }

std::uint64_t load64(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

std::uint64_t avalanche(std::uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

// Mixes the whole stripes from p on; gives where the bytes that make no whole stripe begin.
// The lanes are worked in locals: through memory, every byte loaded could alias them.
const char* mixStripes(std::uint64_t (&lanes)[4], const char* p, const char* end)
{
    std::uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
    while (end - p >= std::ptrdiff_t(kStripe)) {
        a = mixRound(a, load64(p));
        b = mixRound(b, load64(p + 8));
        c = mixRound(c, load64(p + 16));
        d = mixRound(d, load64(p + 24));
        p += kStripe;
    }
    lanes[0] = a;
    lanes[1] = b;
    lanes[2] = c;
    lanes[3] = d;
    return p;
}

std::uint64_t finishBlock(const std::uint64_t (&lanes)[4], const char* tail, std::size_t tailSize, std::uint64_t blockSize)
{
    std::uint64_t hash = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18);
    hash += blockSize;
    const char* p = tail;
    const char* end = tail + tailSize;
    while (end - p >= 8) {
        hash = rotl(hash ^ mixRound(0, load64(p)), 27) * kPrime1 + kPrime3;
        p += 8;
    }
    while (p < end) {
        hash = rotl(hash ^ (std::uint64_t(static_cast<unsigned char>(*p)) * kPrime3), 11) * kPrime1;
        ++p;
    }
    return avalanche(hash);
}

std::uint64_t fingerprintOfBlock(const char* p, std::size_t size)
{
    std::uint64_t lanes[4] = {kLaneSeeds[0], kLaneSeeds[1], kLaneSeeds[2], kLaneSeeds[3]};
    const char* tail = mixStripes(lanes, p, p + size);
    return finishBlock(lanes, tail, std::size_t(p + size - tail), size);
}

std::uint64_t fold(std::uint64_t folded, std::uint64_t block)
{
    return rotl(folded ^ mixRound(0, block), 27) * kPrime1 + kPrime3;
}

}  // namespace

ContentFingerprint::ContentFingerprint()
    : m_lanes{kLaneSeeds[0], kLaneSeeds[1], kLaneSeeds[2], kLaneSeeds[3]}
    , m_folded(kFoldSeed)
{
}

void ContentFingerprint::add(std::string_view bytes)
{
    if (bytes.empty())
        return;  // its data may be null, which memcpy must never be given
    m_size += bytes.size();
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const std::size_t taken = std::min<std::size_t>(left, kBlock - m_blockSize);
        addToBlock(p, taken);
        p += taken;
        left -= taken;
        if (m_blockSize == kBlock)
            foldBlock();
    }
}

void ContentFingerprint::addToBlock(const char* p, std::size_t size)
{
    m_blockSize += size;
    const char* end = p + size;
    if (m_pending > 0) {
        const std::size_t taken = std::min<std::size_t>(kStripe - m_pending, size);
        std::memcpy(m_stripe + m_pending, p, taken);
        m_pending += taken;
        p += taken;
        if (m_pending < kStripe)
            return;
        mixStripes(m_lanes, m_stripe, m_stripe + kStripe);
        m_pending = 0;
    }
    p = mixStripes(m_lanes, p, end);
    m_pending = std::size_t(end - p);
    std::memcpy(m_stripe, p, m_pending);
}

void ContentFingerprint::foldBlock()
{
    m_folded = fold(m_folded, finishBlock(m_lanes, m_stripe, m_pending, m_blockSize));
    std::copy(std::begin(kLaneSeeds), std::end(kLaneSeeds), m_lanes);
    m_blockSize = 0;
    m_pending = 0;
}

std::uint64_t ContentFingerprint::result() const
{
    // The last block, whole or not (also when empty), is folded as well.
    return avalanche(fold(m_folded, finishBlock(m_lanes, m_stripe, m_pending, m_blockSize)) + m_size);
}

std::uint64_t contentFingerprint(std::string_view bytes)
{
    // The first read of a file's fresh copy touches each of its pages for the first time, which
    // costs far more than the mixing: worth several threads for a catalog file.
    const char* data = bytes.data();
    const std::size_t wholeBlocks = bytes.size() / ContentFingerprint::kBlock;
    std::vector<std::uint64_t> blocks(wholeBlocks);
    const auto fingerprintBlocks = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            blocks[i] = fingerprintOfBlock(data + i * ContentFingerprint::kBlock, ContentFingerprint::kBlock);
    };
    const unsigned parts = bytes.size() >= fastjson::kParallelBytes ? fastjson::workerCount() : 1;
    if (parts > 1) {
        fastjson::runParts(parts, [&](unsigned part) {
            fingerprintBlocks(wholeBlocks * part / parts, wholeBlocks * (part + 1) / parts);
        });
    } else {
        fingerprintBlocks(0, wholeBlocks);
    }
    std::uint64_t folded = kFoldSeed;
    for (const std::uint64_t block : blocks)
        folded = fold(folded, block);
    const std::size_t lastBlock = wholeBlocks * ContentFingerprint::kBlock;
    folded = fold(folded, fingerprintOfBlock(data + lastBlock, bytes.size() - lastBlock));
    return avalanche(folded + bytes.size());
}

}  // namespace pemu
