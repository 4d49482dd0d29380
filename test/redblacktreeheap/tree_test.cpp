// tree_test.cpp - the red-black tree's operations one by one: the order of
// every walk mode, the status codes and null results, the release order of
// RedBlackTreeDelete, the data move of a two-child delete, replacement, and
// the exported building blocks (node allocation, rotations, both fixups).
//
// Most cases use the tree that keys 1 to 7 inserted in ascending order
// leave behind, whose shape follows from the insert's rules (children in
// brackets, b black, r red):
//
//   2b [ 1b, 4r [ 3b, 6b [ 5r, 7r ] ] ]

#include <zkvqat/redblacktreeheap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "redblacktreeheap/tree_check.hpp"

namespace {

using rbt_test::CheckTree;
using rbt_test::CompareRec;
using rbt_test::KeyOf;
using rbt_test::Rec;

// The node layout is part of the interface: callers walk nodes themselves.
static_assert(offsetof(RedBlackTreeNode, pLeft) == 0);
static_assert(offsetof(RedBlackTreeNode, pRight) == sizeof(void*));
static_assert(offsetof(RedBlackTreeNode, pParent) == 2 * sizeof(void*));
static_assert(offsetof(RedBlackTreeNode, pData) == 3 * sizeof(void*));
static_assert(offsetof(RedBlackTreeNode, color) == 4 * sizeof(void*));
static_assert(sizeof(RedBlackTreeNode::color) == 4);

// Keys the logging comparisons saw, in order.
std::vector<int> g_visits;

// Logs the data's key and answers like CompareRec.
int32_t LogCompare(const void* key, void* data) {
  g_visits.push_back(static_cast<Rec*>(data)->key);
  return CompareRec(key, data);
}

// Logs and answers the fixed int the key points to: never 0 gives a full
// walk, -1 and 1 steer the guided walk.
int32_t LogConstant(const void* key, void* data) {
  g_visits.push_back(static_cast<Rec*>(data)->key);
  return *static_cast<const int*>(key);
}

// Logs and steers by the key but never matches, as a key between two
// records would (a key of k means k + 0.5).
int32_t LogBetween(const void* key, void* data) {
  g_visits.push_back(static_cast<Rec*>(data)->key);
  return *static_cast<const int*>(key) < static_cast<Rec*>(data)->key ? -1 : 1;
}

// Matches any record whose key is above the int the key points to.
int32_t Above(const void* key, void* data) {
  return static_cast<Rec*>(data)->key > *static_cast<const int*>(key) ? 0 : 1;
}

// The released records, and the contexts that came with them.
std::vector<std::pair<uint32_t, int>> g_released;

void LogRelease(uint32_t context, void* data) {
  g_released.emplace_back(context, static_cast<Rec*>(data)->key);
}

// Every node of a tree with its links, colour and data: equal snapshots
// mean an unchanged tree.
using Snapshot = std::vector<std::tuple<const RedBlackTreeNode*, const void*, const void*,
                                        const void*, const void*, uint32_t>>;

void Snap(const RedBlackTreeNode* n, Snapshot* out) {
  if (n == nullptr) return;
  Snap(n->pLeft, out);
  out->emplace_back(n, n->pLeft, n->pRight, n->pParent, n->pData, n->color);
  Snap(n->pRight, out);
}

Snapshot SnapshotOf(const RedBlackTreeNode* root) {
  Snapshot s;
  Snap(root, &s);
  return s;
}

// A tree of records with keys 1 to 7 inserted in ascending order.
class SevenTree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int k = 1; k <= 7; ++k) recs_[k] = {k, 0};
    RedBlackTreeAttach(&tree_);
    for (int k = 1; k <= 7; ++k)
      ASSERT_EQ(RedBlackTreeDataInsert(&tree_, &recs_[k], &recs_[k].key, CompareRec),
                SM_STATUS_SUCCESS);
    g_visits.clear();
    g_released.clear();
  }
  void TearDown() override { RedBlackTreeDelete(&tree_, 0, nullptr); }

  std::vector<int> Keys() {
    std::vector<int> keys;
    const std::string fault = CheckTree(tree_, &keys);
    EXPECT_EQ(fault, "");
    return keys;
  }

  Rec recs_[8] = {};
  RedBlackTreeNode* tree_ = nullptr;
};

TEST_F(SevenTree, AscendingInsertsGiveTheTextbookShape) {
  EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  const RedBlackTreeNode* r = tree_;
  ASSERT_NE(r, nullptr);
  // Each row: the node reached by its path from the root, its key, its colour.
  struct Row {
    const RedBlackTreeNode* node;
    int key;
    uint32_t color;
  };
  const RedBlackTreeNode* n4 = r->pRight;
  const RedBlackTreeNode* n6 = n4->pRight;
  const Row rows[] = {
      {r, 2, RBT_COLOR_BLACK},        {r->pLeft, 1, RBT_COLOR_BLACK},
      {n4, 4, RBT_COLOR_RED},         {n4->pLeft, 3, RBT_COLOR_BLACK},
      {n6, 6, RBT_COLOR_BLACK},       {n6->pLeft, 5, RBT_COLOR_RED},
      {n6->pRight, 7, RBT_COLOR_RED},
  };
  for (const Row& row : rows) {
    ASSERT_NE(row.node, nullptr) << row.key;
    EXPECT_EQ(KeyOf(row.node), row.key);
    EXPECT_EQ(row.node->color, row.color) << row.key;
  }
  EXPECT_EQ(r->pParent, nullptr);
}

TEST_F(SevenTree, WalksVisitInTheOrderOfTheirMode) {
  const int miss = 1;  // LogConstant: never 0
  const int left = -1;
  struct Case {
    uint32_t mode;
    int32_t (*compare)(const void*, void*);
    int key;
    std::vector<int> visits;
  } cases[] = {
      {RBT_WALK_NODE, LogConstant, miss, {2}},
      {RBT_WALK_ASCENDING, LogConstant, miss, {1, 2, 3, 4, 5, 6, 7}},
      {RBT_WALK_DESCENDING, LogConstant, miss, {7, 6, 5, 4, 3, 2, 1}},
      // The search follows the comparison: 2, 4, 6, then 5 matches.
      {RBT_WALK_SEARCH, LogCompare, 5, {2, 4, 6, 5}},
      {RBT_WALK_SEARCH, LogBetween, 2, {2, 4, 3}},
      // Guided: the node, then the subtree its result points to, then the
      // other one; a fixed sign gives a pre-order from that side.
      {RBT_WALK_GUIDED, LogConstant, left, {2, 1, 4, 3, 6, 5, 7}},
      {RBT_WALK_GUIDED, LogConstant, miss, {2, 4, 6, 7, 5, 3, 1}},
      // Key 5.5 at 2: right to 4, right to 6, left to 5, right (empty),
      // 5's left (empty), then 6's other side 7, 4's other side 3, 2's 1.
      {RBT_WALK_GUIDED, LogBetween, 5, {2, 4, 6, 5, 7, 3, 1}},
  };
  for (const Case& c : cases) {
    g_visits.clear();
    void* found = RedBlackTreeDataWalk(tree_, &c.key, c.compare, c.mode);
    const bool matches = c.compare == LogCompare;
    EXPECT_EQ(found, matches ? static_cast<void*>(&recs_[c.key]) : nullptr) << "mode " << c.mode;
    EXPECT_EQ(g_visits, c.visits) << "mode " << c.mode << " key " << c.key;
  }
}

TEST_F(SevenTree, WalksReturnTheFirstMatchInTheirOrder) {
  const int three = 3;
  const int none = 7;
  struct Case {
    uint32_t mode;
    const int* key;
    const Rec* expect;
  } cases[] = {
      {RBT_WALK_NODE, &three, nullptr},  // the root, 2, is not above 3
      {RBT_WALK_ASCENDING, &three, &recs_[4]}, {RBT_WALK_DESCENDING, &three, &recs_[7]},
      {RBT_WALK_GUIDED, &three, &recs_[4]},  // 2 says right: 4 comes first
      {RBT_WALK_ASCENDING, &none, nullptr},    {RBT_WALK_DESCENDING, &none, nullptr},
      {RBT_WALK_GUIDED, &none, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RedBlackTreeDataWalk(tree_, c.key, Above, c.mode), c.expect) << "mode " << c.mode;
  const int zero = 0;
  EXPECT_EQ(RedBlackTreeDataWalk(tree_, &zero, Above, RBT_WALK_NODE), &recs_[2]);
}

TEST_F(SevenTree, BadWalkArgumentsGiveNull) {
  const int key = 4;
  EXPECT_EQ(RedBlackTreeDataWalk(nullptr, &key, LogCompare, RBT_WALK_SEARCH), nullptr);
  EXPECT_EQ(RedBlackTreeDataWalk(tree_, nullptr, LogCompare, RBT_WALK_SEARCH), nullptr);
  EXPECT_EQ(RedBlackTreeDataWalk(tree_, &key, nullptr, RBT_WALK_SEARCH), nullptr);
  EXPECT_EQ(RedBlackTreeDataWalk(tree_, &key, LogCompare, 5), nullptr);
  EXPECT_EQ(RedBlackTreeDataWalk(tree_, &key, LogCompare, UINT32_MAX), nullptr);
  EXPECT_TRUE(g_visits.empty());
  EXPECT_EQ(SMRedBlackTreeNodeFind(tree_, nullptr, LogCompare), nullptr);
  EXPECT_EQ(SMRedBlackTreeNodeFind(tree_, &key, nullptr), nullptr);
  EXPECT_EQ(SMRedBlackTreeNodeFind(nullptr, &key, LogCompare), nullptr);
  EXPECT_EQ(RedBlackTreeDataReplace(nullptr, &recs_[4], &key, CompareRec), nullptr);
  EXPECT_EQ(RedBlackTreeDataReplace(&tree_, nullptr, &key, CompareRec), nullptr);
  EXPECT_EQ(RedBlackTreeDataReplace(&tree_, &recs_[4], nullptr, CompareRec), nullptr);
  EXPECT_EQ(RedBlackTreeDataReplace(&tree_, &recs_[4], &key, nullptr), nullptr);
}

TEST_F(SevenTree, BadInsertAndDeleteArgumentsGive271AndChangeNothing) {
  const Snapshot before = SnapshotOf(tree_);
  Rec r8 = {8, 0};
  EXPECT_EQ(RedBlackTreeDataInsert(nullptr, &r8, &r8.key, CompareRec), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(RedBlackTreeDataInsert(&tree_, nullptr, &r8.key, CompareRec),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(RedBlackTreeDataInsert(&tree_, &r8, nullptr, CompareRec), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(RedBlackTreeDataInsert(&tree_, &r8, &r8.key, nullptr), SM_STATUS_INVALID_PARAMETER);
  const int key = 4;
  EXPECT_EQ(RedBlackTreeDataDelete(nullptr, &key, CompareRec), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(RedBlackTreeDataDelete(&tree_, nullptr, CompareRec), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(RedBlackTreeDataDelete(&tree_, &key, nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SnapshotOf(tree_), before);
}

// The existing record sees the comparison, so a caller can update it there
// (as the log size table does); the tree stays as it was.
int32_t CompareAndTakeTag(const void* key, void* data) {
  const int32_t c = CompareRec(&static_cast<const Rec*>(key)->key, data);
  if (c == 0) static_cast<Rec*>(data)->tag = static_cast<const Rec*>(key)->tag;
  return c;
}

TEST_F(SevenTree, DuplicateInsertGives258AfterComparingWithTheExistingRecord) {
  const Snapshot before = SnapshotOf(tree_);
  Rec dup = {6, 42};
  g_visits.clear();
  // LogCompare shows the descent stops at the existing node.
  EXPECT_EQ(RedBlackTreeDataInsert(&tree_, &dup, &dup.key, LogCompare), SM_STATUS_ALREADY_EXISTS);
  EXPECT_EQ(g_visits, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(RedBlackTreeDataInsert(&tree_, &dup, &dup, CompareAndTakeTag),
            SM_STATUS_ALREADY_EXISTS);
  EXPECT_EQ(recs_[6].tag, 42);
  EXPECT_EQ(SnapshotOf(tree_), before);
}

TEST_F(SevenTree, MissingKeysGive256OrNull) {
  const Snapshot before = SnapshotOf(tree_);
  for (int key : {0, 8, -5}) {
    EXPECT_EQ(RedBlackTreeDataDelete(&tree_, &key, CompareRec), SM_STATUS_NOT_FOUND) << key;
    EXPECT_EQ(RedBlackTreeDataReplace(&tree_, &recs_[1], &key, CompareRec), nullptr) << key;
    EXPECT_EQ(RedBlackTreeDataWalk(tree_, &key, CompareRec, RBT_WALK_SEARCH), nullptr) << key;
    EXPECT_EQ(SMRedBlackTreeNodeFind(tree_, &key, CompareRec), nullptr) << key;
  }
  EXPECT_EQ(SnapshotOf(tree_), before);
  RedBlackTreeNode* empty = nullptr;
  const int key = 1;
  EXPECT_EQ(RedBlackTreeDataDelete(&empty, &key, CompareRec), SM_STATUS_NOT_FOUND);
  EXPECT_EQ(RedBlackTreeDataReplace(&empty, &recs_[1], &key, CompareRec), nullptr);
}

TEST_F(SevenTree, ReplaceSwapsTheDataAndReturnsTheOld) {
  Rec other = {4, 9};
  const RedBlackTreeNode* n4 = SMRedBlackTreeNodeFind(tree_, &other.key, CompareRec);
  ASSERT_NE(n4, nullptr);
  const Snapshot before = SnapshotOf(tree_);
  EXPECT_EQ(RedBlackTreeDataReplace(&tree_, &other, &other.key, CompareRec), &recs_[4]);
  EXPECT_EQ(n4->pData, &other);
  EXPECT_EQ(RedBlackTreeDataReplace(&tree_, &recs_[4], &other.key, CompareRec), &other);
  EXPECT_EQ(SnapshotOf(tree_), before);
}

TEST_F(SevenTree, DeletingANodeWithTwoChildrenMovesTheSuccessorsDataIntoIt) {
  RedBlackTreeNode* root = tree_;
  const int key = 2;
  ASSERT_EQ(RedBlackTreeDataDelete(&tree_, &key, CompareRec), SM_STATUS_SUCCESS);
  // The root node stays and now holds 3, whose node left the tree.
  EXPECT_EQ(tree_, root);
  EXPECT_EQ(root->pData, &recs_[3]);
  EXPECT_EQ(Keys(), (std::vector<int>{1, 3, 4, 5, 6, 7}));
  for (int k : {1, 3, 4, 5, 6, 7})
    EXPECT_EQ(RedBlackTreeDataWalk(tree_, &k, CompareRec, RBT_WALK_SEARCH), &recs_[k]) << k;
  // Deleting the rest, root first each time, keeps the tree sound.
  while (tree_ != nullptr) {
    const int k = KeyOf(tree_);
    ASSERT_EQ(RedBlackTreeDataDelete(&tree_, &k, CompareRec), SM_STATUS_SUCCESS);
    Keys();
  }
  EXPECT_EQ(RedBlackTreeIsEmpty(tree_), 1);
}

TEST_F(SevenTree, DeleteReleasesRightLeftNodeWithTheContext) {
  RedBlackTreeDelete(&tree_, 0xC0FFEE01u, LogRelease);
  EXPECT_EQ(tree_, nullptr);
  const std::vector<int> order = {7, 5, 6, 3, 4, 1, 2};
  ASSERT_EQ(g_released.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(g_released[i].first, 0xC0FFEE01u);
    EXPECT_EQ(g_released[i].second, order[i]);
  }
  g_released.clear();
  RedBlackTreeDelete(&tree_, 1, LogRelease);  // an empty slot
  RedBlackTreeDelete(nullptr, 1, LogRelease);
  EXPECT_TRUE(g_released.empty());
}

TEST_F(SevenTree, DeleteOnAChildSlotReleasesThatSubtreeOnly) {
  RedBlackTreeNode* root = tree_;
  RedBlackTreeDelete(&root->pRight, 5, LogRelease);
  EXPECT_EQ(root->pRight, nullptr);
  EXPECT_EQ(tree_, root);
  EXPECT_EQ(KeyOf(root->pLeft), 1);
  const std::vector<std::pair<uint32_t, int>> expect = {{5, 7}, {5, 5}, {5, 6}, {5, 3}, {5, 4}};
  EXPECT_EQ(g_released, expect);
  // No callback: the nodes go without a call.
  RedBlackTreeDelete(&root->pLeft, 5, nullptr);
  EXPECT_EQ(root->pLeft, nullptr);
  EXPECT_EQ(g_released.size(), expect.size());
}

TEST_F(SevenTree, DetachForgetsTheRootWithoutFreeingNodes) {
  RedBlackTreeNode* kept = tree_;
  EXPECT_EQ(RedBlackTreeIsEmpty(tree_), 0);
  RedBlackTreeDetach(&tree_);
  EXPECT_EQ(tree_, nullptr);
  EXPECT_EQ(RedBlackTreeIsEmpty(tree_), 1);
  // The nodes are still there (the sanitizer build would see a use after
  // free otherwise): release them through the copy.
  RedBlackTreeDelete(&kept, 3, LogRelease);
  EXPECT_EQ(g_released.size(), 7u);
  RedBlackTreeDetach(nullptr);
}

TEST(RedBlackTree, AttachEmptiesTheVariable) {
  int dummy = 0;
  RedBlackTreeNode* tree = reinterpret_cast<RedBlackTreeNode*>(&dummy);
  RedBlackTreeAttach(&tree);
  EXPECT_EQ(tree, nullptr);
  EXPECT_EQ(RedBlackTreeIsEmpty(tree), 1);
  RedBlackTreeAttach(nullptr);
}

TEST(RedBlackTree, RotationsUpdateLinksAndTheTreeVariableAtTheRoot) {
  // 1, 2, 3 in order: the insert rotates at the root.
  Rec recs[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  RedBlackTreeNode* tree = nullptr;
  for (int k = 1; k <= 3; ++k)
    ASSERT_EQ(RedBlackTreeDataInsert(&tree, &recs[k], &recs[k].key, CompareRec), SM_STATUS_SUCCESS);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(KeyOf(tree), 2);
  EXPECT_EQ(tree->pParent, nullptr);

  RedBlackTreeNode* n2 = tree;
  RedBlackTreeNode* n1 = n2->pLeft;
  RedBlackTreeNode* n3 = n2->pRight;
  RedBlackTreeRotateLeft(&tree, n2);  // 3 over 2 over 1
  EXPECT_EQ(tree, n3);
  EXPECT_EQ(n3->pParent, nullptr);
  EXPECT_EQ(n3->pLeft, n2);
  EXPECT_EQ(n2->pParent, n3);
  EXPECT_EQ(n2->pLeft, n1);
  EXPECT_EQ(n2->pRight, nullptr);
  RedBlackTreeRotateRight(&tree, n2);  // below the root: the variable stays
  EXPECT_EQ(tree, n3);
  EXPECT_EQ(n3->pLeft, n1);
  EXPECT_EQ(n1->pParent, n3);
  EXPECT_EQ(n1->pRight, n2);
  EXPECT_EQ(n2->pParent, n1);
  RedBlackTreeRotateRight(&tree, n3);  // 1 over 3, 3 over 2
  EXPECT_EQ(tree, n1);
  EXPECT_EQ(n1->pParent, nullptr);
  EXPECT_EQ(n1->pRight, n3);
  EXPECT_EQ(n3->pLeft, n2);
  EXPECT_EQ(n2->pParent, n3);
  // Nothing to rotate up: no change.
  RedBlackTreeRotateRight(&tree, n1);
  RedBlackTreeRotateLeft(&tree, n2);
  RedBlackTreeRotateLeft(nullptr, n1);
  RedBlackTreeRotateLeft(&tree, nullptr);
  EXPECT_EQ(tree, n1);
  EXPECT_EQ(n1->pLeft, nullptr);
  RedBlackTreeDelete(&tree, 0, nullptr);
}

TEST(RedBlackTree, NodeAllocGivesARedLeaf) {
  int parentData = 0;
  int data = 0;
  RedBlackTreeNode* parent = SMRedBlackTreeNodeAlloc(nullptr, &parentData);
  ASSERT_NE(parent, nullptr);
  RedBlackTreeNode* n = SMRedBlackTreeNodeAlloc(parent, &data);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->pLeft, nullptr);
  EXPECT_EQ(n->pRight, nullptr);
  EXPECT_EQ(n->pParent, parent);
  EXPECT_EQ(n->pData, &data);
  EXPECT_EQ(n->color, static_cast<uint32_t>(RBT_COLOR_RED));
  SMRedBlackTreeNodeFree(n);
  SMRedBlackTreeNodeFree(parent);
  SMRedBlackTreeNodeFree(nullptr);
}

// Hanging nodes by hand and calling the fixup builds the tree the insert
// builds, for random keys.
TEST(RedBlackTree, HandHungNodesWithInsertFixupMatchTheInsert) {
  std::mt19937 rng(7);
  std::vector<Rec> recs(300);
  for (size_t i = 0; i < recs.size(); ++i) recs[i] = {static_cast<int>(rng() % 1000), 0};
  RedBlackTreeNode* byInsert = nullptr;
  RedBlackTreeNode* byHand = nullptr;
  for (Rec& r : recs) {
    const int32_t st = RedBlackTreeDataInsert(&byInsert, &r, &r.key, CompareRec);
    ASSERT_TRUE(st == SM_STATUS_SUCCESS || st == SM_STATUS_ALREADY_EXISTS);
    if (st != SM_STATUS_SUCCESS) continue;
    RedBlackTreeNode* parent = nullptr;
    RedBlackTreeNode** slot = &byHand;
    while (*slot != nullptr) {
      parent = *slot;
      slot = r.key < KeyOf(parent) ? &parent->pLeft : &parent->pRight;
    }
    *slot = SMRedBlackTreeNodeAlloc(parent, &r);
    ASSERT_NE(*slot, nullptr);
    RedBlackTreeInsertFixup(&byHand, *slot);
    std::vector<int> keys;
    ASSERT_EQ(CheckTree(byHand, &keys), "");
  }
  // Same shape, colours and data node for node.
  const Snapshot a = SnapshotOf(byInsert);
  const Snapshot b = SnapshotOf(byHand);
  ASSERT_EQ(a.size(), b.size());
  std::vector<std::pair<const void*, uint32_t>> da, db;
  for (const auto& t : a) da.emplace_back(std::get<4>(t), std::get<5>(t));
  for (const auto& t : b) db.emplace_back(std::get<4>(t), std::get<5>(t));
  EXPECT_EQ(da, db);
  EXPECT_EQ(rbt_test::Height(byInsert), rbt_test::Height(byHand));
  RedBlackTreeDelete(&byInsert, 0, nullptr);
  RedBlackTreeDelete(&byHand, 0, nullptr);
}

// Splicing nodes out by hand as the delete does and calling the exported
// fixup with the node that took the place (null included) and its parent
// gives the tree the delete gives, for random keys in random order.
TEST(RedBlackTree, HandSplicedDeletesWithDeleteFixupMatchTheDelete) {
  std::mt19937 rng(5);
  std::vector<Rec> recs(300);
  for (size_t i = 0; i < recs.size(); ++i) recs[i] = {static_cast<int>(i), 0};
  std::shuffle(recs.begin(), recs.end(), rng);
  RedBlackTreeNode* byDelete = nullptr;
  RedBlackTreeNode* byHand = nullptr;
  for (Rec& r : recs) {
    ASSERT_EQ(RedBlackTreeDataInsert(&byDelete, &r, &r.key, CompareRec), SM_STATUS_SUCCESS);
    ASSERT_EQ(RedBlackTreeDataInsert(&byHand, &r, &r.key, CompareRec), SM_STATUS_SUCCESS);
  }
  // The records stay put (the nodes point at them): only the order moves.
  std::vector<int> order(recs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = recs[i].key;
  std::shuffle(order.begin(), order.end(), rng);
  for (const int key : order) {
    ASSERT_EQ(RedBlackTreeDataDelete(&byDelete, &key, CompareRec), SM_STATUS_SUCCESS);
    RedBlackTreeNode* z = SMRedBlackTreeNodeFind(byHand, &key, CompareRec);
    ASSERT_NE(z, nullptr);
    RedBlackTreeNode* y = z;
    if (z->pLeft != nullptr && z->pRight != nullptr)
      for (y = z->pRight; y->pLeft != nullptr;) y = y->pLeft;
    RedBlackTreeNode* x = y->pLeft != nullptr ? y->pLeft : y->pRight;
    RedBlackTreeNode* parent = y->pParent;
    if (x != nullptr) x->pParent = parent;
    if (parent == nullptr)
      byHand = x;
    else if (parent->pLeft == y)
      parent->pLeft = x;
    else
      parent->pRight = x;
    z->pData = y->pData;
    if (y->color == RBT_COLOR_BLACK) RedBlackTreeDeleteFixup(&byHand, x, parent);
    SMRedBlackTreeNodeFree(y);
    std::vector<int> keys;
    ASSERT_EQ(CheckTree(byHand, &keys), "") << "after deleting " << key;
    const Snapshot a = SnapshotOf(byDelete);
    const Snapshot b = SnapshotOf(byHand);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(std::get<4>(a[i]), std::get<4>(b[i])) << "after deleting " << key;
      ASSERT_EQ(std::get<5>(a[i]), std::get<5>(b[i])) << "after deleting " << key;
    }
  }
  EXPECT_EQ(byHand, nullptr);
  EXPECT_EQ(byDelete, nullptr);
  // Missing arguments do nothing.
  RedBlackTreeNode* empty = nullptr;
  RedBlackTreeDeleteFixup(nullptr, nullptr, nullptr);
  RedBlackTreeDeleteFixup(&empty, nullptr, nullptr);
  RedBlackTreeInsertFixup(nullptr, nullptr);
  RedBlackTreeInsertFixup(&empty, nullptr);
  int data = 0;
  RedBlackTreeNode* loose = SMRedBlackTreeNodeAlloc(nullptr, &data);
  ASSERT_NE(loose, nullptr);
  RedBlackTreeInsertFixup(&empty, loose);  // not in the tree: the empty tree stays
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(loose->color, static_cast<uint32_t>(RBT_COLOR_RED));
  SMRedBlackTreeNodeFree(loose);
}

// A search visits at most the tree's height of nodes, and the height stays
// within 2 log2(n + 1).
TEST(RedBlackTree, SearchVisitsAtMostTheHeight) {
  std::vector<Rec> recs(1000);
  for (int i = 0; i < 1000; ++i) recs[i] = {2 * i, 0};
  std::shuffle(recs.begin(), recs.end(), std::mt19937(11));
  RedBlackTreeNode* tree = nullptr;
  for (Rec& r : recs)
    ASSERT_EQ(RedBlackTreeDataInsert(&tree, &r, &r.key, CompareRec), SM_STATUS_SUCCESS);
  const size_t height = static_cast<size_t>(rbt_test::Height(tree));
  EXPECT_LE(height, 2 * 10u);  // 2 log2(1001) < 20
  for (int key = -1; key <= 2000; ++key) {
    g_visits.clear();
    void* found = RedBlackTreeDataWalk(tree, &key, LogCompare, RBT_WALK_SEARCH);
    EXPECT_EQ(found != nullptr, key >= 0 && key < 2000 && key % 2 == 0) << key;
    EXPECT_LE(g_visits.size(), height) << key;
  }
  RedBlackTreeDelete(&tree, 0, nullptr);
}

}  // namespace
