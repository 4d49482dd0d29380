/*
 * pstore.h - file and directory utilities and the INI store.
 */
#ifndef ZKVQAT_PSTORE_H
#define ZKVQAT_PSTORE_H

#include <stdint.h>
#include <stdio.h>

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* ---- File utilities ------------------------------------------------------ */

/*
 * Creates the last component of a directory path with mode 0755 (the file
 * creation mask applies).  0 when the directory was created or exists as a
 * directory afterwards, -1 otherwise (also for a null path).
 */
ZKVQAT_API int32_t CreateDir(const char* pDirPath);

/*
 * Removes an empty directory: 0; SM_STATUS_BAD_OBJECT when it is not empty,
 * SM_STATUS_NOT_FOUND when it does not exist, SM_STATUS_UNSUCCESSFUL for any
 * other failure (a null path included).
 */
ZKVQAT_API int32_t DelDir(const char* pDirPath);

/*
 * The size of an open stream's file (its end-of-file position), or -1 when it
 * cannot be told or does not fit in 31 bits.  The stream's position is put
 * back where it was.
 */
ZKVQAT_API int32_t GetStreamFileSize(FILE* fp);

/*
 * Sets *pSize to 0, then to the size of the file: 0 on success, -1 when the
 * file cannot be opened for reading or measured (or an argument is null).
 */
ZKVQAT_API int32_t GetSizeOfFile(const char* pPathFileName, uint32_t* pSize);

/* Sets the file's mode to 0664 and deletes it: 0 on success, -1 otherwise. */
ZKVQAT_API int32_t DelFile(const char* pPathFileName);

/*
 * The name of a file's backup copy, allocated with malloc (release with
 * free): up to 252 characters, everything after the path's last "." is
 * replaced by "bak"; longer paths keep their first 252 characters followed by
 * "bak".  A path without any "." gets ".bak" appended (its first 251
 * characters when it is longer).  Null for a null path or when memory runs
 * out.
 */
ZKVQAT_API char* GetBackupPathFileName(const char* pPathFileName);

/*
 * Replaces a file by another through its backup: the target becomes the
 * backup, the replacement takes the target's name, the backup is deleted.
 * Returns 0; -1 when the target cannot be moved to the backup (nothing
 * changed, null arguments included); SM_STATUS_NO_MEMORY; SM_STATUS_ALREADY_EXISTS
 * when the replacement could not take the target's name (the old contents
 * stay under the backup name); SM_STATUS_FILE_DELETE_FAILED when the new
 * contents are in place but the backup could not be deleted.  The renames are
 * flushed to the directory before the call returns.
 */
ZKVQAT_API int32_t ReplaceFile(const char* pTargetPathFileName,
                               const char* pReplacementPathFileName);

/*
 * Stores a fresh bare file name (no directory part, at most 19 characters)
 * in pNameBuf for a file to be made in pDirPath.  *pSize is the capacity on
 * entry and the name's size (terminator included) on success.
 * SM_STATUS_BUFFER_TOO_SMALL with *pSize set to 20 for a capacity below 20;
 * SM_STATUS_NOT_FOUND when the directory does not exist or cannot be
 * searched; SM_STATUS_ALREADY_EXISTS when no name could be made;
 * SM_STATUS_BAD_ARGUMENT for a null argument.  The buffer is left untouched
 * on failure.
 */
ZKVQAT_API int32_t GetTmpFile(const char* pDirPath, char* pNameBuf, uint32_t* pSize);

/* ---- INI engine ---------------------------------------------------------- */

/*
 * INI files hold "[section]" headers and "key=value" lines.  Every read and
 * write takes the file lock named by the path text, restores a backup left by
 * an interrupted replacement, and (for writes) rewrites the file through a
 * temporary file in the same directory.  Sizes are byte counts including the
 * terminator: the capacity on entry, the size of the result on return.
 * Missing arguments give SM_STATUS_BAD_ARGUMENT.
 */

/*
 * Writes pValue (valueSize = its length + 1, at most 8193) under pKey in
 * pSection of the file, adding the section or key where needed.  A null
 * pValue (valueSize 0) deletes the key; a null pKey deletes the whole
 * section.  waitFlag 1 waits for the file lock, any other value tries once.
 * Sections and keys have at most 255 characters.  Text that readers would
 * not find again, or that would add lines of its own, is refused with
 * SM_STATUS_BAD_ARGUMENT before the file is touched: a value containing a
 * line feed; a section name containing "]" or a line feed; a key that is
 * empty, contains "=" or a line feed, or begins with a space, a tab, a
 * carriage return, ";", "#" or "[".  These are checked after the lengths and the value size
 * (SM_STATUS_BAD_DATA_SIZE).
 */
ZKVQAT_API int32_t WriteINIFileValue_astring(const char* pSection, const char* pKey,
                                             const char* pValue, uint32_t valueSize,
                                             const char* pPathFileName, uint16_t waitFlag);

/*
 * Reads the value of pKey in pSection into pBuf; a null pKey lists the keys of
 * the section, a null pSection lists the sections (each list: zero-terminated
 * names and one more zero byte).  When a value cannot be read (except for a
 * buffer too small) the default (pDefault, defaultSize bytes, cut to the
 * capacity and zero-terminated) or the empty string is delivered and the
 * failure status still returned.
 */
ZKVQAT_API int32_t ReadINIFileValue_astring(const char* pSection, const char* pKey, char* pBuf,
                                            uint32_t* pBufSize, const char* pDefault,
                                            uint32_t defaultSize, const char* pPathFileName,
                                            uint16_t waitFlag);

/*
 * Parses a line as a section header into pName (256 bytes; a longer name is
 * cut to 255 characters): 0 for a header; SM_STATUS_FILE_READ_FAILED for "["
 * without "]" (the characters after "[" up to the line feed stored); -1 when
 * the line is not a header (pName set empty).
 */
ZKVQAT_API int32_t ParseForSection(const char* pLine, char* pName);

/*
 * Copies fpIn line by line to fpOut up to the header of pSection, the header
 * itself only when inclusive is non-zero.  0 with fpIn after the header;
 * SM_STATUS_END_OF_FILE without the section; SM_STATUS_FILE_READ_FAILED on a
 * read error or a malformed header met first; SM_STATUS_FILE_WRITE_FAILED;
 * -1 when memory runs out.  FindSection is the inclusive form.
 */
ZKVQAT_API int32_t FindSectionInclusive(const char* pSection, FILE* fpIn, FILE* fpOut,
                                        int16_t inclusive);
ZKVQAT_API int32_t FindSection(const char* pSection, FILE* fpIn, FILE* fpOut);

/*
 * Copies the bytes of fpIn from offset start to offset end to fpOut and puts
 * fpIn back where it was.  0; SM_STATUS_INVALID_PARAMETER when start > end,
 * start < 0 or end lies beyond the current position; SM_STATUS_NO_MEMORY; -1
 * for a read, write or positioning failure.
 */
ZKVQAT_API int32_t RewindReadThenWrite(FILE* fpIn, FILE* fpOut, int32_t start, int32_t end);

/*
 * With fpIn just after a section header: copies the section to fpOut with the
 * line of pKey replaced by "key=value" (or added after the section's last key
 * line), or dropped when pValue is null, then copies the rest of the file.
 * unused is not used (pass 0).  0; SM_STATUS_FILE_READ_FAILED;
 * SM_STATUS_FILE_WRITE_FAILED; SM_STATUS_NOT_READY when repositioning fpIn
 * failed; -1 for other failures.
 */
ZKVQAT_API int32_t FindKeyUpdateValue(const char* pKey, const char* pValue, FILE* fpIn, FILE* fpOut,
                                      uint32_t unused);

/*
 * With fpIn just after a section header: drops the lines up to the next
 * header (a line whose first character after spaces and tabs is "[") or the
 * first line with "#" in the first column, and copies that line and the
 * rest.  0; SM_STATUS_FILE_READ_FAILED; SM_STATUS_FILE_WRITE_FAILED;
 * SM_STATUS_NO_MEMORY.
 */
ZKVQAT_API int32_t FindNextSectionAndDump(FILE* fpIn, FILE* fpOut);

/*
 * Appends "[section]" and "key=value" (after an empty line when the file is
 * not empty) to the file, creating it.  SM_STATUS_BAD_DATA_SIZE when the
 * value or key is null; SM_STATUS_FILE_CREATE_FAILED when the file cannot be
 * opened for appending; SM_STATUS_FILE_WRITE_FAILED; -1 when memory runs out.
 */
ZKVQAT_API int32_t AppendValue(const char* pSection, const char* pKey, const char* pValue,
                               const char* pPathFileName);

/*
 * Rewrites the file into a new temporary file pTmpPathFileName (created
 * exclusively) with the value written or deleted, or the section deleted
 * when pKey is null, and replaces the file by it (see ReplaceFile).  A
 * missing section is appended.  SM_STATUS_FILE_OPEN_FAILED when the file
 * cannot be read; SM_STATUS_FILE_CREATE_FAILED when the temporary file
 * cannot be created; otherwise the statuses of the steps.
 */
ZKVQAT_API int32_t UpdateValue(const char* pSection, const char* pKey, const char* pValue,
                               const char* pPathFileName, const char* pTmpPathFileName);

/*
 * Lists from fpIn the section names (GetAllSections) or the keys of a section
 * (GetAllKeys) in file order.  Names that fit are stored; once one does not,
 * the status is SM_STATUS_BUFFER_TOO_SMALL and the rest are only counted.
 * *pSize becomes the full size of the list.  SM_STATUS_BAD_ARGUMENT for a
 * capacity below 2; SM_STATUS_END_OF_FILE when there is no section (or the
 * section is missing); SM_STATUS_KEY_NOT_FOUND when the section holds no key;
 * SM_STATUS_FILE_READ_FAILED on a read error or a malformed header.
 */
ZKVQAT_API int32_t GetAllSections(char* pBuf, uint32_t* pSize, FILE* fpIn);
ZKVQAT_API int32_t GetAllKeys(const char* pSection, char* pBuf, uint32_t* pSize, FILE* fpIn);

/*
 * Reads the value of pKey in pSection from fpIn as a zero-terminated string.
 * *pSize becomes the value's length + 1; SM_STATUS_BUFFER_TOO_SMALL when that
 * exceeds the capacity.  SM_STATUS_END_OF_FILE for a missing section,
 * SM_STATUS_KEY_NOT_FOUND for a missing key, SM_STATUS_FILE_READ_FAILED.
 */
ZKVQAT_API int32_t GetValue(const char* pSection, const char* pKey, char* pBuf, uint32_t* pSize,
                            FILE* fpIn);

/* ---- Typed INI values and product INI files ---------------------------- */

/*
 * Values of nine types kept as text in INI files through the engine above.
 * The dispatchers number them as the INI_VALUE_TYPE_ macros below: 1 text
 * (ReadINIFileValue_astring), 2 UCS-2 text, 3 byte block, 4 truth value,
 * 5 unsigned 32-bit, 6 signed 32-bit, 7 unsigned 64-bit, 8 signed 64-bit,
 * 9 double.
 *
 * Writers take the section, the key, the value and its size in bytes, the
 * path and the wait flag of the file lock.  A null value with size 0 deletes
 * the key; a non-zero size without a value, or a size that does not suit
 * the type, gives SM_STATUS_BAD_DATA_SIZE.  A null section, key or path gives
 * SM_STATUS_BAD_ARGUMENT.  The engine's statuses pass through unchanged.
 *
 * Readers take the section, the key, the buffer and its capacity in bytes
 * (*pBufSize, in/out), a default and its size, the path and the wait flag.
 * A null buffer, size or path, or a capacity below the type's size, gives
 * SM_STATUS_BAD_ARGUMENT and leaves the buffer alone.  When the value cannot
 * be read (the key is absent, the text does not parse, the file cannot be
 * read) the default is delivered and the failure status still returned, so
 * callers can tell a default from a stored value.
 */

#define INI_VALUE_TYPE_ASTRING 1u
#define INI_VALUE_TYPE_USTRING 2u
#define INI_VALUE_TYPE_BINARY 3u
#define INI_VALUE_TYPE_BOOLN 4u
#define INI_VALUE_TYPE_U32 5u
#define INI_VALUE_TYPE_S32 6u
#define INI_VALUE_TYPE_U64 7u
#define INI_VALUE_TYPE_S64 8u
#define INI_VALUE_TYPE_D64 9u

/* The texts of the truth values: "TRUE" and "FALSE". */
ZKVQAT_API extern const char* const pStrTRUE;
ZKVQAT_API extern const char* const pStrFALSE;

/*
 * A row of a caller's table for ReadINIEnums32Value: a name and the value it
 * stands for.  Row 0 holds the value of text that matches no name; rows 1
 * and up are the names searched.  reserved is not used by the library.
 */
typedef struct INIEnums32Entry {
  const char* pName;
  int32_t value;
  uint32_t reserved;
} INIEnums32Entry;

/*
 * Numbers and truth values.  Stored text: "TRUE" for the truth value 1,
 * "FALSE" for any other; unsigned and signed 32-bit decimal (a 32-bit
 * "%lu" and "%ld"); unsigned and signed 64-bit decimal; doubles with eight
 * decimals ("1.50000000"), always with a "." whatever the locale.  Writers
 * need a size of at least the type's size (2 for truth values, 4, 8).
 * Readers need a capacity of at least the type's size; the size is left as
 * it was on success.  On failure a default of at least the type's size is
 * copied (the type's size of bytes) and *pBufSize set to the type's size;
 * otherwise *pBufSize is set to 0.
 *
 * Text to value: a truth value is the first word (words separated by
 * spaces) compared without regard to case with "TRUE" (1) and "FALSE" (0);
 * any other word, or none, gives SM_STATUS_BAD_DATA_SIZE.  32-bit numbers
 * are read as the 32-bit strtoul and strtol do (leading white space and a
 * sign allowed, saturating at the type's limits, a "-" before an unsigned
 * number negating it modulo 2^32); 64-bit numbers by ASCIIToUnSigned64 and
 * ASCIIToSigned64; doubles by the C locale's decimal conversion (exponents
 * allowed).  Text that does not begin with a number reads as 0.
 */
ZKVQAT_API int32_t WriteINIFileValue_booln(const char* pSection, const char* pKey,
                                           const uint16_t* pValue, uint32_t valueSize,
                                           const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_booln(const char* pSection, const char* pKey, uint16_t* pBuf,
                                          uint32_t* pBufSize, const uint16_t* pDefault,
                                          uint32_t defaultSize, const char* pPathFileName,
                                          uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIFileValue_u32(const char* pSection, const char* pKey,
                                         const uint32_t* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_u32(const char* pSection, const char* pKey, uint32_t* pBuf,
                                        uint32_t* pBufSize, const uint32_t* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIFileValue_s32(const char* pSection, const char* pKey,
                                         const int32_t* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_s32(const char* pSection, const char* pKey, int32_t* pBuf,
                                        uint32_t* pBufSize, const int32_t* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIFileValue_u64(const char* pSection, const char* pKey,
                                         const uint64_t* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_u64(const char* pSection, const char* pKey, uint64_t* pBuf,
                                        uint32_t* pBufSize, const uint64_t* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIFileValue_s64(const char* pSection, const char* pKey,
                                         const int64_t* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_s64(const char* pSection, const char* pKey, int64_t* pBuf,
                                        uint32_t* pBufSize, const int64_t* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIFileValue_d64(const char* pSection, const char* pKey,
                                         const double* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_d64(const char* pSection, const char* pKey, double* pBuf,
                                        uint32_t* pBufSize, const double* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);

/*
 * Byte blocks, stored as "0x%02X" per byte joined by commas (the bytes 0x01
 * 0xAB as "0x01,0xAB").  Write: a size of 0 or above 2048 with a value gives
 * SM_STATUS_BAD_DATA_SIZE; the text takes 5 bytes per byte, so blocks above
 * 1638 bytes pass the engine's limit and get SM_STATUS_BAD_DATA_SIZE from
 * it.  -1 when the text cannot be made.  Read: a capacity of 0 gives
 * SM_STATUS_BAD_ARGUMENT.  The bytes are copied when they fit and *pBufSize
 * set to their number; otherwise *pBufSize is set to their number and the
 * status is SM_STATUS_BUFFER_TOO_SMALL (no default then).  Text that is not
 * such a list gives -1, a list of no bytes SM_STATUS_BAD_DATA_SIZE,
 * SM_STATUS_NO_MEMORY when the text buffer cannot be had.  On any failure
 * but SM_STATUS_BUFFER_TOO_SMALL the default's bytes are copied up to the
 * smaller of its size and the capacity, and *pBufSize is set to that count
 * (0 without a default).  The text is decoded with UTF8HexListToBinary,
 * which uses strtok: not concurrently with other users of strtok.
 */
ZKVQAT_API int32_t WriteINIFileValue_binary(const char* pSection, const char* pKey,
                                            const void* pValue, uint32_t valueSize,
                                            const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_binary(const char* pSection, const char* pKey, void* pBuf,
                                           uint32_t* pBufSize, const void* pDefault,
                                           uint32_t defaultSize, const char* pPathFileName,
                                           uint16_t waitFlag);

/*
 * UCS-2 strings (host byte order), stored as the byte block of their units
 * with the terminating zero unit ("AB" as "0x41,0x00,0x42,0x00,0x00,0x00").
 * Sizes are in bytes.  Write: with a value, a size above 2048 or other than
 * 2 * units + 2 gives SM_STATUS_BAD_DATA_SIZE (checked before the
 * arguments); then as the byte-block writer.  Read: a default whose size is
 * not 2 * its units + 2 gives SM_STATUS_BAD_ARGUMENT; then as the byte-block
 * reader.  A stored block that is not a terminated UCS-2 string (an odd
 * number of bytes, or no zero unit at its end) gives SM_STATUS_BAD_DATA_SIZE
 * and the default.
 */
ZKVQAT_API int32_t WriteINIFileValue_ustring(const char* pSection, const char* pKey,
                                             const uint16_t* pValue, uint32_t valueSize,
                                             const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_ustring(const char* pSection, const char* pKey, uint16_t* pBuf,
                                            uint32_t* pBufSize, const uint16_t* pDefault,
                                            uint32_t defaultSize, const char* pPathFileName,
                                            uint16_t waitFlag);

/*
 * The reader or writer of type (1 to 9, see above) with the other arguments
 * passed on; another type gives SM_STATUS_BAD_ARGUMENT.
 */
ZKVQAT_API int32_t ReadINIPathFileValue(const char* pSection, const char* pKey, uint32_t type,
                                        void* pBuf, uint32_t* pBufSize, const void* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIPathFileValue(const char* pSection, const char* pKey, uint32_t type,
                                         const void* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);

/*
 * ReadINIPathFileValue and WriteINIPathFileValue on a product's INI file,
 * "<install path>/ini/<file name>" (the install path of
 * SUPTMiscGetPathByProductIDandType, path type 2).  -1 when the product has
 * no install path; SM_STATUS_BUFFER_TOO_SMALL when the joined path would
 * exceed 254 characters; SM_STATUS_BAD_ARGUMENT for a null file name.
 */
ZKVQAT_API int32_t ReadINIPIDFileValue(const char* pSection, const char* pKey, uint32_t type,
                                       void* pBuf, uint32_t* pBufSize, const void* pDefault,
                                       uint32_t defaultSize, uint32_t productID,
                                       const char* pFileName, uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIPIDFileValue(const char* pSection, const char* pKey, uint32_t type,
                                        const void* pValue, uint32_t valueSize, uint32_t productID,
                                        const char* pFileName, uint16_t waitFlag);

/*
 * The text of pKey as a new 8193-byte allocation (release with free), with
 * *pSize (may be null) its length + 1.  When the key cannot be read, the
 * default text (may be null) is returned if the engine delivered it whole;
 * otherwise null with *pSize 0.  The engine applies defaults only to a file
 * it opened, so a missing or unreadable file gives null even with a default.
 */
ZKVQAT_API char* ReadINISectionKeyUTF8Value(const char* pSection, const char* pKey,
                                            const char* pDefault, uint32_t* pSize,
                                            const char* pPathFileName, uint16_t waitFlag);

/*
 * Maps the text of pKey to a number through a table of numRows rows (at
 * least 2).  Names are compared without regard to case (A to Z); rows with a
 * null name match nothing.  Key absent or unreadable: the value of row 1.
 * With listFlag other than 1 the value of the first row from 1 on whose name
 * equals the text, or of row 0 when none does.  With listFlag 1 the text is
 * a comma-separated list (items trimmed, empty ones dropped) and the result
 * the OR of the values of the items' first matching rows (0 for an empty
 * list; items without a match add nothing).  INT32_MIN (0x80000000) for a
 * null argument, fewer than 2 rows or a list that cannot be split.
 */
ZKVQAT_API int32_t ReadINIEnums32Value(const char* pSection, const char* pKey,
                                       const INIEnums32Entry* pTable, uint32_t numRows,
                                       uint16_t listFlag, const char* pPathFileName,
                                       uint16_t waitFlag);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_PSTORE_H */
