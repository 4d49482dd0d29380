// A document of 100,000 elements with typed values, built with the XML
// buffer against libxml2's xmlTextWriter writing into an xmlBuffer.  Each
// element has a numeric attribute, every other one a second, escaped string
// attribute, and a value that cycles through unsigned 32-bit, signed 64-bit,
// double, truth value and a short string escaped once.  The writer formats
// numbers with its Format calls, as a user of it would; both sides start
// from an empty buffer each iteration.  The figure is elements per second.
#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>
#include <zkvqat/xmlsbuf.h>

#include <cinttypes>
#include <cstdint>
#include <cstring>

namespace {

// Both sides build this many elements and multiply their item count by it, so the two rates
// compare directly. Being a multiple of 10, it gives each of the five value kinds 20,000 elements
// and the second attribute 50,000.
constexpr int kElements = 100000;

const char* const kStrings[] = {"alpha",           "a<b", "Tom & Jerry", "\"quoted\"",
                                "plain text here", "x>y", "it's",        "short"};
constexpr int kStringCount = sizeof kStrings / sizeof kStrings[0];

struct Item {
  uint32_t u32;
  int64_t s64;
  double d64;
  uint16_t boolean;
  const char* str;
};

Item itemAt(int i) {
  // The product wraps modulo 2^32, so values spread over the whole unsigned range yet depend on i
  // alone, and both sides format the same data. For i = 1, u is 2654435761, s64 is -2593383738497,
  // d64 is 2592222.4228515625, boolean is 1 and str is "a<b". Widening u before the multiplication
  // by -977 keeps s64 from overflowing.
  const auto u = static_cast<uint32_t>(i) * 2654435761u;
  return Item{u, static_cast<int64_t>(u) * -977, u / 1024.0, static_cast<uint16_t>(u & 1),
              kStrings[i % kStringCount]};
}

void BM_XGBuf(benchmark::State& state) {
  size_t bytes = 0;
  const XGBufValueFormat escaped{0, 1};
  for (auto _ : state) {
    // Both buffers are allocated and freed inside the timed loop, so that cost counts here as it
    // does for the libxml2 side.
    XGBuf* doc = XGBufAlloc(4096, 0);
    XGBuf* attrs = XGBufAlloc(64, 0);
    XGBufCatBeginNode(doc, "doc", nullptr);
    for (int i = 0; i < kElements; ++i) {
      const Item it = itemAt(i);
      // One attribute buffer serves every element, so this must come before the element's first
      // attribute is appended.
      XGBufReAllocContent(attrs, 64, 0);
      const uint32_t id = static_cast<uint32_t>(i);
      XGBufCatAttribute(attrs, "id", &id, sizeof id, XLT_TYPE_U32, nullptr);
      if (i % 2 == 0) {
        // i is even here, so i % 8 would reach just four of the eight strings; halving it first
        // walks through them all, as i = 6 picks entry 3.
        const char* s = kStrings[(i / 2) % kStringCount];
        XGBufCatAttribute(attrs, "name", s, static_cast<uint32_t>(std::strlen(s) + 1),
                          XLT_TYPE_ASTRING, &escaped);
      }
      switch (i % 5) {
        case 0:
          // The value goes in by address, so the size and type code must agree with the Item
          // field: 4, 8, 8 and 2 bytes in these cases.
          XGBufCatNode(doc, "u32", attrs, &it.u32, 4, XLT_TYPE_U32, nullptr);
          break;
        case 1:
          XGBufCatNode(doc, "s64", attrs, &it.s64, 8, XLT_TYPE_S64, nullptr);
          break;
        case 2:
          XGBufCatNode(doc, "d64", attrs, &it.d64, 8, XLT_TYPE_D64, nullptr);
          break;
        case 3:
          XGBufCatNode(doc, "bool", attrs, &it.boolean, 2, XLT_TYPE_BOOLN, nullptr);
          break;
        default:
          XGBufCatNode(doc, "str", attrs, it.str, static_cast<uint32_t>(std::strlen(it.str) + 1),
                       XLT_TYPE_ASTRING, &escaped);
          break;
      }
    }
    XGBufCatEndNode(doc, "doc");
    // Length and text have to be read before the buffer is freed below. Every iteration builds the
    // same document, so the last length stands for all.
    bytes = doc->strLen;
    benchmark::DoNotOptimize(doc->pStr);
    XGBufFree(attrs, 0);
    XGBufFree(doc, 0);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
  state.counters["bytes"] = static_cast<double>(bytes);
}

const xmlChar* X(const char* s) {
  return reinterpret_cast<const xmlChar*>(s);
}

void BM_XmlTextWriter(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    xmlBufferPtr buf = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buf, 0);
    xmlTextWriterStartElement(w, X("doc"));
    for (int i = 0; i < kElements; ++i) {
      const Item it = itemAt(i);
      static const char* const names[] = {"u32", "s64", "d64", "bool", "str"};
      xmlTextWriterStartElement(w, X(names[i % 5]));
      // Attributes must precede the value, because the first content written closes the start tag.
      xmlTextWriterWriteFormatAttribute(w, X("id"), "%u", static_cast<unsigned>(i));
      if (i % 2 == 0)
        xmlTextWriterWriteAttribute(w, X("name"), X(kStrings[(i / 2) % kStringCount]));
      switch (i % 5) {
        case 0:
          xmlTextWriterWriteFormatString(w, "%" PRIu32, it.u32);
          break;
        case 1:
          xmlTextWriterWriteFormatString(w, "%" PRId64, it.s64);
          break;
        case 2:
          xmlTextWriterWriteFormatString(w, "%.3f", it.d64);
          break;
        case 3:
          xmlTextWriterWriteString(w, X(it.boolean == 1 ? "true" : "false"));
          break;
        default:
          xmlTextWriterWriteString(w, X(it.str));
          break;
      }
      xmlTextWriterEndElement(w);
    }
    xmlTextWriterEndElement(w);
    // The writer holds output back in a buffer of its own, so without the flush the length could
    // fall short.
    xmlTextWriterFlush(w);
    bytes = static_cast<size_t>(xmlBufferLength(buf));
    benchmark::DoNotOptimize(xmlBufferContent(buf));
    // The writer goes first, since closing it may still write into buf.
    xmlFreeTextWriter(w);
    xmlBufferFree(buf);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_XGBuf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlTextWriter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
