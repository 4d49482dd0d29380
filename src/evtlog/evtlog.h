/*
 * evtlog.h - the suite's event logs: the UTF-16 text log, the XML log, their
 * backups and maximum sizes, and the front that writes one event to the
 * system log and the two files.
 *
 * Both files lie in the "log" directory of the log path of product 35
 * (Halvorsk): "zksys32.log" (text) and "zksys32.xml" (XML).  Each file is
 * guarded by the file lock named after its path (SUPTMiscFileLockCreate), so
 * processes and threads may write to one log at once; OSSyncInfoAttach must
 * come first.  When an append would take a log to its maximum size, the log
 * is moved to its backup (the path with its last character replaced by '_',
 * one generation) and the new file starts with a "Log backup created" event.
 * Missing arguments give SM_STATUS_BAD_ARGUMENT.  Every event carries the
 * host name, so network identity (IPSuptAttach) must be attached as well.
 */
#ifndef ZKVQAT_EVTLOG_H
#define ZKVQAT_EVTLOG_H

#include <stdio.h>
#include <time.h>

#include "vqatsuptmod.h"
#include "redblacktreeheap.h"
#include "lxsupt.h"

ZKVQAT_BEGIN_DECLS

/* ---- Log selection, event types and categories --------------------------- */

/* Bits of the log selection mask; other bits have no meaning, 0 is refused. */
#define SM_LOG_SYSTEM 2
#define SM_LOG_TEXT 4
#define SM_LOG_XML 8

/* Event types and their text-log labels ("Type: None" ... "Type: Audit
 * Failure"); the XML log and the system log take any 16-bit value. */
#define SM_EVENT_TYPE_NONE 0
#define SM_EVENT_TYPE_ERROR 1
#define SM_EVENT_TYPE_WARNING 2
#define SM_EVENT_TYPE_INFORMATION 4
#define SM_EVENT_TYPE_AUDIT_SUCCESS 8
#define SM_EVENT_TYPE_AUDIT_FAILURE 16

/* Category IDs 1 to 6: "Ambrel", "Cordane", "Fennick", "Orbisk", "Pelloran",
 * "Tarvish".  The name of a category, or null for any other ID. */
ZKVQAT_API const char* GetCategoryUTF8StrFromCatID(uint16_t categoryID);

/* ---- Log files, backups and maximum sizes -------------------------------- */

/* Limits of a log's maximum size in bytes, both included; the default. */
#define SM_LOG_MAX_SIZE_MIN 0x100000u
#define SM_LOG_MAX_SIZE_MAX 0x400000u

/* The default maximum sizes of the text and the XML log: 1048576 bytes. */
ZKVQAT_API extern const uint32_t smUNITXTLogMaxSize;
ZKVQAT_API extern const uint32_t smXMLLogMaxSize;

/* One entry of the maximum-size table, keyed by its path (strcmp order). */
typedef struct EvtLogMaxSizeNode {
  char path[256];   /* the log path, at most 255 characters */
  uint32_t maxSize; /* its maximum size in bytes */
} EvtLogMaxSizeNode;

/*
 * The process-wide maximum-size table and its unnamed mutex.  The table works
 * before OSFileLogMaxSizeRBTAttach too, without a lock; the attach and
 * detach run while no other thread uses the logs.
 */
ZKVQAT_API extern RedBlackTreeNode* pEventFileLogSizeRBTree;
ZKVQAT_API extern OSSyncInfo* pEventFileLogSizeRBTLock;
ZKVQAT_API extern int16_t bGOSFileLogMaxSizeRBTInit;       /* 1 while attached */
ZKVQAT_API extern int16_t bGOSFileLogMaxSizeRBTInitStatus; /* 1 once the lock was made */

/* Creates the table's mutex and empties the table (once while attached);
 * returns bGOSFileLogMaxSizeRBTInitStatus. */
ZKVQAT_API int32_t OSFileLogMaxSizeRBTAttach(void);
/* Releases every entry and destroys the mutex. */
ZKVQAT_API void OSFileLogMaxSizeRBTDetach(void);

/*
 * Sets the maximum size of a log path in this process (nothing is stored on
 * disk).  Sizes from SM_LOG_MAX_SIZE_MIN to SM_LOG_MAX_SIZE_MAX; takeLock 1
 * takes the table's mutex, 0 is for a caller that holds it.  0;
 * SM_STATUS_INVALID_PARAMETER for a size out of range or a null, empty or
 * 256-character path; SM_STATUS_NO_MEMORY; -1 when the table refuses.
 */
ZKVQAT_API int32_t SetSMLogMaxSize(const char* pPathFileName, uint32_t maxSize, uint16_t takeLock);
/* The maximum size of a log path: its entry, or 1048576 (then entered).  0;
 * SM_STATUS_INVALID_PARAMETER for a null or empty path or a null pMaxSize. */
ZKVQAT_API int32_t GetSMLogMaxSize(const char* pPathFileName, uint32_t* pMaxSize);

/* The table's comparisons: pKey is a path (or an entry, whose path comes
 * first); the insert walk also gives an equal entry the key entry's size. */
ZKVQAT_API int32_t EvtLogMaxSizeNodeFindRBTWalk(const void* pKey, void* pEntry);
ZKVQAT_API int32_t EvtLogMaxSizeNodeInsertRBTWalk(const void* pKey, void* pEntry);
/* Releases one entry (the tree's release callback; the context is ignored). */
ZKVQAT_API void EventFileLogSizeRBTNodeWalkRemove(uint32_t context, void* pEntry);

/*
 * The backup name of a log path: the path with its last character replaced
 * by '_'.  *pSize: capacity in, the path's length + 1 out.  0;
 * SM_STATUS_BUFFER_TOO_SMALL (buffer untouched); SM_STATUS_INVALID_PARAMETER
 * for a path of fewer than 2 characters or a null argument.
 */
ZKVQAT_API int32_t GetBackupXMLLogPathFileName(const char* pPathFileName, char* pBuf,
                                               uint32_t* pSize);
/* Makes the directory holding the log (one level, 0755): 0 also when it
 * exists or the path has no directory part; -1; SM_STATUS_BAD_ARGUMENT for a
 * null path; SM_STATUS_NO_MEMORY. */
ZKVQAT_API int32_t CreateLogDir(const char* pPathFileName);
/* Deletes the log under its file lock: 0; -1 when it cannot be removed (a
 * missing file included); SM_STATUS_NO_MEMORY or SM_STATUS_LOCK_FAILED when
 * the lock cannot be made or taken. */
ZKVQAT_API int32_t DeleteLogFile(const char* pPathFileName);
/* Moves the log to its backup name under its file lock, replacing the
 * previous backup: 0; -1 when the log does not exist (the previous backup is
 * kept) or cannot be moved; the statuses of the backup name and the lock. */
ZKVQAT_API int32_t BackupLogFile(const char* pPathFileName);
/*
 * Moves the log to its backup when its size plus addSize reaches maxSize;
 * *pBackedUp (may be null) is 1 when it did.  The size is looked at again
 * under the file lock before the move, so of several callers that find the
 * log full at once only the first moves it.  A missing log is never moved.
 */
ZKVQAT_API void CheckBackupLogFile(const char* pPathFileName, uint32_t maxSize, uint32_t addSize,
                                   uint16_t* pBackedUp);

/* ---- Texts of the logs --------------------------------------------------- */

/* The text log's header: the byte-order mark and five lines (256 bytes,
 * UTF-16LE, no terminator). */
ZKVQAT_API extern const uint16_t uniTXTFileHdr[128];
/* UTF-16 texts with a terminating zero unit. */
ZKVQAT_API extern const uint16_t uniCR[];
ZKVQAT_API extern const uint16_t uniLF[];
ZKVQAT_API extern const uint16_t uniWhiteSpace[];
ZKVQAT_API extern const uint16_t uniTab[];
ZKVQAT_API extern const uint16_t uniLogCleared_en_US[];       /* "Log was cleared" */
ZKVQAT_API extern const uint16_t uniLogBackupCreated_en_US[]; /* "Log backup created" */
ZKVQAT_API extern const uint16_t uniEventID_en_US[];          /* "EventID:" */
ZKVQAT_API extern const uint16_t uniSource_en_US[];           /* "Source:" */
ZKVQAT_API extern const uint16_t uniCategory_en_US[];         /* "Category:" */
ZKVQAT_API extern const uint16_t uniTypeSuccess_en_US[];      /* "Type: None" */
ZKVQAT_API extern const uint16_t uniTypeError_en_US[];        /* "Type: Error" */
ZKVQAT_API extern const uint16_t uniTypeWarning_en_US[];      /* "Type: Warning" */
ZKVQAT_API extern const uint16_t uniTypeInformation_en_US[];  /* "Type: Information" */
ZKVQAT_API extern const uint16_t uniTypeAuditSucc_en_US[];    /* "Type: Audit Success" */
ZKVQAT_API extern const uint16_t uniTypeAuditFail_en_US[];    /* "Type: Audit Failure" */
ZKVQAT_API extern const uint16_t uniDateTime_en_US[];         /* "Date and Time:" */
ZKVQAT_API extern const uint16_t uniComputer_en_US[];         /* "Computer:" */
ZKVQAT_API extern const uint16_t uniDesc_en_US[];             /* "Description:" */
ZKVQAT_API extern const uint16_t uniData_en_US[];             /* "Data: Bytes in Hex" */
ZKVQAT_API extern const uint16_t defaultUserInfo_en_US[];     /* "Local System" */
ZKVQAT_API extern const uint16_t defaultSource_en_US[];       /* "QORA" */
/* UTF-8 texts. */
ZKVQAT_API extern const char utf8WhiteSpace[];
ZKVQAT_API extern const char utf8LogCleared_en_US[];
ZKVQAT_API extern const char utf8LogBackupCreated_en_US[];
ZKVQAT_API extern const char utf8EventID_en_US[];
ZKVQAT_API extern const char UTF8defaultUserInfo_en_US[];
ZKVQAT_API extern const char UTF8defaultSource_en_US[];
/* The XML log's first line (65 bytes), start tag and closing tag. */
ZKVQAT_API extern const char xmlLogFileHdr[];
ZKVQAT_API extern const char xmlLogBeginTag[];
ZKVQAT_API extern const char xmlLogEndTag[];

/* ---- Text event log ------------------------------------------------------ */

/*
 * Appends one event to a UTF-16LE text log: the header when the file holds
 * at most 255 bytes, then the record ("EventID:", "Source:", "Category:",
 * the type label, "Date and Time:", "Computer:", "Description:", the
 * description, "Data: Bytes in Hex", the dump, an empty line).  The record
 * is made in memory and written with one write under the file lock, so a
 * record is either whole in the file or, after a failed write, absent.
 * Source and description: 1 to 1023 UTF-16 units; data: up to 32768 bytes.
 * 0; SM_STATUS_BAD_ARGUMENT for a null path or source, an empty source or
 * description, data missing or too long, or an event type that has no
 * label; the conversion's status for a description or source that does not
 * convert (SM_STATUS_INVALID_PARAMETER for a null description); -1 for a
 * category outside 1 to 6, for a log directory that cannot be made, a file
 * that cannot be opened, and when a piece of the record cannot be produced
 * (the host name while network identity is not attached): the record is
 * then written whole with that piece left empty; -1 also when memory runs
 * out for the record, its dump or the notice of a backup, and nothing is
 * written; SM_STATUS_NO_MEMORY and SM_STATUS_LOCK_FAILED for the file lock;
 * SM_STATUS_FILE_WRITE_FAILED when the write falls short (the file is cut
 * back to where it was).
 */
ZKVQAT_API int32_t AppendToUNITXTLog(const char* pPathFileName, uint16_t eventType,
                                     uint16_t categoryID, uint32_t eventID, const char* pSource,
                                     const char* pDescription, const void* pData, uint32_t dataLen,
                                     uint32_t maxSize);
/* Deletes the text log and starts it again with a "Log was cleared" event
 * (ID 0, type 4) of the category and source.  Arguments the append would
 * refuse are refused first, leaving the log as it was; a missing log gives
 * -1 and nothing is written. */
ZKVQAT_API int32_t ClearUNITXTLog(const char* pPathFileName, uint16_t categoryID,
                                  const char* pSource);

/*
 * Pieces of a text-log record written to an open file, as UTF-16 without a
 * terminator: 0; SM_STATUS_FILE_WRITE_FAILED when the file takes fewer bytes;
 * -1 when the text cannot be produced; SM_STATUS_BAD_ARGUMENT for a null file
 * or text, or a count of 0.
 */
ZKVQAT_API int32_t UniAppendHdr(FILE* fp);
ZKVQAT_API int32_t UniAppendUStr(FILE* fp, const uint16_t* pUCS2Str);
ZKVQAT_API int32_t UniAppendWhiteSpace(FILE* fp, uint32_t count);
ZKVQAT_API int32_t UniAppendCRLF(FILE* fp, uint32_t count);
ZKVQAT_API int32_t UniAppendTab(FILE* fp, uint32_t count);
/* The value in decimal as a signed 32-bit number (UCS2UnSigned32ToStr). */
ZKVQAT_API int32_t UniAppendUnSigned32Int(FILE* fp, uint32_t value);
/* The ctime text of the time without its line feed. */
ZKVQAT_API int32_t UniAppendDateTime(FILE* fp, const time_t* pTime);
/* The host name (at most 63 bytes). */
ZKVQAT_API int32_t UniAppendHostName(FILE* fp);
/* The data dump, 16 bytes per line of 79 characters and CR LF; pReserved is
 * not used.  No data writes nothing. */
ZKVQAT_API int32_t UniAppendBufferDump(FILE* fp, const void* pReserved, const void* pData,
                                       uint32_t dataLen);

/* ---- XML event log ------------------------------------------------------- */

/*
 * Appends one LogEntry element (TimeStamp, DateTime, ComputerName, Type, ID,
 * UserInfo, Source, Category, Description, Data) just before "</EventLog>",
 * under the file lock; a file of at most 64 bytes is started with the first
 * line and "<EventLog>".  Text values are written so that an XML parser reads
 * back the text given: "&", "<" and ">" and carriage returns as references,
 * other characters as they are, and bytes that are not UTF-8 or characters
 * XML cannot hold as U+FFFD.  User and source, when given: 1 to 511 bytes;
 * description 1 to 8191 bytes; data up to 32768 bytes.  0;
 * SM_STATUS_BAD_ARGUMENT; the host name's status (SM_STATUS_NOT_READY while
 * network identity is not attached); -1 for a category outside 1 to 6, a
 * directory or file that cannot be made, or data of length 0 given by
 * pointer; SM_STATUS_NO_MEMORY, SM_STATUS_LOCK_FAILED;
 * SM_STATUS_BAD_OBJECT for a file that is not an event log (unchanged);
 * SM_STATUS_FILE_WRITE_FAILED when the write falls short (the closing tag is
 * put back).  A log whose last append was cut off (a killed writer) is cut
 * back to its last whole entry and takes the event.
 */
ZKVQAT_API int32_t AppendToXMLLog(const char* pPathFileName, uint16_t eventType,
                                  uint16_t categoryID, uint32_t eventID, const char* pUserInfo,
                                  const char* pSource, const char* pDescription, const void* pData,
                                  uint32_t dataLen, uint32_t maxSize);
/* Deletes the XML log and starts it again with a "Log was cleared" event;
 * arguments the append would refuse are refused first; a missing log gives
 * -1 and nothing is written. */
ZKVQAT_API int32_t ClearXMLLog(const char* pPathFileName, uint16_t categoryID,
                               const char* pUserInfo, const char* pSource);
/* Starts the XML log with a "Log was cleared" event when it is missing or
 * holds at most 64 bytes; 0 without doing anything otherwise. */
ZKVQAT_API int32_t ForceXMLLogExists(const char* pPathFileName, uint16_t categoryID,
                                     const char* pUserInfo, const char* pSource);

/* ---- The log front ------------------------------------------------------- */

/*
 * Writes one event to the logs of the mask: the system log (OSAppendToSysLog,
 * best effort), the text log and the XML log of product 35, each with its
 * maximum size from the table.  The result is the XML log's status, or 0
 * without SM_LOG_XML; SM_STATUS_BAD_ARGUMENT for a mask of 0; a failed path
 * query's status (the logs after it are skipped).
 */
ZKVQAT_API int32_t AppendToSMLog(uint8_t mask, uint16_t eventType, uint16_t categoryID,
                                 uint32_t eventID, const char* pSource, const char* pDescription,
                                 const void* pData, uint32_t dataLen);
/* Clears the file logs of the mask (text first; its failure stops there).
 * SM_STATUS_BAD_ARGUMENT for 0, SM_STATUS_NOT_SUPPORTED with SM_LOG_SYSTEM. */
ZKVQAT_API int32_t ClearSMLog(uint8_t mask, uint16_t categoryID, const char* pSource);
/*
 * The path of the text (SM_LOG_TEXT) or XML (SM_LOG_XML, which wins when
 * both are set) log.  *pSize: capacity in (at least 256, else
 * SM_STATUS_BUFFER_TOO_SMALL with 256), the path's length + 1 out.  The XML
 * query also starts the XML log when it does not exist (ForceXMLLogExists)
 * and answers with its status.  SM_STATUS_BAD_ARGUMENT for a mask of 0 or a
 * null argument; SM_STATUS_NOT_SUPPORTED with SM_LOG_SYSTEM; the install-path
 * lookup's status.
 */
ZKVQAT_API int32_t GetSMLogPathFileName(uint8_t mask, char* pBuf, uint32_t* pSize);
/* The backup path of that log; the XML backup is started as an XML log when
 * it does not exist. */
ZKVQAT_API int32_t GetBackupSMLogPathFileName(uint8_t mask, char* pBuf, uint32_t* pSize);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_EVTLOG_H */
