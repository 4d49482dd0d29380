// The export context in both layers and the operating-system support attach.
// On Linux the context is always 0: Get overwrites whatever the caller's
// variable held, Set and Reset never touch the caller's block.
#include <gtest/gtest.h>

#include <zkvqat/ossuptexports.h>
#include <zkvqat/vqatsuptmod.h>

namespace {

constexpr uint32_t kPatterns[] = {0u, 1u, 0x80000000u, 0xA5A5A5A5u, 0xFFFFFFFFu};

struct Layer {
  const char* name;
  void (*get)(uint32_t*);
  void (*set)(uint32_t*, uint32_t);
  void (*reset)(uint32_t*);
};

void PrintTo(const Layer& l, std::ostream* os) {
  *os << l.name;
}

class ExportContext : public ::testing::TestWithParam<Layer> {};

TEST_P(ExportContext, GetStoresZero) {
  for (uint32_t before : kPatterns) {
    uint32_t context = before;
    GetParam().get(&context);
    EXPECT_EQ(context, 0u) << "held " << before;
  }
}

TEST_P(ExportContext, SetAndResetLeaveTheBlockAlone) {
  for (uint32_t before : kPatterns) {
    uint32_t block = before;
    GetParam().set(&block, 0x12345678u);
    EXPECT_EQ(block, before);
    GetParam().reset(&block);
    EXPECT_EQ(block, before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layers, ExportContext,
    ::testing::Values(Layer{"OS", OSGetExportContext, OSSetExportContext, OSResetExportContext},
                      Layer{"SM", SMGetExportContext, SMSetExportContext, SMResetExportContext}),
    [](const ::testing::TestParamInfo<Layer>& info) { return std::string(info.param.name); });

TEST(OSSuptAttach, CapturesTheContextAndMayBeRepeated) {
  EXPECT_EQ(g_origECI, 0u);
  g_origECI = 0xDEADBEEFu;
  EXPECT_EQ(OSSuptAttach(), 1u);
  EXPECT_EQ(g_origECI, 0u);
  g_origECI = 7u;
  EXPECT_EQ(OSSuptAttach(), 1u);
  EXPECT_EQ(g_origECI, 0u);
  g_origECI = 9u;
  OSSuptDetach();
  EXPECT_EQ(g_origECI, 9u);
}

}  // namespace
