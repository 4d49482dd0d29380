// redblacktreeheap.cpp - the red-black tree of caller-owned data pointers.
//
// The textbook algorithms with null children: insert hangs a red leaf and
// recolours or rotates upward; delete splices out the node itself (at most one
// child) or its in-order successor, whose data pointer then moves into the
// node that matched, so the node that leaves the tree is always the one
// spliced out.  Because children may be null, the delete fixup carries the
// parent of the position it works on beside that position.
//
// Invariants between calls: the root is black, a red node has no red child,
// every path from a node to a null child passes the same number of black
// nodes, parent links mirror child links, and no node holds null data.
//
// The exported building blocks (find, node allocation, rotations, fixups)
// are thin wrappers over inline functions here, so the operations call them
// directly rather than through the library's dynamic symbol table; descents
// in search, insert, replace and delete are loops, and only the walks and the
// release recurse (to the tree's height, at most 2 log2(n + 1)).  The
// descents choose the child with a branch, not a conditional move, as a
// search of std::set does: a predicted branch lets the processor start
// loading the next node and its record before the comparison returns.  The
// only allocation is one node per insert, from malloc, so a node may be
// released by anyone with free.

#include <zkvqat/redblacktreeheap.h>

#include <cstdlib>

namespace zkvqat {
namespace {

using Node = RedBlackTreeNode;

inline bool IsRed(const Node* n) {
  return n != nullptr && n->color == RBT_COLOR_RED;
}
inline bool IsBlack(const Node* n) {
  return !IsRed(n);
}

inline Node* AllocNode(Node* parent, void* data) {
  auto* n = static_cast<Node*>(std::malloc(sizeof(Node)));
  if (n == nullptr) return nullptr;
  n->pLeft = nullptr;
  n->pRight = nullptr;
  n->pParent = parent;
  n->pData = data;
  n->color = RBT_COLOR_RED;
  return n;
}

inline Node* Find(Node* n, const void* key, RedBlackTreeCompareFn compare) {
  while (n != nullptr) {
    const int32_t c = compare(key, n->pData);
    if (c < 0)
      n = n->pLeft;
    else if (c > 0)
      n = n->pRight;
    else
      return n;
  }
  return nullptr;
}

// Puts child in old's place under old's parent, or in the tree variable.
inline void Replant(Node** tree, Node* old, Node* child) {
  Node* parent = old->pParent;
  if (parent == nullptr)
    *tree = child;
  else if (parent->pLeft == old)
    parent->pLeft = child;
  else
    parent->pRight = child;
}

// x's right child y takes x's place; x becomes y's left child.
inline void RotateLeft(Node** tree, Node* x) {
  Node* y = x->pRight;
  x->pRight = y->pLeft;
  if (y->pLeft != nullptr) y->pLeft->pParent = x;
  y->pParent = x->pParent;
  Replant(tree, x, y);
  y->pLeft = x;
  x->pParent = y;
}

inline void RotateRight(Node** tree, Node* x) {
  Node* y = x->pLeft;
  x->pLeft = y->pRight;
  if (y->pRight != nullptr) y->pRight->pParent = x;
  y->pParent = x->pParent;
  Replant(tree, x, y);
  y->pRight = x;
  x->pParent = y;
}

inline void InsertFixup(Node** tree, Node* z) {
  while (z != *tree && IsRed(z->pParent)) {
    Node* p = z->pParent;
    Node* g = p->pParent;
    // A red parent is never the root of a sound tree; stop rather than
    // follow a null grandparent if the caller's tree was not sound.
    if (g == nullptr) break;
    if (p == g->pLeft) {
      Node* uncle = g->pRight;
      if (IsRed(uncle)) {
        p->color = RBT_COLOR_BLACK;
        uncle->color = RBT_COLOR_BLACK;
        g->color = RBT_COLOR_RED;
        z = g;
        continue;
      }
      if (z == p->pRight) {
        z = p;
        RotateLeft(tree, z);
        p = z->pParent;
      }
      p->color = RBT_COLOR_BLACK;
      g->color = RBT_COLOR_RED;
      RotateRight(tree, g);
    } else {
      Node* uncle = g->pLeft;
      if (IsRed(uncle)) {
        p->color = RBT_COLOR_BLACK;
        uncle->color = RBT_COLOR_BLACK;
        g->color = RBT_COLOR_RED;
        z = g;
        continue;
      }
      if (z == p->pLeft) {
        z = p;
        RotateRight(tree, z);
        p = z->pParent;
      }
      p->color = RBT_COLOR_BLACK;
      g->color = RBT_COLOR_RED;
      RotateLeft(tree, g);
    }
  }
  (*tree)->color = RBT_COLOR_BLACK;
}

// x carries an extra black; parent is its parent (x may be null).
inline void DeleteFixup(Node** tree, Node* x, Node* parent) {
  while (x != *tree && IsBlack(x) && parent != nullptr) {
    if (x == parent->pLeft) {
      Node* w = parent->pRight;
      if (IsRed(w)) {  // sibling red
        w->color = RBT_COLOR_BLACK;
        parent->color = RBT_COLOR_RED;
        RotateLeft(tree, parent);
        w = parent->pRight;
      }
      // x's side is a black short of the other, so a sound tree always has
      // a sibling here.
      if (w == nullptr) break;
      if (IsBlack(w->pLeft) && IsBlack(w->pRight)) {  // two black children
        w->color = RBT_COLOR_RED;
        x = parent;
        parent = x->pParent;
        continue;
      }
      if (IsBlack(w->pRight)) {  // red inner child
        w->pLeft->color = RBT_COLOR_BLACK;
        w->color = RBT_COLOR_RED;
        RotateRight(tree, w);
        w = parent->pRight;
      }
      // red outer child
      w->color = parent->color;
      parent->color = RBT_COLOR_BLACK;
      w->pRight->color = RBT_COLOR_BLACK;
      RotateLeft(tree, parent);
      x = *tree;
      break;
    } else {
      Node* w = parent->pLeft;
      if (IsRed(w)) {
        w->color = RBT_COLOR_BLACK;
        parent->color = RBT_COLOR_RED;
        RotateRight(tree, parent);
        w = parent->pLeft;
      }
      if (w == nullptr) break;
      if (IsBlack(w->pLeft) && IsBlack(w->pRight)) {
        w->color = RBT_COLOR_RED;
        x = parent;
        parent = x->pParent;
        continue;
      }
      if (IsBlack(w->pLeft)) {
        w->pRight->color = RBT_COLOR_BLACK;
        w->color = RBT_COLOR_RED;
        RotateLeft(tree, w);
        w = parent->pLeft;
      }
      w->color = parent->color;
      parent->color = RBT_COLOR_BLACK;
      w->pLeft->color = RBT_COLOR_BLACK;
      RotateRight(tree, parent);
      x = *tree;
      break;
    }
  }
  if (x != nullptr) x->color = RBT_COLOR_BLACK;
}

void* WalkAscending(Node* n, const void* key, RedBlackTreeCompareFn compare) {
  while (n != nullptr) {
    if (void* found = WalkAscending(n->pLeft, key, compare)) return found;
    if (compare(key, n->pData) == 0) return n->pData;
    n = n->pRight;
  }
  return nullptr;
}

void* WalkDescending(Node* n, const void* key, RedBlackTreeCompareFn compare) {
  while (n != nullptr) {
    if (void* found = WalkDescending(n->pRight, key, compare)) return found;
    if (compare(key, n->pData) == 0) return n->pData;
    n = n->pLeft;
  }
  return nullptr;
}

void* WalkGuided(Node* n, const void* key, RedBlackTreeCompareFn compare) {
  while (n != nullptr) {
    const int32_t c = compare(key, n->pData);
    if (c == 0) return n->pData;
    Node* first = c < 0 ? n->pLeft : n->pRight;
    if (void* found = WalkGuided(first, key, compare)) return found;
    n = c < 0 ? n->pRight : n->pLeft;
  }
  return nullptr;
}

void ReleaseAll(Node** slot, uint32_t context, RedBlackTreeReleaseFn release) {
  Node* n = *slot;
  if (n == nullptr) return;
  ReleaseAll(&n->pRight, context, release);
  ReleaseAll(&n->pLeft, context, release);
  if (release != nullptr) release(context, n->pData);
  std::free(n);
  *slot = nullptr;
}

}  // namespace
}  // namespace zkvqat

using namespace zkvqat;

extern "C" {

void RedBlackTreeAttach(RedBlackTreeNode** ppTree) {
  if (ppTree != nullptr) *ppTree = nullptr;
}

void RedBlackTreeDetach(RedBlackTreeNode** ppTree) {
  if (ppTree != nullptr) *ppTree = nullptr;
}

int32_t RedBlackTreeIsEmpty(const RedBlackTreeNode* pRoot) {
  return pRoot == nullptr ? 1 : 0;
}

int32_t RedBlackTreeDataInsert(RedBlackTreeNode** ppTree, void* pData, const void* pKey,
                               RedBlackTreeCompareFn compare) {
  if (ppTree == nullptr || pData == nullptr || pKey == nullptr || compare == nullptr)
    return SM_STATUS_INVALID_PARAMETER;
  Node* parent = nullptr;
  int32_t c = 0;
  for (Node* n = *ppTree; n != nullptr;) {
    parent = n;
    c = compare(pKey, n->pData);
    if (c < 0)
      n = n->pLeft;
    else if (c > 0)
      n = n->pRight;
    else
      return SM_STATUS_ALREADY_EXISTS;
  }
  Node* n = AllocNode(parent, pData);
  if (n == nullptr) return SM_STATUS_NO_MEMORY;
  if (parent == nullptr)
    *ppTree = n;
  else if (c < 0)
    parent->pLeft = n;
  else
    parent->pRight = n;
  InsertFixup(ppTree, n);
  return SM_STATUS_SUCCESS;
}

void* RedBlackTreeDataReplace(RedBlackTreeNode** ppTree, void* pNewData, const void* pKey,
                              RedBlackTreeCompareFn compare) {
  if (ppTree == nullptr || pNewData == nullptr || pKey == nullptr || compare == nullptr)
    return nullptr;
  Node* n = Find(*ppTree, pKey, compare);
  if (n == nullptr) return nullptr;
  void* old = n->pData;
  n->pData = pNewData;
  return old;
}

int32_t RedBlackTreeDataDelete(RedBlackTreeNode** ppTree, const void* pKey,
                               RedBlackTreeCompareFn compare) {
  if (ppTree == nullptr || pKey == nullptr || compare == nullptr)
    return SM_STATUS_INVALID_PARAMETER;
  Node* z = Find(*ppTree, pKey, compare);
  if (z == nullptr) return SM_STATUS_NOT_FOUND;
  Node* y = z;
  if (z->pLeft != nullptr && z->pRight != nullptr) {
    y = z->pRight;
    while (y->pLeft != nullptr) y = y->pLeft;
  }
  Node* x = y->pLeft != nullptr ? y->pLeft : y->pRight;
  Node* parent = y->pParent;
  if (x != nullptr) x->pParent = parent;
  Replant(ppTree, y, x);
  if (y != z) z->pData = y->pData;
  if (y->color == RBT_COLOR_BLACK) DeleteFixup(ppTree, x, parent);
  std::free(y);
  return SM_STATUS_SUCCESS;
}

void* RedBlackTreeDataWalk(RedBlackTreeNode* pRoot, const void* pKey, RedBlackTreeCompareFn compare,
                           uint32_t mode) {
  if (pRoot == nullptr || pKey == nullptr || compare == nullptr) return nullptr;
  switch (mode) {
    case RBT_WALK_NODE:
      return compare(pKey, pRoot->pData) == 0 ? pRoot->pData : nullptr;
    case RBT_WALK_ASCENDING:
      return WalkAscending(pRoot, pKey, compare);
    case RBT_WALK_DESCENDING:
      return WalkDescending(pRoot, pKey, compare);
    case RBT_WALK_SEARCH: {
      Node* n = Find(pRoot, pKey, compare);
      return n != nullptr ? n->pData : nullptr;
    }
    case RBT_WALK_GUIDED:
      return WalkGuided(pRoot, pKey, compare);
    default:
      return nullptr;
  }
}

void RedBlackTreeDelete(RedBlackTreeNode** ppSlot, uint32_t context,
                        RedBlackTreeReleaseFn release) {
  if (ppSlot != nullptr) ReleaseAll(ppSlot, context, release);
}

RedBlackTreeNode* SMRedBlackTreeNodeAlloc(RedBlackTreeNode* pParent, void* pData) {
  return AllocNode(pParent, pData);
}

void SMRedBlackTreeNodeFree(RedBlackTreeNode* pNode) {
  std::free(pNode);
}

RedBlackTreeNode* SMRedBlackTreeNodeFind(RedBlackTreeNode* pNode, const void* pKey,
                                         RedBlackTreeCompareFn compare) {
  if (pKey == nullptr || compare == nullptr) return nullptr;
  return Find(pNode, pKey, compare);
}

void RedBlackTreeRotateLeft(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode) {
  if (ppTree != nullptr && pNode != nullptr && pNode->pRight != nullptr) RotateLeft(ppTree, pNode);
}

void RedBlackTreeRotateRight(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode) {
  if (ppTree != nullptr && pNode != nullptr && pNode->pLeft != nullptr) RotateRight(ppTree, pNode);
}

void RedBlackTreeInsertFixup(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode) {
  if (ppTree != nullptr && pNode != nullptr && *ppTree != nullptr) InsertFixup(ppTree, pNode);
}

void RedBlackTreeDeleteFixup(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode,
                             RedBlackTreeNode* pParent) {
  if (ppTree != nullptr) DeleteFixup(ppTree, pNode, pParent);
}

}  // extern "C"
