// Documents built with the XML buffer, read back by libxml2: random element
// trees (attributes, typed values of every kind, text escaped once) must
// parse without a diagnostic into exactly the elements, attributes and text
// the generator meant.  The header is a processing instruction that the
// parser must accept as the first content, before the root.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <zkvqat/xmlsbuf.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

// Generates random XML through the buffer functions and keeps a parallel model of what each piece
// should mean, then parses the text with libxml2 and compares the two. The generator returns the
// model as a tree of nodes while it appends the same elements to the buffer, so both come from one
// pass. The text is copied out before the buffer is freed, and the parser's messages are collected
// during the parse. Two fixed documents pin the exact output text for the header and for escaped
// bytes.
const char* const kHeaderData = "type=\"text/xsl\" version=\"1.0\" encoding=\"UTF-8\"";

struct Attr {
  std::string name;
  std::string value;
};

// What one element should read as. An element has either kids or text; when kids is not empty the
// comparison ignores text.
struct Node {
  std::string name;
  std::vector<Attr> attrs;
  std::string text;
  std::vector<Node> kids;
};

// Every diagnostic of the parser, warnings included.
struct Diagnostics {
  // The handler stays registered for the life of the object, so it has to be created before the
  // parse it should observe and must not be moved while registered.
  Diagnostics() { xmlSetStructuredErrorFunc(this, &Diagnostics::collect); }
  ~Diagnostics() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
  static void collect(void* self, xmlErrorPtr e) {
    static_cast<Diagnostics*>(self)->messages.push_back(e && e->message ? e->message : "?");
  }
  std::vector<std::string> messages;
};

// Owns the parsed tree. d is null when the parser gives up, which xmlFreeDoc accepts, and
// XML_PARSE_NONET keeps the parser off the network.
struct Doc {
  explicit Doc(const std::string& text)
      : d(xmlReadMemory(text.data(), static_cast<int>(text.size()), "doc.xml", nullptr,
                        XML_PARSE_NONET)) {}
  ~Doc() { xmlFreeDoc(d); }
  xmlDocPtr d;
};

std::string str(const xmlChar* s) {
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

std::string contentOf(xmlNodePtr n) {
  // libxml2 hands over an allocated copy, which must go back through xmlFree once it is in a
  // std::string.
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = str(c);
  xmlFree(c);
  return s;
}

// Compares a parsed element with the one meant; the first mismatch is reported.
void expectSame(xmlNodePtr n, const Node& want, const std::string& path) {
  ASSERT_EQ(n->type, XML_ELEMENT_NODE) << path;
  ASSERT_EQ(str(n->name), want.name) << path;
  const std::string here = path + "/" + want.name;
  size_t i = 0;
  // Walks both lists in step, so attributes must also come back in the order they were written.
  for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next, ++i) {
    ASSERT_LT(i, want.attrs.size()) << here;
    EXPECT_EQ(str(a->name), want.attrs[i].name) << here;
    // libxml2 attributes begin with the same fields as nodes, and xmlNodeGetContent accepts them
    // through this cast.
    EXPECT_EQ(contentOf(reinterpret_cast<xmlNodePtr>(a)), want.attrs[i].value)
        << here << " @" << want.attrs[i].name;
  }
  EXPECT_EQ(i, want.attrs.size()) << here;
  if (!want.kids.empty()) {
    size_t k = 0;
    // Every child has to be an element, so stray white space between elements would fail as a text
    // node.
    for (xmlNodePtr c = n->children; c != nullptr; c = c->next, ++k) {
      ASSERT_LT(k, want.kids.size()) << here;
      expectSame(c, want.kids[k], here);
    }
    EXPECT_EQ(k, want.kids.size()) << here;
    return;
  }
  // Joins all text nodes, since the parser may split the content. An empty element has none and
  // compares as an empty string.
  std::string text;
  for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
    ASSERT_EQ(c->type, XML_TEXT_NODE) << here;
    text += str(c->content);
  }
  EXPECT_EQ(text, want.text) << here;
}

// Builds random documents and remembers what each piece should read as.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // Uniform from 0 to n - 1. n must be at least 1, because 0 would wrap the upper bound to the
  // largest value.
  uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

  std::string name() {
    // Lower-case x is left out as a first letter, so no name can begin with the reserved "xml" in
    // lower case.
    static const char first[] = "abcdefghijklmnopqrstuvwyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    static const char rest[] = "abcdefghijklmnopqrstuvwxyz0123456789_.-";
    // The subtraction leaves out the closing zero of the array. With 0 to 7 further characters a
    // name is 1 to 8 long.
    std::string s(1, first[below(sizeof first - 1)]);
    for (uint32_t n = below(8); n > 0; --n) s += rest[below(sizeof rest - 1)];
    return s;
  }

  // Printable ASCII, the markup characters among them, and the three
  // controls XML allows (as references they survive attribute
  // normalisation).
  std::string text() {
    std::string s;
    for (uint32_t n = below(12); n > 0; --n) {
      const uint32_t r = below(100);
      // About 3 characters in 100 are controls; the others run from 0x20 to 0x20 + 0x5E = 0x7E,
      // which includes &, <, > and both quotes.
      s += r < 3 ? "\t\n\r"[r] : static_cast<char>(0x20 + below(0x5F));
    }
    return s;
  }

  // Appends a random integer of type T and returns its decimal text.
  template <typename T, typename Cat>
  std::string integer(Cat cat, uint8_t type) {
    const auto v = static_cast<T>(rng_());
    EXPECT_EQ(cat(&v, sizeof v, type, nullptr), 0);
    return std::to_string(v);
  }

  // Appends one random typed value to buf with cat (an element or an
  // attribute) and returns the text the parser must find.
  template <typename Cat>
  std::string value(Cat cat) {
    char t[400];
    XGBufValueFormat fmt{0, 0};
    switch (below(20)) {
      case 0: {
        // Draws 0, 1 or 2, because only 1 reads as true; 2 must give "false".
        const uint16_t v = static_cast<uint16_t>(below(3));
        EXPECT_EQ(cat(&v, 2, XLT_TYPE_BOOLN, nullptr), 0);
        return v == 1 ? "true" : "false";
      }
      case 1:
        return integer<int8_t>(cat, XLT_TYPE_S8);
      case 2:
        return integer<int16_t>(cat, XLT_TYPE_S16);
      case 3:
        return integer<int32_t>(cat, XLT_TYPE_S32);
      case 4:
        return integer<int64_t>(cat, XLT_TYPE_S64);
      case 5:
        return integer<uint8_t>(cat, XLT_TYPE_U8);
      case 6:
        return integer<uint16_t>(cat, XLT_TYPE_U16);
      case 7: {
        const auto v = static_cast<uint32_t>(rng_());
        fmt.fmtFlags = below(2) ? XLT_FORMAT_HEX : 0;
        EXPECT_EQ(cat(&v, 4, XLT_TYPE_U32, &fmt), 0);
        // With the # flag printf writes zero as plain "0", without the 0x prefix, and the buffer
        // has to agree.
        std::snprintf(t, sizeof t, fmt.fmtFlags ? "%#x" : "%u", v);
        return t;
      }
      case 8:
        return integer<uint64_t>(cat, XLT_TYPE_U64);
      case 9: {
        const double v = std::uniform_real_distribution<double>(-1e7, 1e7)(rng_);
        EXPECT_EQ(cat(&v, 8, XLT_TYPE_D64, nullptr), 0);
        std::snprintf(t, sizeof t, "%.3f", v);
        return t;
      }
      case 10: {
        static const struct {
          uint32_t id;
          const char* name;
        } locales[] = {{0x040A, "es"}, {0x0407, "de"},   {0x0409, "en_US"}, {0x0809, "en_GB"},
                       {0x040C, "fr"}, {0x0411, "ja"},   {0x0812, "ko"},    {0x0416, "pt_BR"},
                       {0x0804, "zh"}, {0x0404, "zh_TW"}};
        const auto& l = locales[below(10)];
        EXPECT_EQ(cat(&l.id, 4, XLT_TYPE_LANGID, nullptr), 0);
        return l.name;
      }
      case 11: {
        const time_t v = static_cast<time_t>(below(0x7FFFFFFF));
        EXPECT_EQ(cat(&v, sizeof v, XLT_TYPE_TIME, nullptr), 0);
        // The expected text comes from the library's own conversion, so this case checks that the
        // value is carried through, not the time format itself.
        EXPECT_EQ(TimeToUTF8Str(&v, t), 0);
        return t;
      }
      case 12: {
        unsigned char bytes[8];
        const uint32_t n = 1 + below(8);
        std::string hex;
        for (uint32_t i = 0; i < n; ++i) {
          bytes[i] = static_cast<unsigned char>(rng_());
          // Two upper-case digits per byte, without separators: 0x0A followed by 0xFF reads
          // "0AFF".
          std::snprintf(t, sizeof t, "%02X", bytes[i]);
          hex += t;
        }
        EXPECT_EQ(cat(bytes, n, XLT_TYPE_BINARY, nullptr), 0);
        return hex;
      }
      case 13:
      case 14:
      case 15:
      case 16: {
        const std::string s = text();
        const char* p = s.c_str();
        fmt.escapeLevel = 1;
        // Each of the three string types is chosen one time in three: first 1/3, then half of the
        // remaining 2/3.
        const uint8_t type = below(3) == 0   ? XLT_TYPE_ASTRING
                             : below(2) == 0 ? XGBUF_TYPE_ASTRING_PTR
                                             : XGBUF_TYPE_ASTRING_PTR2;
        // The pointer types expect the address of the pointer to the text, the direct type the
        // text itself.
        const void* v = type == XLT_TYPE_ASTRING ? static_cast<const void*>(p) : &p;
        EXPECT_EQ(cat(v, static_cast<uint32_t>(s.size() + 1), type, &fmt), 0);
        return s;
      }
      default: {
        const std::string s = text();
        // Widening each character is a correct conversion to UTF-16 only because text() yields
        // nothing but ASCII.
        std::vector<uint16_t> u(s.begin(), s.end());
        u.push_back(0);
        const uint16_t* p = u.data();
        fmt.escapeLevel = 1;
        const bool direct = below(2) == 0;
        // The size is passed as 0, so the end of a wide string has to be found by the zero
        // appended above.
        EXPECT_EQ(cat(direct ? static_cast<const void*>(p) : &p, 0,
                      direct ? XLT_TYPE_USTRING : XGBUF_TYPE_USTRING_PTR, &fmt),
                  0);
        return s;
      }
    }
  }

  // Appends one element with its whole subtree to doc and returns the model of it. Attributes are
  // gathered in a buffer of their own first, because the calls that write the start tag take the
  // finished list.
  Node element(XGBuf* doc, int depth) {
    Node n;
    n.name = name();
    XGBuf* list = XGBufAlloc(16, 0);
    for (uint32_t a = below(4); a > 0; --a) {
      Attr attr;
      // Draws again until the name is new, since XML forbids two attributes of one name in an
      // element and the parser would reject the document.
      do attr.name = name();
      while (hasAttr(n, attr.name));
      attr.value =
          value([&](const void* v, uint32_t size, uint8_t type, const XGBufValueFormat* f) {
            return XGBufCatAttribute(list, attr.name.c_str(), v, size, type, f);
          });
      n.attrs.push_back(attr);
    }
    // The root always has children; deeper elements may, down to depth 3.
    const uint32_t kind = depth == 0 ? 0 : depth < 3 ? below(6) : 1 + below(5);
    if (kind == 0) {
      EXPECT_EQ(XGBufCatBeginNode(doc, n.name.c_str(), list), 0);
      for (uint32_t k = 1 + below(4); k > 0; --k) n.kids.push_back(element(doc, depth + 1));
      EXPECT_EQ(XGBufCatEndNode(doc, n.name.c_str()), 0);
    } else if (kind == 1) {
      EXPECT_EQ(XGBufCatEmptyNode(doc, n.name.c_str(), list), 0);
    } else if (kind == 2) {
      // A null value must give an element without content, whatever type is passed; the model
      // keeps its empty text.
      EXPECT_EQ(XGBufCatNode(doc, n.name.c_str(), list, nullptr, 0, XLT_TYPE_U32, nullptr), 0);
    } else {
      n.text = value([&](const void* v, uint32_t size, uint8_t type, const XGBufValueFormat* f) {
        return XGBufCatNode(doc, n.name.c_str(), list, v, size, type, f);
      });
    }
    // Frees only the attribute list, which must outlive the call that writes the start tag; doc
    // remains with the caller.
    XGBufFree(list, 0);
    return n;
  }

 private:
  static bool hasAttr(const Node& n, const std::string& name) {
    for (const Attr& a : n.attrs)
      if (a.name == name) return true;
    return false;
  }
  std::mt19937_64 rng_;
};

// Parses one document and checks the header (when written) and the tree.
void expectParsesAs(const std::string& text, bool header, const Node& root) {
  // Declared before doc so that the handler is in place when the constructor parses.
  Diagnostics diag;
  Doc doc(text);
  ASSERT_NE(doc.d, nullptr) << text;
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(diag.messages.empty()) << diag.messages.front() << " in " << text;
  xmlNodePtr first = doc.d->children;
  ASSERT_NE(first, nullptr);
  if (header) {
    ASSERT_EQ(first->type, XML_PI_NODE) << text;
    EXPECT_EQ(str(first->name), "xml-stylesheet");
    EXPECT_EQ(str(first->content), kHeaderData);
    first = first->next;
  }
  ASSERT_NE(first, nullptr);
  // Nothing may follow the root, neither a second element nor a comment or instruction.
  EXPECT_EQ(first->next, nullptr);
  EXPECT_EQ(first, xmlDocGetRootElement(doc.d));
  expectSame(first, root, "");
}

TEST(XGBufDocuments, RandomTreesParseAsMeant) {
  // A fixed seed repeats the same trees with the same standard library, so the index of a failing
  // document can be reproduced.
  Generator gen(20240607);
  for (int i = 0; i < 3000; ++i) {
    const bool header = i % 2 == 0;
    XGBuf* buf = XGBufAlloc(64, header ? 1 : 0);
    ASSERT_NE(buf, nullptr);
    const Node root = gen.element(buf, 0);
    // Copies by length, before the buffer is freed, so a stray zero byte would reach the parser
    // instead of cutting the text short.
    const std::string text(buf->pStr, buf->strLen);
    XGBufFree(buf, 0);
    SCOPED_TRACE(i);
    expectParsesAs(text, header, root);
    // Stops at the first bad document, so one defect does not produce thousands of reports.
    if (HasFailure()) break;
  }
}

TEST(XGBufDocuments, HeaderIsAcceptedBeforeTheRoot) {
  XGBuf* buf = XGBufAlloc(0, 1);
  const uint16_t yes = 1;
  XGBufCatNode(buf, "root", nullptr, &yes, 2, XLT_TYPE_BOOLN, nullptr);
  const std::string text(buf->pStr, buf->strLen);
  XGBufFree(buf, 0);
  EXPECT_EQ(text, std::string(XGBUF_HEADER_TEXT) + "<root>true</root>");
  expectParsesAs(text, true, Node{"root", {}, "true", {}});
}

TEST(XGBufDocuments, EachByteOfAMultibyteCharacterReadsAsACharacterOfItsOwn) {
  // The references are per byte: é (C3 A9) reads back as U+00C3 U+00A9.
  XGBuf* buf = XGBufAlloc(0, 0);
  const XGBufValueFormat esc{0, 1};
  // Size 3 counts the two bytes and the closing zero.
  XGBufCatNode(buf, "r", nullptr, "\xC3\xA9", 3, XLT_TYPE_ASTRING, &esc);
  const std::string text(buf->pStr, buf->strLen);
  XGBufFree(buf, 0);
  EXPECT_EQ(text, "<r>&#x00c3;&#x00a9;</r>");
  // In UTF-8 the two characters read back take four bytes: U+00C3 is C3 83 and U+00A9 is C2 A9.
  expectParsesAs(text, false, Node{"r", {}, "\xC3\x83\xC2\xA9", {}});
}

}  // namespace
