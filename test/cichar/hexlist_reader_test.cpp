// The hex list reader keeps no state between calls or threads (the caller's
// own tokenising goes on undisturbed), and a positive number too long for
// 32 bits is above 255 like any other.
#include <gtest/gtest.h>
#include <zkvqat/cichar.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a list: ok false when the reader refuses it.
struct Read {
  bool ok;
  Bytes bytes;
  uint32_t size;
};

Read ReadList(const std::string& list, uint32_t size) {
  std::vector<char> text(list.begin(), list.end());
  text.push_back('\0');
  uint8_t* bin = UTF8HexListToBinary(text.data(), &size);
  Read r{bin != nullptr, {}, size};
  if (bin != nullptr) r.bytes.assign(bin, bin + size);
  std::free(bin);
  return r;
}

TEST(HexListReader, LeavesTheCallersTokenisingAlone) {
  char words[] = "first second third";
  ASSERT_STREQ(std::strtok(words, " "), "first");
  const Read r = ReadList("0x01,0x02", 10);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytes, (Bytes{0x01, 0x02}));
  const char* next = std::strtok(nullptr, " ");
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next, "second");
}

TEST(HexListReader, ThreadsReadListsAtOnce) {
  // Each thread reads a list of its own byte many times; a position shared
  // between them would mix or cut the lists.
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  int wrong[kThreads] = {};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      const uint8_t b = static_cast<uint8_t>(0x10 * (t + 1));
      char item[8];
      std::snprintf(item, sizeof item, "0x%02X", b);
      std::string list;
      for (int i = 0; i < 8; ++i) list += (i == 0 ? "" : ",") + std::string(item);
      const Bytes expected(8, b);
      for (int round = 0; round < kRounds; ++round) {
        const Read r = ReadList(list, 40);
        if (!r.ok || r.bytes != expected) ++wrong[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(HexListReader, NumbersBeyond32BitsAreOutOfRange) {
  // A longer positive number is above 255 and refused, on every build
  // alike (the 32-bit read kept all ones on i386 and the low bits on x86_64,
  // and stored a byte); negative numbers still pass as their low byte.
  const struct {
    const char* list;
    uint32_t size;
    bool ok;
    Bytes bytes;
  } cases[] = {
      {"0x100000000", 5, false, {}},
      {"0x1000000ff", 5, false, {}},
      {"0x01,0xffffffffffffffffff", 10, false, {}},
      {"-0x100000001", 5, true, {0xFF}},  // negative: its low byte
      {"0xffffffff", 5, true, {0xFF}},    // -1 as 32 bits
      {"-0xffffffff", 5, true, {0x01}},
      {"0x000000000001", 5, true, {0x01}},  // leading zeros are no overflow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const Read r = ReadList(c.list, c.size);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(r.bytes, c.bytes);
    } else {
      EXPECT_EQ(r.size, 0u);
    }
  }
}

}  // namespace
