/*
 * pstore.h - file and directory utilities and the INI store.
 */
#ifndef ZKVQAT_PSTORE_H
#define ZKVQAT_PSTORE_H

#include <stdint.h>
#include <stdio.h>

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup pstore The persistent store: file utilities, the INI engine, typed INI values
 *
 * `#include <zkvqat/pstore.h>`: small file operations (directories, sizes,
 * backups, replacing a file, temporary names), the INI file engine, typed
 * values kept as text in INI files, and the INI files of the suite's
 * products.
 *
 * INI files hold section headers, a name between square brackets, and
 * key=value lines.  Names and values are taken exactly as they stand
 * (blanks included, case-sensitive); only the first section of a name, and
 * in it the first line of a key, count; lines whose first column holds a
 * semicolon or a number sign are comments.  Sections and keys have at most
 * 255 characters, values at most 8192.
 *
 * Every read and write of an INI file takes the file lock named by its path
 * text (SUPTMiscFileLockCreate(), which needs OSSyncInfoAttach() first),
 * restores a backup left by an interrupted replacement, and (for writes)
 * rewrites the file through a temporary file in the same directory, so an
 * interrupted write leaves the old contents.  The lock excludes other
 * processes; threads of one process that write one file are serialised by
 * the host.  Sizes are byte counts including the terminator: the capacity
 * on entry, the size of the result on return.  Missing arguments give
 * #SM_STATUS_BAD_ARGUMENT.
 *
 * Readers of stored values take a default: when the value cannot be read
 * they deliver the default and still return the failure status, so callers
 * can tell a default from a stored value.
 * @{
 */

/**
 * @name File and directory utilities
 *
 * Directories are created with mode 0755 (the file creation mask applies),
 * files the store writes or replaces get mode 0664.  They keep no state and
 * take no lock.
 * @{
 */

/**
 * @brief Creates the last component of a directory path.
 * @param[in] pDirPath the directory.
 * @retval SM_STATUS_SUCCESS the directory was created, or exists as a
 *   directory afterwards.
 * @retval SM_STATUS_UNSUCCESSFUL otherwise (also for a null path).
 */
ZKVQAT_API int32_t CreateDir(const char* pDirPath);

/**
 * @brief Removes an empty directory.
 * @param[in] pDirPath the directory.
 * @retval SM_STATUS_SUCCESS removed.
 * @retval SM_STATUS_BAD_OBJECT it is not empty.
 * @retval SM_STATUS_NOT_FOUND it does not exist.
 * @retval SM_STATUS_UNSUCCESSFUL any other failure (a null path included).
 */
ZKVQAT_API int32_t DelDir(const char* pDirPath);

/**
 * @brief The size of an open stream's file, its end-of-file position; the
 * stream's position is put back where it was.
 * @param[in] fp the stream.
 * @return the size, or -1 when it cannot be told or does not fit in 31 bits.
 */
ZKVQAT_API int32_t GetStreamFileSize(FILE* fp);

/**
 * @brief The size of a file.
 * @param[in] pPathFileName the file.
 * @param[out] pSize set to 0 first, then to the size.
 * @retval SM_STATUS_SUCCESS measured.
 * @retval SM_STATUS_UNSUCCESSFUL the file cannot be opened for reading or
 *   measured, or an argument is null.
 */
ZKVQAT_API int32_t GetSizeOfFile(const char* pPathFileName, uint32_t* pSize);

/**
 * @brief Sets a file's mode to 0664 and deletes it.
 * @param[in] pPathFileName the file.
 * @retval SM_STATUS_SUCCESS deleted.
 * @retval SM_STATUS_UNSUCCESSFUL otherwise.
 */
ZKVQAT_API int32_t DelFile(const char* pPathFileName);

/**
 * @brief The name of a file's backup copy.
 *
 * Up to 252 characters, everything after the path's last full stop is
 * replaced by bak (a.ini gives a.bak, /var/x.d/a gives /var/x.bak); longer
 * paths keep their first 252 characters followed by bak.  A path without
 * any full stop gets .bak appended (to its first 251 characters when it is
 * longer).
 * @param[in] pPathFileName the file.
 * @return the name from malloc (release it with free), or null for a null
 *   path or when memory runs out.
 */
ZKVQAT_API char* GetBackupPathFileName(const char* pPathFileName);

/**
 * @brief Replaces a file by another through its backup: the target becomes
 * the backup, the replacement takes the target's name, the backup is
 * deleted.
 *
 * The target is never missing without its backup.  The renames are flushed
 * to the directory before the call returns.
 * @param[in] pTargetPathFileName the file to replace.
 * @param[in] pReplacementPathFileName the file with the new contents.
 * @retval SM_STATUS_SUCCESS the new contents are in place, no backup left.
 * @retval SM_STATUS_UNSUCCESSFUL the target cannot be moved to the backup
 *   (nothing changed; null arguments included).
 * @retval SM_STATUS_NO_MEMORY nothing changed.
 * @retval SM_STATUS_ALREADY_EXISTS the replacement could not take the
 *   target's name: the old contents stay under the backup name.
 * @retval SM_STATUS_FILE_DELETE_FAILED the new contents are in place but the
 *   backup could not be deleted (the next access through the INI engine
 *   restores it).
 */
ZKVQAT_API int32_t ReplaceFile(const char* pTargetPathFileName,
                               const char* pReplacementPathFileName);

/**
 * @brief A fresh bare file name (no directory part, at most 19 characters)
 * for a file to be made in a directory.
 *
 * The caller joins directory and name and creates the file.  The buffer is
 * left untouched on failure.
 * @param[in] pDirPath the directory.
 * @param[out] pNameBuf the buffer, 20 bytes or more.
 * @param[in,out] pSize the capacity on entry; the name's size (the
 *   terminator included) on success.
 * @retval SM_STATUS_SUCCESS the name is in pNameBuf.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the capacity is below 20; *pSize is set
 *   to 20.
 * @retval SM_STATUS_NOT_FOUND the directory does not exist or cannot be
 *   searched.
 * @retval SM_STATUS_ALREADY_EXISTS no name could be made.
 * @retval SM_STATUS_BAD_ARGUMENT a null argument.
 */
ZKVQAT_API int32_t GetTmpFile(const char* pDirPath, char* pNameBuf, uint32_t* pSize);

/** @} */

/**
 * @name The INI engine
 *
 * WriteINIFileValue_astring() and ReadINIFileValue_astring() are the engine;
 * the functions after them are its exported building blocks, which work on
 * open streams and take no lock.  Lines are read with a limit of 8449
 * characters (a 255-character key, the equals sign, an 8192-character value
 * and the line feed); a longer line is read in pieces, each taken as a line.
 * @{
 */

/**
 * @brief Writes, adds or deletes a value, or deletes a section, of an INI
 * file.
 *
 * The section or key is added where needed: a new key after the section's
 * last key line, a new section (after an empty line) at the end of the
 * file, a missing file created with its directory's last component.  Text
 * that readers would not find again, or that would add lines of its own, is
 * refused before the file is touched: a value containing a line feed; a
 * section name containing a closing bracket or a line feed; a key that is
 * empty, contains an equals sign or a line feed, or begins with a space, a
 * tab, a carriage return, a semicolon, a number sign or an opening bracket.
 * These are checked after the lengths and the value size.
 * @param[in] pSection the section.
 * @param[in] pKey the key; null deletes the whole section.
 * @param[in] pValue the value; null (with valueSize 0) deletes the key.
 * @param[in] valueSize the value's length + 1, at most 8193; 0 without a
 *   value.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_BAD_ARGUMENT a null section or path, an empty path or
 *   one ending in a slash, a section or key of 256 characters or more, or
 *   refused text (see above).
 * @retval SM_STATUS_BAD_DATA_SIZE a value size above 8193 or other than the
 *   value's length + 1, a size without a value, or nothing to delete in a
 *   missing file or section.
 * @retval SM_STATUS_NO_MEMORY no memory for the buffers, the lock or the
 *   backup name.
 * @retval SM_STATUS_LOCK_FAILED the file lock was not taken.
 * @retval SM_STATUS_FILE_OPEN_FAILED the file cannot be read.
 * @retval SM_STATUS_FILE_CREATE_FAILED the temporary file cannot be created,
 *   or a new file opened for appending.
 * @retval SM_STATUS_FILE_WRITE_FAILED a write failed.
 * @retval SM_STATUS_FILE_READ_FAILED a read error, or a header without its
 *   closing bracket before the section.
 * @retval SM_STATUS_NOT_READY repositioning the file failed during the
 *   rewrite.
 * @retval SM_STATUS_UNSUCCESSFUL the directory or a temporary name could
 *   not be made, or the file could not be moved to its backup.
 * @return otherwise the status of ReplaceFile() (#SM_STATUS_ALREADY_EXISTS,
 *   #SM_STATUS_FILE_DELETE_FAILED).
 */
ZKVQAT_API int32_t WriteINIFileValue_astring(const char* pSection, const char* pKey,
                                             const char* pValue, uint32_t valueSize,
                                             const char* pPathFileName, uint16_t waitFlag);

/**
 * @brief Reads a value of an INI file, or lists its sections or the keys of
 * a section.
 *
 * A list is the zero-terminated names in file order (duplicates included)
 * and one more zero byte.  When a value cannot be read (except when the
 * buffer is too small) the default is delivered: the smaller of defaultSize
 * and the capacity of its bytes, the last of them made a zero, with *pBufSize
 * that count; without a default the empty string with *pBufSize 0.  The
 * failure status is still returned.  No default applies to a file that
 * cannot be opened.
 * @param[in] pSection the section; null lists the sections.
 * @param[in] pKey the key; null lists the keys of the section.
 * @param[out] pBuf the buffer.
 * @param[in,out] pBufSize its capacity on entry; the size of the value or
 *   list (the terminator included) on return, also when it does not fit.
 * @param[in] pDefault the default value; may be null.
 * @param[in] defaultSize the default's size in bytes.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_SUCCESS the value or list is in pBuf.
 * @retval SM_STATUS_BUFFER_TOO_SMALL it does not fit (a list holds the
 *   names that fit); *pBufSize is the size needed.
 * @retval SM_STATUS_END_OF_FILE the section does not exist (or, listing
 *   sections, the file has none).
 * @retval SM_STATUS_KEY_NOT_FOUND the section exists but not the key (or,
 *   listing keys, it holds none).
 * @retval SM_STATUS_FILE_READ_FAILED a read error, or a header without its
 *   closing bracket before the section.
 * @retval SM_STATUS_FILE_OPEN_FAILED the file cannot be opened for reading.
 * @retval SM_STATUS_BAD_ARGUMENT a null buffer, size or path, a capacity of
 *   0 (below 2 for lists), or an empty path.
 * @retval SM_STATUS_NO_MEMORY no memory for the buffers or the lock.
 * @retval SM_STATUS_LOCK_FAILED the file lock was not taken.
 */
ZKVQAT_API int32_t ReadINIFileValue_astring(const char* pSection, const char* pKey, char* pBuf,
                                            uint32_t* pBufSize, const char* pDefault,
                                            uint32_t defaultSize, const char* pPathFileName,
                                            uint16_t waitFlag);

/**
 * @brief Parses a line as a section header: optional blanks, an opening
 * bracket, the name, a closing bracket.
 * @param[in] pLine the line.
 * @param[out] pName 256 bytes for the name; a longer name is cut to 255
 *   characters.
 * @retval SM_STATUS_SUCCESS a header; its name is in pName.
 * @retval SM_STATUS_FILE_READ_FAILED an opening bracket without a closing
 *   one; the characters after it up to the line feed are stored.
 * @retval SM_STATUS_UNSUCCESSFUL not a header; pName is made empty.
 */
ZKVQAT_API int32_t ParseForSection(const char* pLine, char* pName);

/**
 * @brief Copies a stream line by line up to a section's header.
 * @param[in] pSection the section.
 * @param[in,out] fpIn the input; after the header on success.
 * @param[out] fpOut the output.
 * @param[in] inclusive non-zero: the header itself is copied too.
 * @retval SM_STATUS_SUCCESS found.
 * @retval SM_STATUS_END_OF_FILE the section is not in the input.
 * @retval SM_STATUS_FILE_READ_FAILED a read error, or a malformed header met
 *   first.
 * @retval SM_STATUS_FILE_WRITE_FAILED a write failed.
 * @retval SM_STATUS_UNSUCCESSFUL memory ran out.
 */
ZKVQAT_API int32_t FindSectionInclusive(const char* pSection, FILE* fpIn, FILE* fpOut,
                                        int16_t inclusive);

/**
 * @brief FindSectionInclusive() with the header copied.
 * @param[in] pSection the section.
 * @param[in,out] fpIn the input.
 * @param[out] fpOut the output.
 * @return as FindSectionInclusive().
 */
ZKVQAT_API int32_t FindSection(const char* pSection, FILE* fpIn, FILE* fpOut);

/**
 * @brief Copies the bytes of a stream between two offsets to another and
 * puts the input back where it was.
 * @param[in,out] fpIn the input.
 * @param[out] fpOut the output.
 * @param[in] start the first offset.
 * @param[in] end the offset after the last byte; not beyond the input's
 *   current position.
 * @retval SM_STATUS_SUCCESS copied.
 * @retval SM_STATUS_INVALID_PARAMETER start > end, start < 0, or end beyond
 *   the current position.
 * @retval SM_STATUS_NO_MEMORY no buffer.
 * @retval SM_STATUS_UNSUCCESSFUL a read, write or positioning failure.
 */
ZKVQAT_API int32_t RewindReadThenWrite(FILE* fpIn, FILE* fpOut, int32_t start, int32_t end);

/**
 * @brief Rewrites a section body with one key line replaced, added or
 * dropped, then copies the rest of the stream.
 *
 * The input stands just after the section's header.  The key's line is
 * replaced in place; a new key goes after the section's last key line,
 * before the comments and blank lines that close the section; every other
 * line keeps its text and order.
 * @param[in] pKey the key.
 * @param[in] pValue the value; null drops the key's line.
 * @param[in,out] fpIn the input.
 * @param[out] fpOut the output.
 * @param[in] unused not used (pass 0).
 * @retval SM_STATUS_SUCCESS rewritten.
 * @retval SM_STATUS_FILE_READ_FAILED a read error.
 * @retval SM_STATUS_FILE_WRITE_FAILED a write failed.
 * @retval SM_STATUS_NOT_READY repositioning the input failed.
 * @retval SM_STATUS_UNSUCCESSFUL another failure.
 */
ZKVQAT_API int32_t FindKeyUpdateValue(const char* pKey, const char* pValue, FILE* fpIn, FILE* fpOut,
                                      uint32_t unused);

/**
 * @brief Drops the rest of a section and copies what follows.
 *
 * With the input just after a section's header, drops the lines up to the
 * next header (a line whose first character after spaces and tabs is an
 * opening bracket) or the first line with a number sign in the first
 * column, and copies that line and the rest.
 * @param[in,out] fpIn the input.
 * @param[out] fpOut the output.
 * @retval SM_STATUS_SUCCESS done.
 * @retval SM_STATUS_FILE_READ_FAILED a read error.
 * @retval SM_STATUS_FILE_WRITE_FAILED a write failed.
 * @retval SM_STATUS_NO_MEMORY no buffer.
 */
ZKVQAT_API int32_t FindNextSectionAndDump(FILE* fpIn, FILE* fpOut);

/**
 * @brief Appends a section holding one value to a file, creating it.
 *
 * The file is appended in place (after an empty line when it is not
 * empty), without a temporary file or backup.  A write that falls short
 * is cut back off the file, and a file the call made is removed again.
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[in] pValue the value.
 * @param[in] pPathFileName the file.
 * @retval SM_STATUS_SUCCESS appended.
 * @retval SM_STATUS_BAD_DATA_SIZE the value or the key is null.
 * @retval SM_STATUS_FILE_CREATE_FAILED the file cannot be opened for
 *   appending.
 * @retval SM_STATUS_FILE_WRITE_FAILED a write failed.
 * @retval SM_STATUS_UNSUCCESSFUL memory ran out.
 */
ZKVQAT_API int32_t AppendValue(const char* pSection, const char* pKey, const char* pValue,
                               const char* pPathFileName);

/**
 * @brief Rewrites a file into a temporary file with a value written or
 * deleted, or a section deleted, and replaces the file by it
 * (ReplaceFile()).  A missing section is appended.
 * @param[in] pSection the section.
 * @param[in] pKey the key; null deletes the section.
 * @param[in] pValue the value; null deletes the key.
 * @param[in] pPathFileName the file.
 * @param[in] pTmpPathFileName the temporary file to make (created
 *   exclusively; removed on failure).
 * @retval SM_STATUS_SUCCESS replaced.
 * @retval SM_STATUS_FILE_OPEN_FAILED the file cannot be read.
 * @retval SM_STATUS_FILE_CREATE_FAILED the temporary file cannot be
 *   created.
 * @return otherwise the status of the step that failed (the rewrite,
 *   AppendValue() or ReplaceFile()); the file is as it was.
 */
ZKVQAT_API int32_t UpdateValue(const char* pSection, const char* pKey, const char* pValue,
                               const char* pPathFileName, const char* pTmpPathFileName);

/**
 * @brief Lists the section names of a stream, in file order.
 *
 * Names that fit are stored; once one does not, the rest are only counted.
 * @param[out] pBuf the buffer for the list.
 * @param[in,out] pSize the capacity on entry; the full size of the list on
 *   return.
 * @param[in,out] fpIn the input.
 * @retval SM_STATUS_SUCCESS the list is in pBuf.
 * @retval SM_STATUS_BUFFER_TOO_SMALL not every name fits.
 * @retval SM_STATUS_BAD_ARGUMENT a capacity below 2.
 * @retval SM_STATUS_END_OF_FILE the input has no section.
 * @retval SM_STATUS_FILE_READ_FAILED a read error or a malformed header.
 */
ZKVQAT_API int32_t GetAllSections(char* pBuf, uint32_t* pSize, FILE* fpIn);

/**
 * @brief Lists the keys of a section of a stream, in file order.
 * @param[in] pSection the section.
 * @param[out] pBuf the buffer for the list.
 * @param[in,out] pSize the capacity on entry; the full size of the list on
 *   return.
 * @param[in,out] fpIn the input.
 * @retval SM_STATUS_SUCCESS the list is in pBuf.
 * @retval SM_STATUS_BUFFER_TOO_SMALL not every key fits.
 * @retval SM_STATUS_BAD_ARGUMENT a capacity below 2.
 * @retval SM_STATUS_END_OF_FILE the section is missing.
 * @retval SM_STATUS_KEY_NOT_FOUND the section holds no key.
 * @retval SM_STATUS_FILE_READ_FAILED a read error or a malformed header.
 */
ZKVQAT_API int32_t GetAllKeys(const char* pSection, char* pBuf, uint32_t* pSize, FILE* fpIn);

/**
 * @brief Reads the value of a key of a section from a stream.
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[out] pBuf the buffer for the zero-terminated value.
 * @param[in,out] pSize the capacity on entry; the value's length + 1 on
 *   return.
 * @param[in,out] fpIn the input.
 * @retval SM_STATUS_SUCCESS the value is in pBuf.
 * @retval SM_STATUS_BUFFER_TOO_SMALL it does not fit.
 * @retval SM_STATUS_END_OF_FILE the section is missing.
 * @retval SM_STATUS_KEY_NOT_FOUND the key is missing.
 * @retval SM_STATUS_FILE_READ_FAILED a read error or a malformed header.
 */
ZKVQAT_API int32_t GetValue(const char* pSection, const char* pKey, char* pBuf, uint32_t* pSize,
                            FILE* fpIn);

/** @} */

/**
 * @name Typed INI values
 *
 * Values of nine types kept as text in INI files through the engine.  The
 * dispatchers ReadINIPathFileValue() and WriteINIPathFileValue() number
 * them as the INI_VALUE_TYPE_ values.
 *
 * Writers take the section, the key, the value and its size in bytes, the
 * path and the wait flag of the file lock.  A null value with size 0
 * deletes the key; a non-zero size without a value, or a size that does not
 * suit the type, gives #SM_STATUS_BAD_DATA_SIZE.  A null section, key or
 * path gives #SM_STATUS_BAD_ARGUMENT.  The engine's statuses pass through
 * unchanged (see WriteINIFileValue_astring()).
 *
 * Readers take the section, the key, the buffer and its capacity in bytes
 * (*pBufSize, in and out), a default and its size, the path and the wait
 * flag.  A null buffer, size or path, or a capacity below the type's size,
 * gives #SM_STATUS_BAD_ARGUMENT and leaves the buffer alone.  When the
 * value cannot be read (the key is absent, the text does not parse, the
 * file cannot be read) the default is delivered and the failure status
 * still returned; the engine's statuses pass through (see
 * ReadINIFileValue_astring()).
 * @{
 */

/** Text (ReadINIFileValue_astring(), WriteINIFileValue_astring()). */
#define INI_VALUE_TYPE_ASTRING 1u
#define INI_VALUE_TYPE_USTRING 2u /**< UCS-2 text. */
#define INI_VALUE_TYPE_BINARY 3u  /**< A byte block. */
#define INI_VALUE_TYPE_BOOLN 4u   /**< A truth value, uint16_t. */
#define INI_VALUE_TYPE_U32 5u     /**< An unsigned 32-bit number. */
#define INI_VALUE_TYPE_S32 6u     /**< A signed 32-bit number. */
#define INI_VALUE_TYPE_U64 7u     /**< An unsigned 64-bit number. */
#define INI_VALUE_TYPE_S64 8u     /**< A signed 64-bit number. */
#define INI_VALUE_TYPE_D64 9u     /**< A double. */

/** @brief The stored text of the truth value 1: TRUE. */
ZKVQAT_API extern const char* const pStrTRUE;
/** @brief The stored text of every other truth value: FALSE. */
ZKVQAT_API extern const char* const pStrFALSE;

/**
 * @brief A row of a caller's table for ReadINIEnums32Value(): a name and the
 * value it stands for.
 *
 * Row 0 holds the value of text that matches no name; rows 1 and up are
 * the names searched.
 */
typedef struct INIEnums32Entry {
  const char* pName; /**< The name; null matches nothing. */
  int32_t value;     /**< The value the name stands for. */
  uint32_t reserved; /**< Not used by the library. */
} INIEnums32Entry;

/** @} */

/**
 * @name Numbers and truth values: writers
 *
 * The stored text: TRUE for the truth value 1 and FALSE for any other;
 * 32-bit numbers in decimal (as the 32-bit \%lu and \%ld write them); 64-bit
 * numbers in decimal; doubles with eight decimals (1.50000000), always with
 * a full stop whatever the locale.
 * @{
 */

/**
 * @brief Writes a value of the function's type: WriteINIFileValue_booln()
 * a truth value (uint16_t), _u32 and _s32 32-bit numbers, _u64 and _s64
 * 64-bit numbers, _d64 a double.
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[in] pValue the value; null (with valueSize 0) deletes the key.
 * @param[in] valueSize the value's size: at least the type's (2, 4 or 8).
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_BAD_DATA_SIZE a size below the type's, or a size
 *   without a value.
 * @retval SM_STATUS_BAD_ARGUMENT a null section, key or path.
 * @return otherwise the status of WriteINIFileValue_astring().
 */
ZKVQAT_API int32_t WriteINIFileValue_booln(const char* pSection, const char* pKey,
                                           const uint16_t* pValue, uint32_t valueSize,
                                           const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIFileValue_u32(const char* pSection, const char* pKey,
                                         const uint32_t* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIFileValue_s32(const char* pSection, const char* pKey,
                                         const int32_t* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIFileValue_u64(const char* pSection, const char* pKey,
                                         const uint64_t* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIFileValue_s64(const char* pSection, const char* pKey,
                                         const int64_t* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);
ZKVQAT_API int32_t WriteINIFileValue_d64(const char* pSection, const char* pKey,
                                         const double* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);

/** @} */

/**
 * @name Numbers and truth values: readers
 *
 * Text to value: a truth value is the first word (words separated by
 * spaces) compared without regard to case with TRUE (1) and FALSE (0); any
 * other word, or none, gives #SM_STATUS_BAD_DATA_SIZE.  32-bit numbers are
 * read as the 32-bit strtoul and strtol read them (leading white space and a
 * sign allowed, saturating at the type's limits, a minus sign before an
 * unsigned number negating it modulo 2^32); 64-bit numbers by
 * ASCIIToUnSigned64() and ASCIIToSigned64(); doubles by the C locale's
 * decimal conversion (exponents allowed).  Text that does not begin with a
 * number reads as 0.
 * @{
 */

/**
 * @brief Reads a value of the function's type: ReadINIFileValue_booln() a
 * truth value (uint16_t), _u32 and _s32 32-bit numbers, _u64 and _s64
 * 64-bit numbers, _d64 a double.
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[out] pBuf the value.
 * @param[in,out] pBufSize the capacity, at least the type's size (2, 4 or
 *   8); left as it was on success.  On failure the type's size when a
 *   default was copied, else 0.
 * @param[in] pDefault the default; copied (the type's size of bytes) when it
 *   is at least the type's size.  May be null.
 * @param[in] defaultSize the default's size in bytes.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_SUCCESS the value is in pBuf.
 * @retval SM_STATUS_BAD_ARGUMENT a null buffer, size or path, or a capacity
 *   below the type's size.
 * @retval SM_STATUS_BAD_DATA_SIZE a truth value whose text is neither TRUE
 *   nor FALSE.
 * @return otherwise the status of ReadINIFileValue_astring() (the default
 *   delivered).
 */
ZKVQAT_API int32_t ReadINIFileValue_booln(const char* pSection, const char* pKey, uint16_t* pBuf,
                                          uint32_t* pBufSize, const uint16_t* pDefault,
                                          uint32_t defaultSize, const char* pPathFileName,
                                          uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_u32(const char* pSection, const char* pKey, uint32_t* pBuf,
                                        uint32_t* pBufSize, const uint32_t* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_s32(const char* pSection, const char* pKey, int32_t* pBuf,
                                        uint32_t* pBufSize, const int32_t* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_u64(const char* pSection, const char* pKey, uint64_t* pBuf,
                                        uint32_t* pBufSize, const uint64_t* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_s64(const char* pSection, const char* pKey, int64_t* pBuf,
                                        uint32_t* pBufSize, const int64_t* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);
ZKVQAT_API int32_t ReadINIFileValue_d64(const char* pSection, const char* pKey, double* pBuf,
                                        uint32_t* pBufSize, const double* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);

/** @} */

/**
 * @name Byte blocks and UCS-2 strings
 * @{
 */

/**
 * @brief Writes a byte block, stored as 0x and two digits per byte joined by
 * commas (the bytes 0x01 0xAB as 0x01,0xAB).
 *
 * The text takes 5 bytes per byte, so blocks above 1638 bytes pass the
 * engine's limit and are refused by it.
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[in] pValue the bytes; null (with valueSize 0) deletes the key.
 * @param[in] valueSize their number, 1 to 2048.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_BAD_DATA_SIZE a size of 0 or above 2048 with a value, a
 *   size without a value, or a block above 1638 bytes.
 * @retval SM_STATUS_BAD_ARGUMENT a null section, key or path.
 * @retval SM_STATUS_UNSUCCESSFUL the text cannot be made.
 * @return otherwise the status of WriteINIFileValue_astring().
 */
ZKVQAT_API int32_t WriteINIFileValue_binary(const char* pSection, const char* pKey,
                                            const void* pValue, uint32_t valueSize,
                                            const char* pPathFileName, uint16_t waitFlag);

/**
 * @brief Reads a byte block.
 *
 * On any failure but #SM_STATUS_BUFFER_TOO_SMALL the default's bytes are
 * copied up to the smaller of its size and the capacity.  The text is
 * decoded with UTF8HexListToBinary().
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[out] pBuf the bytes.
 * @param[in,out] pBufSize the capacity on entry; on return the number of
 *   bytes stored or needed, or of the default's bytes copied (0 without a
 *   default).
 * @param[in] pDefault the default bytes; may be null.
 * @param[in] defaultSize their number.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_SUCCESS the bytes are in pBuf.
 * @retval SM_STATUS_BUFFER_TOO_SMALL they do not fit (no default then);
 *   *pBufSize is their number.
 * @retval SM_STATUS_BAD_ARGUMENT a null buffer, size or path, or a capacity
 *   of 0.
 * @retval SM_STATUS_UNSUCCESSFUL the text is not such a list.
 * @retval SM_STATUS_BAD_DATA_SIZE a list of no bytes.
 * @retval SM_STATUS_NO_MEMORY the text buffer cannot be had.
 * @return otherwise the status of ReadINIFileValue_astring().
 */
ZKVQAT_API int32_t ReadINIFileValue_binary(const char* pSection, const char* pKey, void* pBuf,
                                           uint32_t* pBufSize, const void* pDefault,
                                           uint32_t defaultSize, const char* pPathFileName,
                                           uint16_t waitFlag);

/**
 * @brief Writes a UCS-2 string (host byte order), stored as the byte block
 * of its units with the terminating zero unit (AB as
 * 0x41,0x00,0x42,0x00,0x00,0x00).
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[in] pValue the string; null (with valueSize 0) deletes the key.
 * @param[in] valueSize its size in bytes, 2 x units + 2, at most 2048.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_BAD_DATA_SIZE with a value, a size above 2048 or other
 *   than 2 x units + 2 (checked before the other arguments).
 * @return otherwise as WriteINIFileValue_binary().
 */
ZKVQAT_API int32_t WriteINIFileValue_ustring(const char* pSection, const char* pKey,
                                             const uint16_t* pValue, uint32_t valueSize,
                                             const char* pPathFileName, uint16_t waitFlag);

/**
 * @brief Reads a UCS-2 string.
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[out] pBuf the string.
 * @param[in,out] pBufSize the capacity in bytes on entry; the bytes stored
 *   or needed on return, as ReadINIFileValue_binary().
 * @param[in] pDefault the default string; may be null.
 * @param[in] defaultSize its size in bytes, 2 x units + 2.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_SUCCESS the string is in pBuf.
 * @retval SM_STATUS_BAD_ARGUMENT a default whose size is not 2 x its units
 *   + 2, or as for ReadINIFileValue_binary().
 * @retval SM_STATUS_BAD_DATA_SIZE the stored block is not a terminated UCS-2
 *   string (an odd number of bytes, or no zero unit at its end); the
 *   default is delivered.
 * @return otherwise as ReadINIFileValue_binary().
 */
ZKVQAT_API int32_t ReadINIFileValue_ustring(const char* pSection, const char* pKey, uint16_t* pBuf,
                                            uint32_t* pBufSize, const uint16_t* pDefault,
                                            uint32_t defaultSize, const char* pPathFileName,
                                            uint16_t waitFlag);

/** @} */

/**
 * @name Dispatchers, product INI files, texts and names
 * @{
 */

/**
 * @brief The reader of a value type, with the other arguments passed on.
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[in] type one of the INI_VALUE_TYPE_ values.
 * @param[out] pBuf the value.
 * @param[in,out] pBufSize the capacity; the size on return (the type's
 *   reader).
 * @param[in] pDefault the default; may be null.
 * @param[in] defaultSize its size.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_BAD_ARGUMENT another type.
 * @return otherwise the status of the type's reader.
 */
ZKVQAT_API int32_t ReadINIPathFileValue(const char* pSection, const char* pKey, uint32_t type,
                                        void* pBuf, uint32_t* pBufSize, const void* pDefault,
                                        uint32_t defaultSize, const char* pPathFileName,
                                        uint16_t waitFlag);

/**
 * @brief The writer of a value type, with the other arguments passed on.
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[in] type one of the INI_VALUE_TYPE_ values.
 * @param[in] pValue the value; null (with valueSize 0) deletes the key.
 * @param[in] valueSize its size.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_BAD_ARGUMENT another type.
 * @return otherwise the status of the type's writer.
 */
ZKVQAT_API int32_t WriteINIPathFileValue(const char* pSection, const char* pKey, uint32_t type,
                                         const void* pValue, uint32_t valueSize,
                                         const char* pPathFileName, uint16_t waitFlag);

/**
 * @brief ReadINIPathFileValue() on a product's INI file,
 * install/ini/file (the install path of
 * SUPTMiscGetPathByProductIDandType(), path type 2).
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[in] type one of the INI_VALUE_TYPE_ values.
 * @param[out] pBuf the value.
 * @param[in,out] pBufSize the capacity; the size on return.
 * @param[in] pDefault the default; may be null.
 * @param[in] defaultSize its size.
 * @param[in] productID the product.
 * @param[in] pFileName the INI file's name.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_UNSUCCESSFUL the product has no install path.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the joined path would exceed 254
 *   characters.
 * @retval SM_STATUS_BAD_ARGUMENT a null file name.
 * @return otherwise the status of ReadINIPathFileValue().
 */
ZKVQAT_API int32_t ReadINIPIDFileValue(const char* pSection, const char* pKey, uint32_t type,
                                       void* pBuf, uint32_t* pBufSize, const void* pDefault,
                                       uint32_t defaultSize, uint32_t productID,
                                       const char* pFileName, uint16_t waitFlag);

/**
 * @brief WriteINIPathFileValue() on a product's INI file,
 * install/ini/file.
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[in] type one of the INI_VALUE_TYPE_ values.
 * @param[in] pValue the value; null (with valueSize 0) deletes the key.
 * @param[in] valueSize its size.
 * @param[in] productID the product.
 * @param[in] pFileName the INI file's name.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @retval SM_STATUS_UNSUCCESSFUL the product has no install path.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the joined path would exceed 254
 *   characters.
 * @retval SM_STATUS_BAD_ARGUMENT a null file name.
 * @return otherwise the status of WriteINIPathFileValue().
 */
ZKVQAT_API int32_t WriteINIPIDFileValue(const char* pSection, const char* pKey, uint32_t type,
                                        const void* pValue, uint32_t valueSize, uint32_t productID,
                                        const char* pFileName, uint16_t waitFlag);

/**
 * @brief The text of a key, as a new allocation.
 *
 * When the key cannot be read, the default text is returned if the engine
 * delivered it whole.  The engine applies defaults only to a file it
 * opened, so a missing or unreadable file gives null even with a default.
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[in] pDefault the default text; may be null.
 * @param[out] pSize when not null: the text's length + 1, or 0 with a null
 *   result.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @return the text in an 8193-byte block from malloc (release it with
 *   free), or null.
 */
ZKVQAT_API char* ReadINISectionKeyUTF8Value(const char* pSection, const char* pKey,
                                            const char* pDefault, uint32_t* pSize,
                                            const char* pPathFileName, uint16_t waitFlag);

/**
 * @brief Maps the text of a key to a number through a table of names.
 *
 * Names are compared without regard to case (A to Z).  The key absent or
 * unreadable gives the value of row 1.  With listFlag other than 1, the
 * value of the first row from 1 on whose name equals the text, or of row 0
 * when none does.  With listFlag 1 the text is a comma-separated list
 * (items trimmed, empty ones dropped) and the result the OR of the values
 * of the items' first matching rows (0 for an empty list; items without a
 * match add nothing).
 * @param[in] pSection the section.
 * @param[in] pKey the key.
 * @param[in] pTable the table (see #INIEnums32Entry).
 * @param[in] numRows its number of rows, at least 2.
 * @param[in] listFlag 1: the text is a list.
 * @param[in] pPathFileName the INI file.
 * @param[in] waitFlag 1: wait for the file lock; any other value: try once.
 * @return the number; INT32_MIN (0x80000000) for a null argument, fewer
 *   than 2 rows, or a list that cannot be split.
 */
ZKVQAT_API int32_t ReadINIEnums32Value(const char* pSection, const char* pKey,
                                       const INIEnums32Entry* pTable, uint32_t numRows,
                                       uint16_t listFlag, const char* pPathFileName,
                                       uint16_t waitFlag);

/** @} */
/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_PSTORE_H */
