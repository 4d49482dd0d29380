/*
 * evtlog.h - the suite's event logs: the UTF-16 text log, the XML log, their
 * backups and maximum sizes, and the front that writes one event to the
 * system log and the two files.
 */
#ifndef ZKVQAT_EVTLOG_H
#define ZKVQAT_EVTLOG_H

#include <stdio.h>
#include <time.h>

#include "vqatsuptmod.h"
#include "redblacktreeheap.h"
#include "lxsupt.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup evtlog The event logs
 *
 * `#include <zkvqat/evtlog.h>`: the suite's event log in three forms, the
 * system log (OSAppendToSysLog(), in @ref lxsupt), a UTF-16LE text file and
 * an XML file, with their backups and maximum sizes, and the front
 * AppendToSMLog() that writes one event to the forms a mask selects.
 *
 * **Files.** The suite's two files lie in the "log" directory under the log
 * path of product 35 (Halvorsk, SUPTMiscGetPathByProductIDandType() with
 * path type 8): "zksys32.log" (text) and "zksys32.xml" (XML); the writers
 * take any other path as well.  Log files and their backups get the mode
 * 0664, their directory 0755.
 *
 * **Locks.** Every change of a log file happens under the file lock named
 * after its path (SUPTMiscFileLockCreate()), so processes and threads may
 * write to one log at once; OSSyncInfoAttach() must come first.  An event
 * is written with one write, so a reader never sees half of one, and a
 * write that falls short is undone.
 *
 * **Backups.** When an append would take a non-empty log to its maximum
 * size, the log is moved to its backup (the path with its last character
 * replaced by an underscore, one generation: the move replaces the previous
 * backup), and the new file starts with a "Log backup created" event (type
 * 4, category 1, ID 1) before the event itself.  The size test is made
 * under the file lock of the append, so of several writers that find the
 * log full at once only the first moves it.  Maximum sizes are kept per
 * path in a process-wide table (SetSMLogMaxSize()), 1048576 bytes unless
 * set; nothing of it is stored on disk.
 *
 * **Host name.** Every event carries the host name, so network identity
 * (IPSuptAttach(), in @ref ipsupt) must be attached as well.  The host
 * attaches the size table with OSFileLogMaxSizeRBTAttach() after the other
 * facilities and detaches it first.
 *
 * **Statuses.** Missing arguments give #SM_STATUS_BAD_ARGUMENT, a category
 * outside 1 to 6 #SM_STATUS_UNSUCCESSFUL; a file lock that cannot be made
 * gives #SM_STATUS_NO_MEMORY and one that cannot be taken
 * #SM_STATUS_LOCK_FAILED.  The size table's operations and
 * GetBackupXMLLogPathFileName() answer a missing argument with
 * #SM_STATUS_INVALID_PARAMETER instead.
 * @{
 */

/**
 * @name Log selection, event types and categories
 * @{
 */

/* Bits of the log selection mask of the front and its path queries; other
 * bits have no meaning, and a mask of 0 is refused. */
#define SM_LOG_SYSTEM 2 /**< Mask bit: the system log. */
#define SM_LOG_TEXT 4   /**< Mask bit: the text log "zksys32.log". */
#define SM_LOG_XML 8    /**< Mask bit: the XML log "zksys32.xml". */

/* Event types, with their text-log labels.  The text log takes only these;
 * the XML log and the system log take any 16-bit value. */
#define SM_EVENT_TYPE_NONE 0           /**< "Type: None". */
#define SM_EVENT_TYPE_ERROR 1          /**< "Type: Error"; LOG_ERR in the system log. */
#define SM_EVENT_TYPE_WARNING 2        /**< "Type: Warning"; LOG_WARNING in the system log. */
#define SM_EVENT_TYPE_INFORMATION 4    /**< "Type: Information". */
#define SM_EVENT_TYPE_AUDIT_SUCCESS 8  /**< "Type: Audit Success". */
#define SM_EVENT_TYPE_AUDIT_FAILURE 16 /**< "Type: Audit Failure". */

/**
 * @brief The name of a category.
 * @param[in] categoryID 1 "Ambrel", 2 "Cordane", 3 "Fennick", 4 "Orbisk", 5
 *   "Pelloran", 6 "Tarvish".
 * @return the name, a constant of the library (not to be freed); null for
 *   any other ID.
 */
ZKVQAT_API const char* GetCategoryUTF8StrFromCatID(uint16_t categoryID);

/** @} */

/**
 * @name Log files, backups and maximum sizes
 *
 * The maximum-size table is a red-black tree (@ref redblacktreeheap) of
 * #EvtLogMaxSizeNode entries ordered by their paths (strcmp), under an
 * unnamed mutex that is never held together with a file lock.  It works
 * before OSFileLogMaxSizeRBTAttach() too, without the lock; the attach and
 * detach run while no other thread uses the logs.
 * @{
 */

/** The smallest maximum size of a log in bytes, and the default. */
#define SM_LOG_MAX_SIZE_MIN 0x100000u
/** The largest maximum size of a log in bytes. */
#define SM_LOG_MAX_SIZE_MAX 0x400000u

/** @brief The default maximum size of the text log: 1048576 bytes.
 *  Constant. */
ZKVQAT_API extern const uint32_t smUNITXTLogMaxSize;
/** @brief The default maximum size of the XML log: 1048576 bytes.
 *  Constant. */
ZKVQAT_API extern const uint32_t smXMLLogMaxSize;

/** @brief One entry of the maximum-size table: one heap block, owned by the
 *  table, keyed by its path. */
typedef struct EvtLogMaxSizeNode {
  char path[256];   /**< The log path, zero-terminated, at most 255 characters. */
  uint32_t maxSize; /**< Its maximum size in bytes. */
} EvtLogMaxSizeNode;

/** @brief The root of the maximum-size table; null while it is empty. */
ZKVQAT_API extern RedBlackTreeNode* pEventFileLogSizeRBTree;
/** @brief The unnamed mutex of the table; null before
 *  OSFileLogMaxSizeRBTAttach() and after the detach. */
ZKVQAT_API extern OSSyncInfo* pEventFileLogSizeRBTLock;
/** @brief 1 while the table is attached, else 0. */
ZKVQAT_API extern int16_t bGOSFileLogMaxSizeRBTInit;
/** @brief 1 once an attach made the table's mutex; the detach leaves it
 *  as it is. */
ZKVQAT_API extern int16_t bGOSFileLogMaxSizeRBTInitStatus;

/**
 * @brief Creates the table's mutex and empties the table; a second call
 * while attached does nothing.
 *
 * Entries set before the attach are released.
 * @return #bGOSFileLogMaxSizeRBTInitStatus: 1 when the mutex exists, 0 when
 *   it could not be made (the table then stays without a lock until the
 *   detach).
 */
ZKVQAT_API int32_t OSFileLogMaxSizeRBTAttach(void);

/** @brief Releases every entry of the table, destroys its mutex, and lets
 *  go of the file locks the appends kept while attached.  Nothing happens
 *  while not attached. */
ZKVQAT_API void OSFileLogMaxSizeRBTDetach(void);

/**
 * @brief Sets the maximum size of a log path in this process.
 *
 * A path already in the table takes the new size.
 * @param[in] pPathFileName the log path, 1 to 255 characters.
 * @param[in] maxSize the size in bytes, #SM_LOG_MAX_SIZE_MIN to
 *   #SM_LOG_MAX_SIZE_MAX.
 * @param[in] takeLock 1 takes the table's mutex; any other value is for a
 *   caller that holds it.
 * @retval SM_STATUS_SUCCESS the size is set.
 * @retval SM_STATUS_INVALID_PARAMETER a size out of range, or a null, empty
 *   or too long path.
 * @retval SM_STATUS_NO_MEMORY no entry could be allocated.
 * @retval SM_STATUS_UNSUCCESSFUL the table refused the entry.
 */
ZKVQAT_API int32_t SetSMLogMaxSize(const char* pPathFileName, uint32_t maxSize, uint16_t takeLock);

/**
 * @brief The maximum size of a log path.
 *
 * A path without an entry has the default, and is entered with it (an entry
 * that cannot be made is no error).
 * @param[in] pPathFileName the log path.
 * @param[out] pMaxSize the size in bytes.
 * @retval SM_STATUS_SUCCESS the size is in *pMaxSize.
 * @retval SM_STATUS_INVALID_PARAMETER a null or empty path or a null
 *   pMaxSize.
 */
ZKVQAT_API int32_t GetSMLogMaxSize(const char* pPathFileName, uint32_t* pMaxSize);

/**
 * @brief The table's find comparison.
 * @param[in] pKey a path (or an #EvtLogMaxSizeNode, whose path comes first).
 * @param[in] pEntry an #EvtLogMaxSizeNode.
 * @return strcmp of the key's path and the entry's.
 */
ZKVQAT_API int32_t EvtLogMaxSizeNodeFindRBTWalk(const void* pKey, void* pEntry);

/**
 * @brief The table's insert comparison: as the find comparison, and an
 * equal entry takes the key entry's size.
 * @param[in] pKey the #EvtLogMaxSizeNode being inserted.
 * @param[in,out] pEntry an #EvtLogMaxSizeNode of the table.
 * @return strcmp of the key's path and the entry's.
 */
ZKVQAT_API int32_t EvtLogMaxSizeNodeInsertRBTWalk(const void* pKey, void* pEntry);

/**
 * @brief Releases one entry of the table (the tree's release callback).
 * @param[in] context ignored.
 * @param[in] pEntry the #EvtLogMaxSizeNode; freed.
 */
ZKVQAT_API void EventFileLogSizeRBTNodeWalkRemove(uint32_t context, void* pEntry);

/**
 * @brief The backup name of a log path: the path with its last character
 * replaced by an underscore ("zksys32.xml" gives "zksys32.xm_").
 * @param[in] pPathFileName the log path, 2 characters or more.
 * @param[out] pBuf the buffer, or null to ask for the size.
 * @param[in,out] pSize the capacity of pBuf on entry; the path's length + 1
 *   on return (also with #SM_STATUS_BUFFER_TOO_SMALL).
 * @retval SM_STATUS_SUCCESS the name is in pBuf.
 * @retval SM_STATUS_BUFFER_TOO_SMALL a null pBuf or one too small; pBuf is
 *   untouched.
 * @retval SM_STATUS_INVALID_PARAMETER a null path or pSize, or a path of
 *   fewer than 2 characters.
 */
ZKVQAT_API int32_t GetBackupXMLLogPathFileName(const char* pPathFileName, char* pBuf,
                                               uint32_t* pSize);

/**
 * @brief Makes the directory that holds a log (one level, mode 0755).
 * @param[in] pPathFileName the log path.
 * @retval SM_STATUS_SUCCESS the directory exists, or the path has no
 *   directory part (no slash, or only a leading one).
 * @retval SM_STATUS_UNSUCCESSFUL the directory cannot be made.
 * @retval SM_STATUS_BAD_ARGUMENT a null path.
 * @retval SM_STATUS_NO_MEMORY a directory part of 256 bytes or more found
 *   no memory for its copy.
 */
ZKVQAT_API int32_t CreateLogDir(const char* pPathFileName);

/**
 * @brief Deletes a log under its file lock.
 * @param[in] pPathFileName the log path.
 * @retval SM_STATUS_SUCCESS deleted.
 * @retval SM_STATUS_UNSUCCESSFUL it cannot be removed (a missing file
 *   included).
 * @retval SM_STATUS_BAD_ARGUMENT a null path.
 * @retval SM_STATUS_NO_MEMORY the file lock cannot be made.
 * @retval SM_STATUS_LOCK_FAILED the file lock cannot be taken.
 */
ZKVQAT_API int32_t DeleteLogFile(const char* pPathFileName);

/**
 * @brief Moves a log to its backup name under its file lock, replacing the
 * previous backup.
 * @param[in] pPathFileName the log path.
 * @retval SM_STATUS_SUCCESS moved.
 * @retval SM_STATUS_UNSUCCESSFUL the log does not exist (the previous
 *   backup is kept) or cannot be moved.
 * @retval SM_STATUS_BAD_ARGUMENT a null path.
 * @retval SM_STATUS_INVALID_PARAMETER a path of fewer than 2 characters.
 * @retval SM_STATUS_BUFFER_TOO_SMALL a path of 256 characters or more.
 * @retval SM_STATUS_NO_MEMORY the file lock cannot be made.
 * @retval SM_STATUS_LOCK_FAILED the file lock cannot be taken.
 */
ZKVQAT_API int32_t BackupLogFile(const char* pPathFileName);

/**
 * @brief Moves a log to its backup when its size plus addSize reaches
 * maxSize.
 *
 * The size is looked at again under the file lock before the move, so of
 * several callers that find the log full at once only the first moves it.
 * A missing log (or one that is not a regular file) is never moved; a lock
 * that cannot be taken moves nothing.
 * @param[in] pPathFileName the log path; null does nothing.
 * @param[in] maxSize the log's maximum size in bytes.
 * @param[in] addSize the bytes about to be appended.
 * @param[out] pBackedUp when not null: 1 when the log was moved, else 0.
 */
ZKVQAT_API void CheckBackupLogFile(const char* pPathFileName, uint32_t maxSize, uint32_t addSize,
                                   uint16_t* pBackedUp);

/** @} */

/**
 * @name Texts of the logs
 *
 * Constants of the library.  The UTF-16 texts are arrays of 16-bit units in
 * the platform's byte order (little-endian, as the text log is written),
 * ended by a zero unit; the UTF-8 texts are zero-terminated.
 * @{
 */

/** @brief The text log's header block: the byte-order mark and five lines
 *  ended by CR LF, a line of "#" and 31 hyphens, "# Do not remove this
 *  block", "# This data file is parsed", "#", 31 hyphens and a blank, and
 *  an empty line: 256 bytes of UTF-16LE, without a terminator. */
ZKVQAT_API extern const uint16_t uniTXTFileHdr[128];
/** @brief UTF-16: a carriage return. */
ZKVQAT_API extern const uint16_t uniCR[];
/** @brief UTF-16: a line feed. */
ZKVQAT_API extern const uint16_t uniLF[];
/** @brief UTF-16: one blank. */
ZKVQAT_API extern const uint16_t uniWhiteSpace[];
/** @brief UTF-16: a tab. */
ZKVQAT_API extern const uint16_t uniTab[];
/** @brief UTF-16: "Log was cleared". */
ZKVQAT_API extern const uint16_t uniLogCleared_en_US[];
/** @brief UTF-16: "Log backup created". */
ZKVQAT_API extern const uint16_t uniLogBackupCreated_en_US[];
/** @brief UTF-16: "EventID:". */
ZKVQAT_API extern const uint16_t uniEventID_en_US[];
/** @brief UTF-16: "Source:". */
ZKVQAT_API extern const uint16_t uniSource_en_US[];
/** @brief UTF-16: "Category:". */
ZKVQAT_API extern const uint16_t uniCategory_en_US[];
/** @brief UTF-16: "Type: None", the label of event type 0. */
ZKVQAT_API extern const uint16_t uniTypeSuccess_en_US[];
/** @brief UTF-16: "Type: Error". */
ZKVQAT_API extern const uint16_t uniTypeError_en_US[];
/** @brief UTF-16: "Type: Warning". */
ZKVQAT_API extern const uint16_t uniTypeWarning_en_US[];
/** @brief UTF-16: "Type: Information". */
ZKVQAT_API extern const uint16_t uniTypeInformation_en_US[];
/** @brief UTF-16: "Type: Audit Success". */
ZKVQAT_API extern const uint16_t uniTypeAuditSucc_en_US[];
/** @brief UTF-16: "Type: Audit Failure". */
ZKVQAT_API extern const uint16_t uniTypeAuditFail_en_US[];
/** @brief UTF-16: "Date and Time:". */
ZKVQAT_API extern const uint16_t uniDateTime_en_US[];
/** @brief UTF-16: "Computer:". */
ZKVQAT_API extern const uint16_t uniComputer_en_US[];
/** @brief UTF-16: "Description:". */
ZKVQAT_API extern const uint16_t uniDesc_en_US[];
/** @brief UTF-16: "Data: Bytes in Hex". */
ZKVQAT_API extern const uint16_t uniData_en_US[];
/** @brief UTF-16: "Local System", the default user of XML events. */
ZKVQAT_API extern const uint16_t defaultUserInfo_en_US[];
/** @brief UTF-16: "QORA", the default event source. */
ZKVQAT_API extern const uint16_t defaultSource_en_US[];
/** @brief UTF-8: one blank. */
ZKVQAT_API extern const char utf8WhiteSpace[];
/** @brief UTF-8: "Log was cleared". */
ZKVQAT_API extern const char utf8LogCleared_en_US[];
/** @brief UTF-8: "Log backup created". */
ZKVQAT_API extern const char utf8LogBackupCreated_en_US[];
/** @brief UTF-8: "EventID:". */
ZKVQAT_API extern const char utf8EventID_en_US[];
/** @brief UTF-8: "Local System". */
ZKVQAT_API extern const char UTF8defaultUserInfo_en_US[];
/** @brief UTF-8: "QORA". */
ZKVQAT_API extern const char UTF8defaultSource_en_US[];
/** @brief The XML log's first line, 65 bytes: the processing instruction
 *  xml-stylesheet with the pseudo-attributes type text/xsl, version 1.0
 *  and encoding UTF-8, each value in double quotes.  Zero-terminated; the
 *  terminator is not written. */
ZKVQAT_API extern const char xmlLogFileHdr[];
/** @brief The XML log's start tag, `<EventLog>` (10 bytes). */
ZKVQAT_API extern const char xmlLogBeginTag[];
/** @brief The XML log's closing tag, `</EventLog>` (11 bytes). */
ZKVQAT_API extern const char xmlLogEndTag[];

/** @} */

/**
 * @name The text event log
 *
 * A UTF-16LE file: the header block (#uniTXTFileHdr), written when the file
 * holds at most 255 bytes, then one record per event, each line ended by CR
 * LF: "EventID:" and the ID (as a signed 32-bit number: IDs from 2147483648
 * up appear negative), "Source:" and the source, "Category:" and the
 * category's name, the type's label, "Date and Time:" and the ctime text of
 * the local time without its line feed, "Computer:" and the host name,
 * "Description:", the description as it is, "Data: Bytes in Hex", the data
 * dump, and an empty line.  The dump shows 16 bytes per line of 79
 * characters: "0x", the offset in 8 upper-case hex digits, a colon and a
 * blank; the bytes in hex separated by blanks (a colon before bytes 4, 8
 * and 12); and the bytes from 0x20 to 0x7A as characters, others as dots.
 * @{
 */

/**
 * @brief Appends one event to a text log.
 *
 * The record is made in memory and written with one write under the file
 * lock, with the header of a new file and the notice of a backup made for
 * it, so it is whole in the file or absent.  A piece that cannot be
 * produced (the host name while network identity is not attached or of 64
 * bytes or more, the date, the number) is left empty: the record is
 * written with the rest and the call answers -1.  When memory runs out for
 * the record, its dump or the notice of a backup, nothing is written.  A log that would
 * reach maxSize with the record's expected size, (source units +
 * description units + dataLen / 16 * 83) * 2 + 2214 bytes, is moved to its
 * backup first.
 * @param[in] pPathFileName the log path; its directory is made when missing.
 * @param[in] eventType #SM_EVENT_TYPE_NONE ... #SM_EVENT_TYPE_AUDIT_FAILURE.
 * @param[in] categoryID the category, 1 to 6.
 * @param[in] eventID the event ID.
 * @param[in] pSource the source, UTF-8, 1 to 1023 UTF-16 units.
 * @param[in] pDescription the description, UTF-8, 1 to 1023 UTF-16 units.
 * @param[in] pData the data; may be null when dataLen is 0.
 * @param[in] dataLen the data's length, at most 32768 bytes.
 * @param[in] maxSize the log's maximum size in bytes.
 * @retval SM_STATUS_SUCCESS the record is in the log.
 * @retval SM_STATUS_BAD_ARGUMENT a null path or source, an empty source or
 *   description, data missing or too long, or an event type without a
 *   label; nothing is written.
 * @retval SM_STATUS_UNSUCCESSFUL a category outside 1 to 6 (nothing
 *   written), a directory or file that cannot be made or opened, no memory
 *   for the record, its dump or the notice of a backup (nothing written),
 *   or a piece that could not be produced (the record is written).
 * @retval SM_STATUS_NO_MEMORY the file lock (or a long directory's name)
 *   cannot be made.
 * @retval SM_STATUS_LOCK_FAILED the file lock cannot be taken.
 * @retval SM_STATUS_FILE_WRITE_FAILED the write fell short; the file is cut
 *   back to where it was, and a log the call made is removed again.
 * @return otherwise the conversion's status for a source or description
 *   that does not convert: #SM_STATUS_INVALID_PARAMETER for a null
 *   description, #SM_STATUS_BUFFER_TOO_SMALL for a text of 1024 units or
 *   more, #SM_STATUS_BAD_OBJECT for one that is not UTF-8.
 */
ZKVQAT_API int32_t AppendToUNITXTLog(const char* pPathFileName, uint16_t eventType,
                                     uint16_t categoryID, uint32_t eventID, const char* pSource,
                                     const char* pDescription, const void* pData, uint32_t dataLen,
                                     uint32_t maxSize);

/**
 * @brief Deletes a text log and starts it again with a "Log was cleared"
 * event (type 4, ID 0) of the category and source.
 *
 * Arguments the append would refuse are refused first, leaving the log as
 * it was.
 * @param[in] pPathFileName the log path.
 * @param[in] categoryID the category, 1 to 6.
 * @param[in] pSource the source.
 * @retval SM_STATUS_SUCCESS the log holds the header and that one event.
 * @retval SM_STATUS_UNSUCCESSFUL a category outside 1 to 6, or a missing
 *   log (nothing is written).
 * @return otherwise a status of DeleteLogFile(), or of AppendToUNITXTLog()
 *   for the new event or the refused arguments.
 */
ZKVQAT_API int32_t ClearUNITXTLog(const char* pPathFileName, uint16_t categoryID,
                                  const char* pSource);

/**
 * @brief Writes the header block to a text log open for appending, when the
 * file holds at most 255 bytes.
 * @param[in] fp the open file.
 * @retval SM_STATUS_SUCCESS written, or not needed.
 * @retval SM_STATUS_FILE_WRITE_FAILED the file took fewer bytes.
 * @retval SM_STATUS_UNSUCCESSFUL the file's size cannot be had.
 * @retval SM_STATUS_BAD_ARGUMENT a null file.
 */
ZKVQAT_API int32_t UniAppendHdr(FILE* fp);

/**
 * @brief Writes a UTF-16 text to an open file without its terminator.
 * @param[in] fp the open file.
 * @param[in] pUCS2Str the zero-terminated text.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_FILE_WRITE_FAILED the file took fewer bytes.
 * @retval SM_STATUS_UNSUCCESSFUL no memory.
 * @retval SM_STATUS_BAD_ARGUMENT a null file or text.
 */
ZKVQAT_API int32_t UniAppendUStr(FILE* fp, const uint16_t* pUCS2Str);

/**
 * @brief Writes count blanks (UTF-16) to an open file.
 * @param[in] fp the open file.
 * @param[in] count how many, at least 1.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_FILE_WRITE_FAILED the file took fewer bytes.
 * @retval SM_STATUS_UNSUCCESSFUL no memory.
 * @retval SM_STATUS_BAD_ARGUMENT a null file or a count of 0.
 */
ZKVQAT_API int32_t UniAppendWhiteSpace(FILE* fp, uint32_t count);

/**
 * @brief Writes count CR LF pairs (UTF-16) to an open file.
 * @param[in] fp the open file.
 * @param[in] count how many, at least 1.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_FILE_WRITE_FAILED the file took fewer bytes.
 * @retval SM_STATUS_UNSUCCESSFUL no memory.
 * @retval SM_STATUS_BAD_ARGUMENT a null file or a count of 0.
 */
ZKVQAT_API int32_t UniAppendCRLF(FILE* fp, uint32_t count);

/**
 * @brief Writes count tabs (UTF-16) to an open file.
 * @param[in] fp the open file.
 * @param[in] count how many, at least 1.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_FILE_WRITE_FAILED the file took fewer bytes.
 * @retval SM_STATUS_UNSUCCESSFUL no memory.
 * @retval SM_STATUS_BAD_ARGUMENT a null file or a count of 0.
 */
ZKVQAT_API int32_t UniAppendTab(FILE* fp, uint32_t count);

/**
 * @brief Writes a number in decimal (UTF-16) to an open file, as a signed
 * 32-bit number (UCS2UnSigned32ToStr()).
 * @param[in] fp the open file.
 * @param[in] value the number.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_FILE_WRITE_FAILED the file took fewer bytes.
 * @retval SM_STATUS_UNSUCCESSFUL the text cannot be produced.
 * @retval SM_STATUS_BAD_ARGUMENT a null file.
 */
ZKVQAT_API int32_t UniAppendUnSigned32Int(FILE* fp, uint32_t value);

/**
 * @brief Writes the ctime text of a time, without its line feed (UTF-16),
 * to an open file (UCS2TimeToStr()).
 * @param[in] fp the open file.
 * @param[in] pTime the time.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_FILE_WRITE_FAILED the file took fewer bytes.
 * @retval SM_STATUS_UNSUCCESSFUL the text cannot be produced.
 * @retval SM_STATUS_BAD_ARGUMENT a null file.
 */
ZKVQAT_API int32_t UniAppendDateTime(FILE* fp, const time_t* pTime);

/**
 * @brief Writes the host name (UTF-16) to an open file.
 * @param[in] fp the open file.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_FILE_WRITE_FAILED the file took fewer bytes.
 * @retval SM_STATUS_UNSUCCESSFUL no host name (network identity not
 *   attached, or a name of 64 bytes or more).
 * @retval SM_STATUS_BAD_ARGUMENT a null file.
 */
ZKVQAT_API int32_t UniAppendHostName(FILE* fp);

/**
 * @brief Writes the data dump of the text log (UTF-16) to an open file.
 * @param[in] fp the open file.
 * @param[in] pReserved not used.
 * @param[in] pData the data; null (or a length of 0) writes nothing.
 * @param[in] dataLen its length in bytes.
 * @retval SM_STATUS_SUCCESS written, or no data.
 * @retval SM_STATUS_FILE_WRITE_FAILED the file took fewer bytes.
 * @retval SM_STATUS_UNSUCCESSFUL the dump cannot be produced.
 * @retval SM_STATUS_BAD_ARGUMENT a null file.
 */
ZKVQAT_API int32_t UniAppendBufferDump(FILE* fp, const void* pReserved, const void* pData,
                                       uint32_t dataLen);

/** @} */

/**
 * @name The XML event log
 *
 * One UTF-8 document: the first line (#xmlLogFileHdr), `<EventLog>`, one
 * `LogEntry` element per event, oldest first, and `</EventLog>`, without
 * line breaks or indentation.  A file of at most 64 bytes counts as empty.
 * Each element holds, in this order, TimeStamp (seconds since 1970 UTC,
 * signed decimal), DateTime (the ctime text of the same instant in local
 * time, without its line feed), ComputerName, Type and ID (unsigned
 * decimal), UserInfo, Source, Category (the category's name), Description
 * and Data (the bytes as 0x and two upper-case hex digits each, separated
 * by commas).  A value not given is an empty element.  Text values are
 * written so that an XML parser reads back the text given: ampersand, less
 * than, greater than and carriage return as character references, other
 * characters as they are, and bytes that are not UTF-8, control characters
 * other than tab, line feed and carriage return, U+FFFE and U+FFFF as
 * U+FFFD.
 * @{
 */

/**
 * @brief Appends one `LogEntry` element to an XML log.
 *
 * The element is built in memory and written with a new closing tag over
 * the old one, in one write under the file lock, so the file is a whole
 * document after every append.  A new file (or one of at most 64 bytes) is
 * started with the first line and `<EventLog>`.  A log whose last append
 * was cut off (a killed writer) is cut back to its last whole entry and
 * takes the event.  A log that would reach maxSize with the element is
 * moved to its backup first.
 * @param[in] pPathFileName the log path; its directory is made when missing.
 * @param[in] eventType the event type, any 16-bit value.
 * @param[in] categoryID the category, 1 to 6.
 * @param[in] eventID the event ID.
 * @param[in] pUserInfo the user, 1 to 511 bytes, or null for an empty
 *   UserInfo.
 * @param[in] pSource the source, 1 to 511 bytes, or null.
 * @param[in] pDescription the description, 1 to 8191 bytes, or null.
 * @param[in] pData the data, or null (dataLen 0) for an empty Data.
 * @param[in] dataLen the data's length, at most 32768 bytes; 0 only
 *   without data.
 * @param[in] maxSize the log's maximum size in bytes.
 * @retval SM_STATUS_SUCCESS the element is in the log.
 * @retval SM_STATUS_BAD_ARGUMENT a null path, data missing or too long, or
 *   a text given empty or too long; nothing is written.
 * @retval SM_STATUS_NOT_READY network identity is not attached (no host
 *   name); nothing is written.
 * @retval SM_STATUS_DATA_TRUNCATED a host name of 256 bytes or more.
 * @retval SM_STATUS_UNSUCCESSFUL a category outside 1 to 6, data of length
 *   0 given by pointer, or no buffer (nothing written); a directory or file
 *   that cannot be made or opened.
 * @retval SM_STATUS_NO_MEMORY no memory for a text value, or the file lock
 *   (or a long directory's name) cannot be made.
 * @retval SM_STATUS_LOCK_FAILED the file lock cannot be taken.
 * @retval SM_STATUS_BAD_OBJECT the file is not an event log (it has no
 *   closing tag and was not cut by an append); it is left unchanged.
 * @retval SM_STATUS_FILE_WRITE_FAILED the write fell short; the closing tag
 *   is put back where it was, and a log the call made is removed again.
 */
ZKVQAT_API int32_t AppendToXMLLog(const char* pPathFileName, uint16_t eventType,
                                  uint16_t categoryID, uint32_t eventID, const char* pUserInfo,
                                  const char* pSource, const char* pDescription, const void* pData,
                                  uint32_t dataLen, uint32_t maxSize);

/**
 * @brief Deletes an XML log and starts it again with a "Log was cleared"
 * event (type 4, ID 0).
 *
 * Arguments the append would refuse are refused first, leaving the log as
 * it was.
 * @param[in] pPathFileName the log path.
 * @param[in] categoryID the category, 1 to 6.
 * @param[in] pUserInfo the user, or null.
 * @param[in] pSource the source, or null.
 * @retval SM_STATUS_SUCCESS the log holds that one event.
 * @retval SM_STATUS_UNSUCCESSFUL a category outside 1 to 6, or a missing
 *   log (nothing is written).
 * @return otherwise a status of DeleteLogFile(), or of AppendToXMLLog() for
 *   the new event or the refused arguments.
 */
ZKVQAT_API int32_t ClearXMLLog(const char* pPathFileName, uint16_t categoryID,
                               const char* pUserInfo, const char* pSource);

/**
 * @brief Starts an XML log with a "Log was cleared" event (type 4, ID 0)
 * when it is missing or holds at most 64 bytes.
 * @param[in] pPathFileName the log path.
 * @param[in] categoryID the category, 1 to 6.
 * @param[in] pUserInfo the user, or null.
 * @param[in] pSource the source, or null.
 * @retval SM_STATUS_SUCCESS the log holds more than 64 bytes (nothing
 *   done), or was started.
 * @return otherwise the status of AppendToXMLLog().
 */
ZKVQAT_API int32_t ForceXMLLogExists(const char* pPathFileName, uint16_t categoryID,
                                     const char* pUserInfo, const char* pSource);

/** @} */

/**
 * @name The log front
 *
 * The suite's logs: the system log, and the text and XML logs of product
 * 35 with the maximum sizes of the table.
 * @{
 */

/**
 * @brief Writes one event to the logs of the mask: the system log
 * (OSAppendToSysLog()), then the text log, then the XML log (without a
 * user).
 *
 * The system log and the text log are written on a best-effort basis:
 * their failures are not reported.
 * @param[in] mask #SM_LOG_SYSTEM, #SM_LOG_TEXT, #SM_LOG_XML, or several.
 * @param[in] eventType the event type.
 * @param[in] categoryID the category, 1 to 6.
 * @param[in] eventID the event ID.
 * @param[in] pSource the source.
 * @param[in] pDescription the description.
 * @param[in] pData the data, or null.
 * @param[in] dataLen the data's length.
 * @retval SM_STATUS_SUCCESS the XML log took the event, or the mask has no
 *   #SM_LOG_XML (what the system log and the text log's append did is not
 *   reported).
 * @retval SM_STATUS_BAD_ARGUMENT a mask of 0; nothing is done.
 * @return otherwise the status of a failed path query (the logs after it
 *   are skipped), or of AppendToXMLLog().
 */
ZKVQAT_API int32_t AppendToSMLog(uint8_t mask, uint16_t eventType, uint16_t categoryID,
                                 uint32_t eventID, const char* pSource, const char* pDescription,
                                 const void* pData, uint32_t dataLen);

/**
 * @brief Clears the file logs of the mask: the text log first, then the XML
 * log (with the user "Local System").
 * @param[in] mask #SM_LOG_TEXT, #SM_LOG_XML, or both.
 * @param[in] categoryID the category of the "Log was cleared" events.
 * @param[in] pSource their source.
 * @retval SM_STATUS_SUCCESS cleared (nothing for a mask without either
 *   bit).
 * @retval SM_STATUS_BAD_ARGUMENT a mask of 0.
 * @retval SM_STATUS_NOT_SUPPORTED a mask with #SM_LOG_SYSTEM, which has no
 *   file; nothing is cleared.
 * @return otherwise the status of a failed path query, of ClearUNITXTLog()
 *   (the XML log is then left as it is, also for a missing text log), or
 *   of ClearXMLLog().
 */
ZKVQAT_API int32_t ClearSMLog(uint8_t mask, uint16_t categoryID, const char* pSource);

/**
 * @brief The path of the suite's text or XML log.
 *
 * The XML query also starts the XML log when it does not exist, or holds
 * at most 64 bytes (ForceXMLLogExists() with category 1, the user "Local
 * System" and the source "QORA"), and answers with its status: so while
 * network identity is not attached and the log does not exist, it answers
 * #SM_STATUS_NOT_READY.
 * @param[in] mask #SM_LOG_TEXT or #SM_LOG_XML (which wins when both are
 *   set).  A mask with neither, once the checks below and the product's
 *   path lookup pass, answers 0 and leaves pBuf and *pSize as they were.
 * @param[out] pBuf the buffer, at least 256 bytes.
 * @param[in,out] pSize the capacity of pBuf on entry; the path's length + 1
 *   on return, or 256 with #SM_STATUS_BUFFER_TOO_SMALL.
 * @retval SM_STATUS_SUCCESS the path is in pBuf.
 * @retval SM_STATUS_BAD_ARGUMENT a mask of 0, or a null pBuf or pSize.
 * @retval SM_STATUS_NOT_SUPPORTED a mask with #SM_LOG_SYSTEM.
 * @retval SM_STATUS_BUFFER_TOO_SMALL a capacity below 256; pBuf is
 *   untouched.
 * @return otherwise the status of the product's log path lookup
 *   (SUPTMiscGetPathByProductIDandType(), with room for 238 characters), or
 *   of ForceXMLLogExists().
 */
ZKVQAT_API int32_t GetSMLogPathFileName(uint8_t mask, char* pBuf, uint32_t* pSize);

/**
 * @brief The backup path of the suite's text or XML log.
 *
 * An XML backup that does not exist, or holds at most 64 bytes, is started
 * as an XML log with a "Log was cleared" event, as GetSMLogPathFileName()
 * starts the log.
 * @param[in] mask #SM_LOG_TEXT or #SM_LOG_XML (which wins when both are
 *   set).
 * @param[out] pBuf the buffer.
 * @param[in,out] pSize the capacity of pBuf on entry; the path's length + 1
 *   on return (also with #SM_STATUS_BUFFER_TOO_SMALL).
 * @retval SM_STATUS_SUCCESS the path is in pBuf.
 * @retval SM_STATUS_BAD_ARGUMENT a mask of 0, or a null pBuf or pSize.
 * @retval SM_STATUS_NOT_SUPPORTED a mask with #SM_LOG_SYSTEM.
 * @retval SM_STATUS_INVALID_PARAMETER a mask that selects neither file
 *   log.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the path does not fit; pBuf is
 *   untouched.
 * @return otherwise the status of the log's path query
 *   (GetSMLogPathFileName()), or of ForceXMLLogExists().
 */
ZKVQAT_API int32_t GetBackupSMLogPathFileName(uint8_t mask, char* pBuf, uint32_t* pSize);

/** @} */
/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_EVTLOG_H */
