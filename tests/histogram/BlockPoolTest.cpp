// The pools of blocks for tables and read buffers: blocks that do not
// overlap, come back for reuse instead of growing the pool, and start all
// zero when fresh.

#include "histogram/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace rgbhist::histogram {
namespace {

constexpr std::size_t kMany = 40;  // more than one chunk's blocks of either size

std::set<std::uintptr_t> Addresses(const std::vector<PooledBlock>& blocks) {
  std::set<std::uintptr_t> addresses;
  for (const PooledBlock& block : blocks) addresses.insert(reinterpret_cast<std::uintptr_t>(block.Data()));
  return addresses;
}

class Pools : public testing::TestWithParam<bool> {};  // with huge pages or without

TEST_P(Pools, BlocksDoNotOverlapAndAreReused) {
  BlockPool pool(BlockPool::kTableBytes, GetParam());
  std::vector<PooledBlock> blocks;
  for (std::size_t i = 0; i < kMany; ++i) blocks.emplace_back(pool);
  const std::set<std::uintptr_t> first = Addresses(blocks);
  ASSERT_EQ(first.size(), kMany);
  for (auto at = first.begin(); std::next(at) != first.end(); ++at) {
    EXPECT_GE(*std::next(at) - *at, BlockPool::kTableBytes);
    EXPECT_EQ(*at % alignof(std::max_align_t), 0u);
  }
  // Every byte of every block may be written.
  for (const PooledBlock& block : blocks) std::memset(block.Data(), 0xA5, BlockPool::kTableBytes);
  blocks.clear();
  for (std::size_t i = 0; i < kMany; ++i) blocks.emplace_back(pool);
  EXPECT_EQ(Addresses(blocks), first);
}

TEST(BlockPool, ABlockMovesWithItsOwner) {
  BlockPool pool(BlockPool::kBufferBytes, false);
  PooledBlock a(pool);
  void* const data = a.Data();
  PooledBlock b(std::move(a));
  EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): the moved-from block is empty
  EXPECT_EQ(b.Data(), data);
  PooledBlock c(pool);
  c = std::move(b);  // c's own block goes back
  EXPECT_EQ(c.Data(), data);
  const PooledBlock d(pool);
  const PooledBlock e(pool);
  EXPECT_NE(d.Data(), data);
  EXPECT_NE(e.Data(), data);
}

TEST_P(Pools, FreshBlocksAreZero) {
  BlockPool pool(BlockPool::kBufferBytes, GetParam());
  std::vector<PooledBlock> blocks;
  for (std::size_t i = 0; i < kMany; ++i) blocks.emplace_back(pool);
  for (const PooledBlock& block : blocks) {
    const auto* bytes = static_cast<const std::uint8_t*>(block.Data());
    EXPECT_TRUE(std::all_of(bytes, bytes + BlockPool::kBufferBytes, [](std::uint8_t b) { return b == 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(HugePages, Pools, testing::Bool());

TEST(ScratchBuffer, HoldsWhatItIsAskedForBeyondABlock) {
  for (const std::size_t bytes : {std::size_t{1}, BlockPool::kBufferBytes, 3 * BlockPool::kBufferBytes + 5}) {
    const ScratchBuffer buffer(bytes);
    std::memset(buffer.Data(), 0x5A, bytes);
    EXPECT_EQ(buffer.Data()[bytes - 1], 0x5A);
  }
}

}  // namespace
}  // namespace rgbhist::histogram
