// random_test.cpp - a seeded random sequence of inserts, deletes,
// replacements, walks of every mode and searches, each result compared with
// a std::set of the same keys and the whole tree checked after every
// operation (or every ZKVQAT_RBT_CHECK_EVERY operations for long runs).
//
// The seed comes from ZKVQAT_RBT_SEED or the clock and is printed with the
// first fault.  ZKVQAT_RBT_OPS, ZKVQAT_RBT_KEYS and ZKVQAT_RBT_SEEDS set the
// number of operations per seed, the key range and the number of seeds (the
// target rbtree-random-long runs 10^7 operations on 2^16 keys for 4 seeds).
// The default keeps the key range small so that deletes and duplicates hit
// often and the per-operation check stays cheap.
#include <zkvqat/redblacktreeheap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "redblacktreeheap/tree_check.hpp"

namespace {

using rbt_test::CheckTree;
using rbt_test::CompareRec;
using rbt_test::Rec;

uint64_t EnvOr(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 10) : fallback;
}

struct Counts {
  uint64_t inserted = 0, duplicates = 0, deleted = 0, missing = 0, replaced = 0, walks = 0,
           finds = 0, maxSize = 0;
  int maxHeight = 0;
};

// Records released by the final RedBlackTreeDelete; the context is a key
// bound, so the callback can check every record it gets.
uint64_t g_released = 0;
bool g_releasedOutOfRange = false;

void CountRelease(uint32_t keys, void* data) {
  ++g_released;
  if (static_cast<uint32_t>(static_cast<Rec*>(data)->key) >= keys) g_releasedOutOfRange = true;
}

// Runs one seed; a fault stops the run through a fatal assertion.
void RunSeed(uint64_t seed, uint64_t ops, int keys, uint64_t checkEvery, Counts* counts) {
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set ZKVQAT_RBT_SEED to repeat)");
  std::mt19937_64 rng(seed);
  // Two records per key: a replacement swaps the one in the tree for the
  // other, so the data a node holds tells which one the tree should have.
  std::vector<Rec> records(2 * static_cast<size_t>(keys));
  for (int k = 0; k < keys; ++k) {
    records[2 * k] = {k, 0};
    records[2 * k + 1] = {k, 1};
  }
  std::vector<int> current(keys, 0);
  std::set<int> model;
  std::vector<char> inModel(keys, 0);  // the set's members, for the full check
  RedBlackTreeNode* tree = reinterpret_cast<RedBlackTreeNode*>(&tree);  // Attach must clear it
  RedBlackTreeAttach(&tree);
  ASSERT_EQ(tree, nullptr);
  std::uniform_int_distribution<int> keyDist(0, keys - 1);
  std::vector<int> inorder;

  for (uint64_t i = 0; i < ops; ++i) {
    const int key = keyDist(rng);
    const bool present = model.count(key) != 0;
    Rec* const held = &records[2 * key + current[key]];
    const unsigned op = static_cast<unsigned>(rng() % 100);
    if (op < 35) {
      Rec* offered = &records[2 * key + (1 - current[key])];
      const int32_t st = RedBlackTreeDataInsert(&tree, present ? offered : held, &key, CompareRec);
      ASSERT_EQ(st, present ? SM_STATUS_ALREADY_EXISTS : SM_STATUS_SUCCESS) << "insert " << key;
      if (!present) {
        model.insert(key);
        inModel[key] = 1;
      }
      ++(present ? counts->duplicates : counts->inserted);
    } else if (op < 60) {
      const int32_t st = RedBlackTreeDataDelete(&tree, &key, CompareRec);
      ASSERT_EQ(st, present ? SM_STATUS_SUCCESS : SM_STATUS_NOT_FOUND) << "delete " << key;
      model.erase(key);
      inModel[key] = 0;
      ++(present ? counts->deleted : counts->missing);
    } else if (op < 70) {
      Rec* other = &records[2 * key + (1 - current[key])];
      void* old = RedBlackTreeDataReplace(&tree, other, &key, CompareRec);
      ASSERT_EQ(old, present ? held : nullptr) << "replace " << key;
      if (present) current[key] ^= 1;
      ++counts->replaced;
    } else if (op < 90) {
      uint32_t mode = static_cast<uint32_t>(rng() % 5);
      // The ascending, descending and guided walks visit every node when
      // none matches; in big trees only one in size / 1024 of them runs, so
      // long runs spend their time on the logarithmic operations.
      const bool linear =
          mode == RBT_WALK_ASCENDING || mode == RBT_WALK_DESCENDING || mode == RBT_WALK_GUIDED;
      if (linear && model.size() > 1024 && rng() % (model.size() / 1024) != 0)
        mode = RBT_WALK_SEARCH;
      void* found = RedBlackTreeDataWalk(tree, &key, CompareRec, mode);
      void* expect = present ? held : nullptr;
      if (mode == RBT_WALK_NODE)
        expect = tree != nullptr && rbt_test::KeyOf(tree) == key ? held : nullptr;
      ASSERT_EQ(found, expect) << "walk mode " << mode << " key " << key;
      ++counts->walks;
    } else {
      RedBlackTreeNode* n = SMRedBlackTreeNodeFind(tree, &key, CompareRec);
      ASSERT_EQ(n != nullptr ? n->pData : nullptr, present ? held : nullptr) << "find " << key;
      ++counts->finds;
    }
    ASSERT_EQ(RedBlackTreeIsEmpty(tree), model.empty() ? 1 : 0);
    if (model.size() > counts->maxSize) counts->maxSize = model.size();
    if ((i + 1) % checkEvery == 0 || i + 1 == ops) {
      const std::string fault = CheckTree(tree, &inorder);
      ASSERT_EQ(fault, "") << "after operation " << i;
      // The keys ascend (CheckTree), so they equal the set when there are
      // as many and each is in it.
      ASSERT_EQ(inorder.size(), model.size()) << "after operation " << i;
      const auto stray =
          std::find_if(inorder.begin(), inorder.end(), [&](int k) { return inModel[k] == 0; });
      ASSERT_TRUE(stray == inorder.end()) << "key " << *stray << " after operation " << i;
      if (i + 1 == ops || (i & 1023) == 0) {
        const int h = rbt_test::Height(tree);
        if (h > counts->maxHeight) counts->maxHeight = h;
      }
    }
  }
  g_released = 0;
  g_releasedOutOfRange = false;
  RedBlackTreeDelete(&tree, static_cast<uint32_t>(keys), CountRelease);
  ASSERT_EQ(tree, nullptr);
  EXPECT_EQ(g_released, model.size());
  EXPECT_FALSE(g_releasedOutOfRange);
}

TEST(RedBlackTreeRandom, MatchesASetAndKeepsItsInvariants) {
  const uint64_t ops = EnvOr("ZKVQAT_RBT_OPS", 100000);
  const int keys = static_cast<int>(EnvOr("ZKVQAT_RBT_KEYS", 1024));
  const uint64_t seeds = EnvOr("ZKVQAT_RBT_SEEDS", 1);
  const uint64_t checkEvery = EnvOr("ZKVQAT_RBT_CHECK_EVERY", 1);
  uint64_t seed = EnvOr("ZKVQAT_RBT_SEED", 0);
  if (seed == 0)
    seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  ASSERT_GT(keys, 0);
  ASSERT_GT(checkEvery, 0u);
  const auto start = std::chrono::steady_clock::now();
  Counts counts;
  for (uint64_t s = 0; s < seeds; ++s) {
    RunSeed(seed + s, ops, keys, checkEvery, &counts);
    if (HasFatalFailure()) return;
  }
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "seeds %llu from %llu, %llu operations each on keys 0..%d, checked every %llu: "
      "%llu inserts, %llu duplicates, %llu deletes, %llu missing, %llu replacements, "
      "%llu walks, %llu finds; at most %llu nodes, height %d; %.1f s\n",
      static_cast<unsigned long long>(seeds), static_cast<unsigned long long>(seed),
      static_cast<unsigned long long>(ops), keys - 1, static_cast<unsigned long long>(checkEvery),
      static_cast<unsigned long long>(counts.inserted),
      static_cast<unsigned long long>(counts.duplicates),
      static_cast<unsigned long long>(counts.deleted),
      static_cast<unsigned long long>(counts.missing),
      static_cast<unsigned long long>(counts.replaced),
      static_cast<unsigned long long>(counts.walks), static_cast<unsigned long long>(counts.finds),
      static_cast<unsigned long long>(counts.maxSize), counts.maxHeight, secs);
}

}  // namespace
