/*
 * redblacktreeheap.h - a red-black tree of caller-owned data pointers.
 *
 * The tree keeps no keys of its own: every comparison is made between a
 * caller's key and the data pointer a node holds, so a data record carries
 * its own key.  A tree is one pointer variable owned by the caller, holding
 * the root node or null.  Operations that may change the root take the
 * address of that variable; RedBlackTreeDataWalk and RedBlackTreeIsEmpty take
 * the root itself.  Nothing locks: the caller serialises access.  The tree
 * owns its nodes; the caller owns every data pointer, before, during and
 * after its stay in the tree.
 *
 * Use: RedBlackTreeAttach, any number of inserts, replacements, deletions and
 * walks, RedBlackTreeDelete to free every node, then RedBlackTreeDetach.
 */
#ifndef ZKVQAT_REDBLACKTREEHEAP_H
#define ZKVQAT_REDBLACKTREEHEAP_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* Node colours; a null child counts as black. */
#define RBT_COLOR_BLACK 0
#define RBT_COLOR_RED 1

/* Walk modes of RedBlackTreeDataWalk. */
#define RBT_WALK_NODE 0       /* only the node given */
#define RBT_WALK_ASCENDING 1  /* left subtree, node, right subtree */
#define RBT_WALK_DESCENDING 2 /* right subtree, node, left subtree */
#define RBT_WALK_SEARCH 3     /* binary search guided by the comparison */
#define RBT_WALK_GUIDED 4     /* node, the subtree the comparison points to, the other */

/* One heap block per node (SMRedBlackTreeNodeAlloc, SMRedBlackTreeNodeFree). */
typedef struct RedBlackTreeNode {
  struct RedBlackTreeNode* pLeft;   /* left child or null */
  struct RedBlackTreeNode* pRight;  /* right child or null */
  struct RedBlackTreeNode* pParent; /* parent, null at the root */
  void* pData;                      /* the caller's data; never null in a tree */
  uint32_t color;                   /* RBT_COLOR_RED or RBT_COLOR_BLACK */
} RedBlackTreeNode;

/*
 * Compares the caller's key with a node's data: 0 when they match, negative
 * when the key belongs to the left (smaller) side, positive toward the right.
 * The insert calls it on an existing record with an equal key before it
 * reports SM_STATUS_ALREADY_EXISTS, so the callback may update that record.
 */
typedef int32_t (*RedBlackTreeCompareFn)(const void* pKey, void* pData);

/* Releases a node's data as RedBlackTreeDelete frees the node. */
typedef void (*RedBlackTreeReleaseFn)(uint32_t context, void* pData);

/* Sets the tree variable to null (a null address is ignored). */
ZKVQAT_API void RedBlackTreeAttach(RedBlackTreeNode** ppTree);

/* Sets the tree variable to null without freeing any node. */
ZKVQAT_API void RedBlackTreeDetach(RedBlackTreeNode** ppTree);

/* 1 when the root is null, else 0. */
ZKVQAT_API int32_t RedBlackTreeIsEmpty(const RedBlackTreeNode* pRoot);

/*
 * Inserts data under key.  0; SM_STATUS_ALREADY_EXISTS when a node compares
 * equal (the tree is unchanged and the caller keeps its data);
 * SM_STATUS_INVALID_PARAMETER for a null argument; SM_STATUS_NO_MEMORY when
 * the node cannot be allocated (the tree is unchanged).
 */
ZKVQAT_API int32_t RedBlackTreeDataInsert(RedBlackTreeNode** ppTree, void* pData, const void* pKey,
                                          RedBlackTreeCompareFn compare);

/*
 * Stores pNewData in the node that matches key and returns the data it held;
 * null when no node matches or an argument is null.  The new data must
 * compare like the old: the order is not checked.
 */
ZKVQAT_API void* RedBlackTreeDataReplace(RedBlackTreeNode** ppTree, void* pNewData,
                                         const void* pKey, RedBlackTreeCompareFn compare);

/*
 * Removes the node that matches key.  0; SM_STATUS_NOT_FOUND when none
 * matches; SM_STATUS_INVALID_PARAMETER for a null argument.  The data the
 * node held is dropped without notice: fetch it first to release it.
 */
ZKVQAT_API int32_t RedBlackTreeDataDelete(RedBlackTreeNode** ppTree, const void* pKey,
                                          RedBlackTreeCompareFn compare);

/*
 * Visits nodes in the order of mode (RBT_WALK_*), calling compare with key
 * and each node's data, and returns the data of the first node for which it
 * gives 0.  Null when none does, for a null argument, or a mode above 4.
 * The ascending, descending and guided walks visit every node when none
 * matches, so they also serve as predicate searches.
 */
ZKVQAT_API void* RedBlackTreeDataWalk(RedBlackTreeNode* pRoot, const void* pKey,
                                      RedBlackTreeCompareFn compare, uint32_t mode);

/*
 * Frees the subtree held in *ppSlot (the tree variable or any child slot):
 * right subtree, left subtree, then the node, after calling release (when
 * not null) with context and the node's data; the slot ends null.  A null
 * address or an empty slot does nothing.
 */
ZKVQAT_API void RedBlackTreeDelete(RedBlackTreeNode** ppSlot, uint32_t context,
                                   RedBlackTreeReleaseFn release);

/* A new red node with null children, or null when memory is short. */
ZKVQAT_API RedBlackTreeNode* SMRedBlackTreeNodeAlloc(RedBlackTreeNode* pParent, void* pData);

/* Frees a node (null is ignored); its data is not touched. */
ZKVQAT_API void SMRedBlackTreeNodeFree(RedBlackTreeNode* pNode);

/* The node below (or at) pNode that matches key by binary search, or null. */
ZKVQAT_API RedBlackTreeNode* SMRedBlackTreeNodeFind(RedBlackTreeNode* pNode, const void* pKey,
                                                    RedBlackTreeCompareFn compare);

/*
 * The classic rotations: pNode's right (left) child takes its place.  Parent
 * links follow, and the tree variable when pNode was the root.  A null
 * argument or a missing child to rotate up does nothing.
 */
ZKVQAT_API void RedBlackTreeRotateLeft(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode);
ZKVQAT_API void RedBlackTreeRotateRight(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode);

/* Restores the colour invariants after pNode was hung in as a red leaf. */
ZKVQAT_API void RedBlackTreeInsertFixup(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode);

/*
 * Restores the colour invariants after a black node was spliced out: pNode
 * took its place (may be null), pParent is the removed node's former parent.
 */
ZKVQAT_API void RedBlackTreeDeleteFixup(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode,
                                        RedBlackTreeNode* pParent);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_REDBLACKTREEHEAP_H */
