/*
 * redblacktreeheap.h - a red-black tree of caller-owned data pointers.
 */
#ifndef ZKVQAT_REDBLACKTREEHEAP_H
#define ZKVQAT_REDBLACKTREEHEAP_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup redblacktreeheap The red-black tree
 *
 * `#include <zkvqat/redblacktreeheap.h>`: a red-black tree of caller-owned
 * data pointers, ordered by a comparison of the caller's.
 *
 * The tree keeps no keys of its own: every comparison is made between a
 * caller's key and the data pointer a node holds, so a data record carries
 * its own key.  A tree is one pointer variable owned by the caller, holding
 * the root node or null (empty).  Operations that may change the root take
 * the address of that variable; RedBlackTreeDataWalk() and
 * RedBlackTreeIsEmpty() take the root itself.
 *
 * The tree owns its nodes (one heap block each, the only allocation); the
 * caller owns every data pointer, before, during and after its stay in the
 * tree.  Nothing locks: a tree shared between threads is guarded by its
 * caller.
 *
 * Use: RedBlackTreeAttach(), any number of inserts, replacements, deletions
 * and walks, RedBlackTreeDelete() to free every node, then
 * RedBlackTreeDetach().  Insert, delete, replace and search take O(log n)
 * comparisons; the walks recurse to the depth of the tree.
 *
 * The building blocks (node allocation and search, rotations, fixups) are
 * exported as well; they do nothing for a missing argument.
 * @{
 */

/**
 * @name Node colours
 * A null child counts as black.
 * @{
 */
#define RBT_COLOR_BLACK 0 /**< A black node. */
#define RBT_COLOR_RED 1   /**< A red node; new nodes are red. */
/** @} */

/**
 * @name Walk modes of RedBlackTreeDataWalk()
 * @{
 */
#define RBT_WALK_NODE 0       /**< Only the node given. */
#define RBT_WALK_ASCENDING 1  /**< In order: left subtree, node, right subtree. */
#define RBT_WALK_DESCENDING 2 /**< Reverse order: right subtree, node, left subtree. */
#define RBT_WALK_SEARCH 3     /**< A binary search guided by the comparison. */
/** At each node: the node, then the subtree the comparison points to (left
 *  when negative, right when positive), then the other. */
#define RBT_WALK_GUIDED 4
/** @} */

/**
 * @brief A node of the tree: one heap block, made by
 * SMRedBlackTreeNodeAlloc() and freed by SMRedBlackTreeNodeFree().
 */
typedef struct RedBlackTreeNode {
  struct RedBlackTreeNode* pLeft;   /**< The left child, or null. */
  struct RedBlackTreeNode* pRight;  /**< The right child, or null. */
  struct RedBlackTreeNode* pParent; /**< The parent; null at the root. */
  void* pData;                      /**< The caller's data; never null in a tree. */
  uint32_t color;                   /**< #RBT_COLOR_RED or #RBT_COLOR_BLACK. */
} RedBlackTreeNode;

/**
 * @brief Compares the caller's key with a node's data.
 *
 * Returns 0 when they match, a negative number when the key belongs to the
 * left (smaller) side, a positive one toward the right.  The insert calls
 * it on an existing record with an equal key before it reports
 * #SM_STATUS_ALREADY_EXISTS, so the callback may update that record.
 */
typedef int32_t (*RedBlackTreeCompareFn)(const void* pKey, void* pData);

/**
 * @brief Releases a node's data as RedBlackTreeDelete() frees the node; it
 * gets the context given to RedBlackTreeDelete().
 */
typedef void (*RedBlackTreeReleaseFn)(uint32_t context, void* pData);

/**
 * @brief Starts an empty tree.
 * @param[out] ppTree the tree variable, set to null; a null address is
 *   ignored.
 */
ZKVQAT_API void RedBlackTreeAttach(RedBlackTreeNode** ppTree);

/**
 * @brief Forgets the tree: sets the tree variable to null without freeing
 * any node (call RedBlackTreeDelete() first).
 * @param[out] ppTree the tree variable; a null address is ignored.
 */
ZKVQAT_API void RedBlackTreeDetach(RedBlackTreeNode** ppTree);

/**
 * @brief Whether a tree is empty.
 * @param[in] pRoot the root (the tree variable's value).
 * @return 1 when pRoot is null, else 0.
 */
ZKVQAT_API int32_t RedBlackTreeIsEmpty(const RedBlackTreeNode* pRoot);

/**
 * @brief Inserts data under a key and restores the colour invariants.
 * @param[in,out] ppTree the tree variable.
 * @param[in] pData the data to hold; the caller keeps owning it.
 * @param[in] pKey the key of the data, given to compare.
 * @param[in] compare the comparison.
 * @retval SM_STATUS_SUCCESS inserted.
 * @retval SM_STATUS_ALREADY_EXISTS a node compares equal: nothing is
 *   inserted, the tree is unchanged (compare was called on that node's
 *   data).
 * @retval SM_STATUS_INVALID_PARAMETER ppTree, pData, pKey or compare is
 *   null.
 * @retval SM_STATUS_NO_MEMORY the node cannot be allocated; the tree is
 *   unchanged.
 */
ZKVQAT_API int32_t RedBlackTreeDataInsert(RedBlackTreeNode** ppTree, void* pData, const void* pKey,
                                          RedBlackTreeCompareFn compare);

/**
 * @brief Replaces the data of the node that matches a key.
 *
 * The new data must compare like the old: the order of the tree is not
 * checked.
 * @param[in,out] ppTree the tree variable.
 * @param[in] pNewData the data to store.
 * @param[in] pKey the key to find.
 * @param[in] compare the comparison.
 * @return the data the node held (the caller's to release), or null when no
 *   node matches or an argument is null.
 */
ZKVQAT_API void* RedBlackTreeDataReplace(RedBlackTreeNode** ppTree, void* pNewData,
                                         const void* pKey, RedBlackTreeCompareFn compare);

/**
 * @brief Removes the node that matches a key and restores the colour
 * invariants.
 *
 * The data the node held is dropped without notice: fetch it first (with a
 * search walk) to release it.
 * @param[in,out] ppTree the tree variable.
 * @param[in] pKey the key to find.
 * @param[in] compare the comparison.
 * @retval SM_STATUS_SUCCESS removed.
 * @retval SM_STATUS_NOT_FOUND no node matches.
 * @retval SM_STATUS_INVALID_PARAMETER ppTree, pKey or compare is null.
 */
ZKVQAT_API int32_t RedBlackTreeDataDelete(RedBlackTreeNode** ppTree, const void* pKey,
                                          RedBlackTreeCompareFn compare);

/**
 * @brief Visits nodes in the order of a walk mode and returns the data of
 * the first that matches.
 *
 * compare is called with the key and each node's data.  The ascending,
 * descending and guided walks visit every node when none matches, so they
 * also serve as predicate searches with a comparison that need not follow
 * the tree's order; the search walk takes at most the tree's height of
 * comparisons.
 * @param[in] pRoot the root.
 * @param[in] pKey the key given to compare.
 * @param[in] compare the comparison.
 * @param[in] mode one of the RBT_WALK_ modes, #RBT_WALK_NODE to
 *   #RBT_WALK_GUIDED.
 * @return the data of the first node for which compare gives 0; null when
 *   none does, for a null argument, or a mode above 4.
 */
ZKVQAT_API void* RedBlackTreeDataWalk(RedBlackTreeNode* pRoot, const void* pKey,
                                      RedBlackTreeCompareFn compare, uint32_t mode);

/**
 * @brief Frees a subtree: the right subtree, the left subtree, then the
 * node, after calling release with the context and the node's data.
 *
 * Given the tree variable's address it empties the tree, visiting the data
 * in post-order (right, left, node).
 * @param[in,out] ppSlot the tree variable or any child slot; it ends null.
 *   A null address or an empty slot does nothing.
 * @param[in] context passed to release.
 * @param[in] release called for each node's data before the node is freed;
 *   may be null.
 */
ZKVQAT_API void RedBlackTreeDelete(RedBlackTreeNode** ppSlot, uint32_t context,
                                   RedBlackTreeReleaseFn release);

/**
 * @brief Allocates a red node with null children.
 * @param[in] pParent the node's parent (null for a root).
 * @param[in] pData the node's data.
 * @return the node, freed with SMRedBlackTreeNodeFree(); null when memory is
 *   short.
 */
ZKVQAT_API RedBlackTreeNode* SMRedBlackTreeNodeAlloc(RedBlackTreeNode* pParent, void* pData);

/**
 * @brief Frees a node; its data is not touched.
 * @param[in] pNode the node; null is ignored.
 */
ZKVQAT_API void SMRedBlackTreeNodeFree(RedBlackTreeNode* pNode);

/**
 * @brief Finds a node by binary search.
 *
 * From pNode: 0 from compare returns the node, a negative result goes left,
 * any other right.
 * @param[in] pNode the node to start from.
 * @param[in] pKey the key to find.
 * @param[in] compare the comparison.
 * @return the node at or below pNode that matches, or null (also for a null
 *   argument).
 */
ZKVQAT_API RedBlackTreeNode* SMRedBlackTreeNodeFind(RedBlackTreeNode* pNode, const void* pKey,
                                                    RedBlackTreeCompareFn compare);

/**
 * @name Rotations and fixups
 * @{
 */

/**
 * @brief The classic rotations: pNode's right child (RedBlackTreeRotateLeft())
 * or left child (RedBlackTreeRotateRight()) takes its place.
 *
 * The parent links follow, and the tree variable when pNode was the root.
 * A null argument, or no child to rotate up, does nothing.
 * @param[in,out] ppTree the tree variable.
 * @param[in,out] pNode the node to rotate down.
 */
ZKVQAT_API void RedBlackTreeRotateLeft(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode);
ZKVQAT_API void RedBlackTreeRotateRight(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode);

/**
 * @brief Restores the colour invariants after a red leaf was hung in.
 * @param[in,out] ppTree the tree variable; an empty tree does nothing.
 * @param[in,out] pNode the new node.
 */
ZKVQAT_API void RedBlackTreeInsertFixup(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode);

/**
 * @brief Restores the colour invariants after a black node was spliced out.
 * @param[in,out] ppTree the tree variable.
 * @param[in,out] pNode the node that took the removed node's place; may be
 *   null (it counts as black).
 * @param[in,out] pParent the removed node's former parent.
 */
ZKVQAT_API void RedBlackTreeDeleteFixup(RedBlackTreeNode** ppTree, RedBlackTreeNode* pNode,
                                        RedBlackTreeNode* pParent);

/** @} */
/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_REDBLACKTREEHEAP_H */
