// textrecord.hpp - the records of the text event log, made in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "internal/heap.hpp"

namespace zkvqat::evtlog {

// A growing array of UTF-16 units.  An append that finds no memory marks the
// text failed and changes nothing more.
class UnitText {
 public:
  bool reserve(std::size_t units) noexcept;
  void append(const uint16_t* units, std::size_t count) noexcept;
  // Appends bytes of ASCII text, one unit each.
  void appendAscii(const char* text, std::size_t count) noexcept;
  // Marks the text failed, as memory running out does.
  void fail() noexcept { failed_ = true; }

  const uint16_t* data() const noexcept { return units_.get(); }
  std::size_t length() const noexcept { return length_; }
  bool failed() const noexcept { return failed_; }

 private:
  HeapPtr<uint16_t> units_;
  std::size_t capacity_ = 0;
  std::size_t length_ = 0;
  bool failed_ = false;
};

// What one record shows.  The texts are owned by the caller.
struct TextEvent {
  uint16_t eventType = 0;
  const uint16_t* typeLabel = nullptr;
  const char* category = nullptr;  // ASCII
  uint32_t eventID = 0;
  const uint16_t* source = nullptr;
  uint32_t sourceUnits = 0;
  const uint16_t* description = nullptr;
  uint32_t descriptionUnits = 0;
  const void* data = nullptr;
  uint32_t dataLength = 0;
};

// The UTF-16 forms of a source and a description: 1023 units each at most.
struct TextEventTexts {
  uint16_t source[1024];
  uint16_t description[1024];
};

// Converts source and description into texts and fills event with them, the
// category's name and the type's label: 0, or the status the append answers
// (the conversion's, SM_STATUS_BAD_ARGUMENT, -1 for the category).
int32_t PrepareTextEvent(TextEvent& event, TextEventTexts& texts, const char* source,
                         const char* description, uint16_t eventType, uint16_t categoryID) noexcept;

// Appends the record's lines to out; 0, or -1 when a piece could not be
// produced (it is left empty).  A dump that runs out of memory fails out.
int32_t ComposeRecord(UnitText& out, const TextEvent& event, const time_t* when) noexcept;

// The pieces of a record that can fail: the event ID's decimal text, the
// date, the host name and the data dump.  0 or -1.
int32_t PutNumber(UnitText& out, uint32_t value) noexcept;
int32_t PutDate(UnitText& out, const time_t* when) noexcept;
int32_t PutHostName(UnitText& out) noexcept;
int32_t PutDump(UnitText& out, const void* data, uint32_t length) noexcept;

// Appends one prepared event to the text log at path, under its file lock,
// moving a full log to its backup first.  With replace the log is deleted
// first, in the same hold of the lock and only once the record is made
// (-1 when there is no log to delete).
int32_t AppendTextEvent(const char* path, const TextEvent& event, uint32_t maxSize,
                        bool replace = false) noexcept;

}  // namespace zkvqat::evtlog
