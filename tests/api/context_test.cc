// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Context creation, codec set-up and teardown: what the codec is told, and
// that every failure releases what was made so far.
#include "context.h"
#include "base/allocation_failure.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "api/picture_callback.h"
#include "base/allocator.h"
#include "codec/codec_object.h"
#include "container/header_walk.h"
#include "support/container_writer.h"
#include "support/exact_buffer.h"
#include "vellum/vellumDecoder.h"

namespace vellum {
namespace {

using test::ContainerWriter;
using test::ExactBuffer;
using test::HeaderFacts;

// What the last codec made by WatchedFactory was told.
struct Watch {
  std::vector<std::pair<int32_t, int32_t>> controls;  // id, value
  OpenParams openParams{};
  void* callbackContext = nullptr;
  DecodeCallback callback = nullptr;
  // Returned by Open and SetCallback; a test sets either to 0 to make that step of the set-up
  // fail.
  int32_t openResult = 1;
  int32_t setCallbackResult = 1;
  // Counted apart from closed, so a test can tell a codec that was closed from one whose object
  // was released.
  int destroyed = 0;
  int closed = 0;
};
// Global because a factory receives only the output pointer and has no way to take a per-test
// record. Each test using WatchedFactory assigns a fresh Watch before set-up.
Watch g_watch;

class WatchedCodec : public CodecObject<WatchedCodec, VCodec> {
 public:
  // Runs when the codec object is deleted, which is how the tests see that the context let go of
  // it.
  ~WatchedCodec() { ++g_watch.destroyed; }
  int32_t Open(OpenParams params, int32_t) override {
    g_watch.openParams = params;
    return g_watch.openResult;
  }
  int32_t Close() override {
    ++g_watch.closed;
    return 1;
  }
  int32_t GetCodecType(int32_t*) override { return 1; }
  int32_t SetCallback(void* context, DecodeCallback callback, void*) override {
    g_watch.callbackContext = context;
    g_watch.callback = callback;
    return g_watch.setCallbackResult;
  }
  int32_t GetDefaultParams(DefaultParams**, int32_t) override { return 1; }
  int32_t Decode(const uint8_t*, int32_t, uint32_t, int32_t) override { return 1; }
  int32_t Control(int32_t id, int32_t* value, int32_t) override {
    // A null value pointer is recorded as -1, so it shows up as a mismatch in the expected list
    // instead of crashing the test.
    g_watch.controls.emplace_back(id, value ? *value : -1);
    return 1;
  }
};

VCodec* VELLUM_CALL WatchedFactory(VCodec** codec) {
  *codec = base::New<WatchedCodec>();
  return *codec;
}

VCodec* VELLUM_CALL FailingFactory(VCodec** codec) {
  *codec = nullptr;
  return nullptr;
}

// Builds real header bytes and runs them through WalkHeaderContext, so set-up gets the fields the
// parser produces. The check is EXPECT because ASSERT cannot be used in a function that returns a
// value.
HeaderInfo ParsedHeader(uint32_t width, uint32_t height, uint32_t flags) {
  const test::ByteVector file =
      ContainerWriter().Header(HeaderFacts::Still(width, height, flags)).Bytes();
  ExactBuffer buffer(file);
  HeaderInfo info{};
  EXPECT_EQ(WalkHeaderContext(buffer.data(), buffer.size(), &info), OK);
  return info;
}

TEST(ContextSetUp, SizesTheCodecBufferFromTheHeader) {
  // Without the 4:4:4 flag the odd 101x75 image needs a buffer rounded up to even sides, 102x76;
  // with the flag the buffer keeps the exact size.
  const struct {
    uint32_t flags;
    int32_t bufferWidth, bufferHeight;
  } cases[] = {{0, 102, 76}, {test::kFlag444, 101, 75}};
  for (const auto& c : cases) {
    // Controls accumulate in the vector, so without the reset the second case would also hold the
    // first case's three entries.
    g_watch = Watch{};
    DecodeContext ctx{};
    ctx.outFormat = OUT_RGB24;
    ASSERT_EQ(SetUpContext(&ctx, ParsedHeader(101, 75, c.flags), WatchedFactory), OK);
    // Vector equality also fixes the order and the number of the calls: the fixed-size switch,
    // then width, then height, and nothing else.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{CTRL_SET_FIXED_SIZE, 1},
                                                               {CTRL_SET_WIDTH, c.bufferWidth},
                                                               {CTRL_SET_HEIGHT, c.bufferHeight}};
    EXPECT_EQ(g_watch.controls, expected);
    EXPECT_EQ(ctx.codedWidth, 101);
    EXPECT_EQ(ctx.codedHeight, 75);
    // The nominal size is fixed whatever the image size.
    OpenParams want{};
    want.word[1] = 320;
    want.word[2] = 240;
    // Comparing all 13 words also requires each word other than 1 and 2 to be zero.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(g_watch.openParams.word[i], want.word[i]) << i;
    EXPECT_EQ(g_watch.callbackContext, &ctx);
    EXPECT_EQ(g_watch.callback, &pictureCallback);
    EXPECT_EQ(ctx.walkPos, ctx.bodyOffset);
    // Set before SetUpContext, so this shows that set-up keeps the caller's output format.
    EXPECT_EQ(ctx.outFormat, OUT_RGB24);
    EXPECT_EQ(ctx.outPixels, nullptr);
    EXPECT_NE(ctx.convertTable.convRgba, nullptr);
    // Teardown gets a heap copy, not the address of the local ctx. The copy holds the same codec
    // pointer, so ctx.codec must not be used after this call.
    DestroyContext(base::New<DecodeContext>(ctx));
    EXPECT_EQ(g_watch.closed, 1);
    EXPECT_EQ(g_watch.destroyed, 1);
  }
}

TEST(ContextSetUp, AlphaFlagFollowsTheImageType) {
  const struct {
    uint32_t flags;
    int32_t imageType, hasAlpha;
  } cases[] = {{0, 0, 0}, {test::kFlagAlpha, 1, 1}};
  for (const auto& c : cases) {
    g_watch = Watch{};
    DecodeContext ctx{};
    ASSERT_EQ(SetUpContext(&ctx, ParsedHeader(16, 16, c.flags), WatchedFactory), OK);
    EXPECT_EQ(ctx.imageType, c.imageType);
    EXPECT_EQ(ctx.hasAlpha, c.hasAlpha);
    DestroyContext(base::New<DecodeContext>(ctx));
  }
  // Animated types come from the animation block.
  HeaderFacts animated = HeaderFacts::Animated(16, 16, 2, test::kFlagAlpha);
  // The animated header is only parsed with at least 25 bytes after its tag.
  ExactBuffer buffer(ContainerWriter().Header(animated).Frame(test::Payload(8)).Bytes());
  HeaderInfo info{};
  ASSERT_EQ(WalkHeaderContext(buffer.data(), buffer.size(), &info), OK);
  DecodeContext ctx{};
  ASSERT_EQ(SetUpContext(&ctx, info, WatchedFactory), OK);
  // The animated image with alpha gives 4 where the still one gives 1, so hasAlpha is not a plain
  // 0 or 1 flag.
  EXPECT_EQ(ctx.hasAlpha, 4);
  DestroyContext(base::New<DecodeContext>(ctx));
}

TEST(ContextSetUp, FailuresDestroyTheCodec) {
  // The destroyed column is 0 only where the factory made no codec; in the other rows set-up must
  // release the one it received.
  const struct {
    const char* name;
    CodecFactory factory;
    int32_t openResult, setCallbackResult;
    ResultCode expected;
    int destroyed;
  } cases[] = {
      {"no codec", FailingFactory, 1, 1, ERR_CODEC_SETUP, 0},
      {"open fails", WatchedFactory, 0, 1, ERR_CODEC_SETUP, 1},
      {"callback refused", WatchedFactory, 1, 0, ERR_UNSUPPORTED, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_watch = Watch{};
    // These must be in place before SetUpContext, which reads them through the codec's Open and
    // SetCallback.
    g_watch.openResult = c.openResult;
    g_watch.setCallbackResult = c.setCallbackResult;
    DecodeContext ctx{};
    EXPECT_EQ(SetUpContext(&ctx, ParsedHeader(16, 16, 0), c.factory), c.expected);
    // SetUpContext cleans up by itself here, as no DestroyContext follows; the null pointer shows
    // that ctx keeps no reference to the destroyed codec.
    EXPECT_EQ(ctx.codec, nullptr);
    EXPECT_EQ(g_watch.destroyed, c.destroyed);
  }
}

// Every allocation of a creation, failed in turn, gives a null handle and
// leaks nothing (the sanitizer build checks the leaks).
TEST(ContextCreation, EachFailedAllocationGivesNull) {
  const test::ByteVector file = ContainerWriter().Header(HeaderFacts::Still(64, 48)).Bytes();
  ExactBuffer buffer(file);
  int failures = 0;
  // Each round lets n allocations through before one fails. If creation made five, n = 0 to 4
  // would give null, n = 5 would succeed and failures would end at 5.
  for (long n = 0; n < 64; ++n) {
    base::FailAllocationAfter(n);
    void* handle = vellumDecCreate(buffer.data(), buffer.size());
    // Switches the failure off before teardown and the test framework's own work go on.
    base::FailAllocationAfter(-1);
    if (handle) {
      vellumDecDestroy(handle);
      break;
    }
    ++failures;
  }
  EXPECT_GE(failures, 3) << "context, codec and its buffers are allocated";
  // The count reaches 64 only if no round returned a handle, so this catches a creation that never
  // succeeds.
  EXPECT_LT(failures, 64) << "creation eventually succeeds";
}

}  // namespace
}  // namespace vellum
