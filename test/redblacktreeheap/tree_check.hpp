// tree_check.hpp - records with an int key, their comparison, and a full
// check of a tree's structure for the red-black tree tests.
#pragma once

#include <zkvqat/redblacktreeheap.h>

#include <string>
#include <vector>

namespace rbt_test {

// A caller's record: the tree orders records by key; tag tells apart two
// records with the same key.
struct Rec {
  int key;
  int tag;
};

inline int32_t CompareRec(const void* key, void* data) {
  const int k = *static_cast<const int*>(key);
  const int d = static_cast<const Rec*>(data)->key;
  return k < d ? -1 : (k > d ? 1 : 0);
}

inline int KeyOf(const RedBlackTreeNode* n) {
  return static_cast<const Rec*>(n->pData)->key;
}

namespace detail {

struct CheckState {
  std::vector<int>* keys;
  const char* fault = nullptr;
  const RedBlackTreeNode* at = nullptr;
};

inline int Fail(CheckState* st, const RedBlackTreeNode* n, const char* what) {
  st->fault = what;
  st->at = n;
  return -1;
}

// Black height of the subtree at n (null children count 1), or -1 after
// noting the first fault found.  Kept free of allocations but the key list:
// the random test runs it after every operation.
inline int Check(const RedBlackTreeNode* n, const RedBlackTreeNode* parent, CheckState* st) {
  if (n == nullptr) return 1;
  if (n->pParent != parent) return Fail(st, n, "parent link does not match");
  if (n->pData == nullptr) return Fail(st, nullptr, "null data");
  if (n->color != RBT_COLOR_RED && n->color != RBT_COLOR_BLACK) return Fail(st, n, "bad colour");
  if (n->color == RBT_COLOR_RED && ((n->pLeft != nullptr && n->pLeft->color == RBT_COLOR_RED) ||
                                    (n->pRight != nullptr && n->pRight->color == RBT_COLOR_RED)))
    return Fail(st, n, "red node with a red child");
  const int left = Check(n->pLeft, n, st);
  if (left < 0) return -1;
  if (!st->keys->empty() && st->keys->back() >= KeyOf(n))
    return Fail(st, n, "in-order keys do not ascend");
  st->keys->push_back(KeyOf(n));
  const int right = Check(n->pRight, n, st);
  if (right < 0) return -1;
  if (left != right) return Fail(st, n, "black heights differ");
  return left + (n->color == RBT_COLOR_BLACK ? 1 : 0);
}

}  // namespace detail

// Empty when the tree is sound (black root, no red-red pair, one black
// height, parent links mirroring child links, ascending keys); otherwise
// what is wrong.  The in-order keys go to *keys.
inline std::string CheckTree(const RedBlackTreeNode* root, std::vector<int>* keys) {
  keys->clear();
  if (root != nullptr && root->color != RBT_COLOR_BLACK) return "red root";
  detail::CheckState st{keys};
  if (detail::Check(root, nullptr, &st) >= 0) return std::string();
  std::string fault = st.fault;
  if (st.at != nullptr) fault += " at the node with key " + std::to_string(KeyOf(st.at));
  return fault;
}

inline int Height(const RedBlackTreeNode* n) {
  if (n == nullptr) return 0;
  const int l = Height(n->pLeft);
  const int r = Height(n->pRight);
  return 1 + (l > r ? l : r);
}

}  // namespace rbt_test
