// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The factory exports and allocation failures of the codec objects.
#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "base/allocation_failure.h"
#include "base/allocator.h"
#include "codec/codec_test_support.h"
#include "vellum/vellumCodec.h"

namespace vellum {
namespace {

using test::LoadFixture;

// Disarms the allocation failure after each test. CreateStoresNullWhenOutOfMemory ends with it
// still armed, and a failed ASSERT can leave a test before its own reset; either would otherwise
// let the failure leak into the next test.
class CodecFactoryTest : public test::QuietStderrTest {
 protected:
  void TearDown() override {
    base::FailAllocationAfter(-1);
    QuietStderrTest::TearDown();
  }
};

OpenParams VParams() {
  OpenParams params = {};
  params.word[1] = 320;
  params.word[2] = 240;
  return params;
}

TEST_F(CodecFactoryTest, CreateStoresAndReturnsObject) {
  VCodec* v = nullptr;
  VCodec* returned = create(&v);
  ASSERT_NE(returned, nullptr);
  EXPECT_EQ(returned, v);
  XVCodec* x = nullptr;
  XVCodec* returnedX = createX(&x);
  ASSERT_NE(returnedX, nullptr);
  EXPECT_EQ(returnedX, x);
  // Both start closed.
  EXPECT_EQ(v->Close(), 0);
  EXPECT_EQ(x->Close(), 0);
  release(v);
  releaseX(x);
}

TEST_F(CodecFactoryTest, CreateStoresNullWhenOutOfMemory) {
  // Starts non-null, so that a null afterwards proves that create stored it and did not just
  // return early.
  VCodec* v = reinterpret_cast<VCodec*>(0x1);
  base::FailAllocationAfter(0);
  EXPECT_EQ(create(&v), nullptr);
  EXPECT_EQ(v, nullptr);
  XVCodec* x = reinterpret_cast<XVCodec*>(0x1);
  // Armed anew, so that createX is tested at its own first allocation whatever the create above
  // used up.
  base::FailAllocationAfter(0);
  EXPECT_EQ(createX(&x), nullptr);
  EXPECT_EQ(x, nullptr);
}

TEST_F(CodecFactoryTest, ReleaseIgnoresNull) {
  release(nullptr);
  releaseX(nullptr);
}

// Both objects are released while open and after a decode, without a Close, so release itself has
// to free the handle and the picture buffer. In a plain run the test can only show that this does
// not crash.
TEST_F(CodecFactoryTest, ReleaseOfOpenDecodersFreesEverything) {
  // Leaks would show under ASan and valgrind.
  const std::vector<uint8_t> stream = LoadFixture("still_420_102x76.hevc");
  VCodec* v = nullptr;
  ASSERT_NE(create(&v), nullptr);
  ASSERT_EQ(v->Open(VParams(), 0), 1);
  ASSERT_EQ(v->Decode(stream.data(), static_cast<int32_t>(stream.size()), 0, 0), 1);
  release(v);
  XVCodec* x = nullptr;
  ASSERT_NE(createX(&x), nullptr);
  ASSERT_EQ(x->Open(OpenParamsX{}), 1);
  uint8_t* picture = nullptr;
  int32_t size = 0;
  ASSERT_EQ(x->Decode(stream.data(), static_cast<int32_t>(stream.size()), &picture, &size), 1);
  releaseX(x);
}

// Open allocates the handle first, then the picture buffer; either failing leaves the object
// closed and usable.
class CodecOpenFailureTest : public CodecFactoryTest, public ::testing::WithParamInterface<long> {};

TEST_P(CodecOpenFailureTest, FailedOpenLeavesObjectClosed) {
  VCodec* v = nullptr;
  ASSERT_NE(create(&v), nullptr);
  // The parameter is the number of allocations that still succeed: 0 fails the handle, 1 lets the
  // handle through and fails the picture buffer. It is armed after create, whose own allocations
  // would otherwise be counted.
  base::FailAllocationAfter(GetParam());
  EXPECT_EQ(v->Open(VParams(), 0), 0);
  base::FailAllocationAfter(-1);
  // Close reports 0 when nothing is open, which is how the test sees that the failed Open left no
  // half-open state. The Open after it shows that the object can be tried again.
  EXPECT_EQ(v->Close(), 0);
  EXPECT_EQ(v->Open(VParams(), 0), 1);
  release(v);

  XVCodec* x = nullptr;
  ASSERT_NE(createX(&x), nullptr);
  base::FailAllocationAfter(GetParam());
  EXPECT_EQ(x->Open(OpenParamsX{}), 0);
  base::FailAllocationAfter(-1);
  EXPECT_EQ(x->Close(), 0);
  EXPECT_EQ(x->Open(OpenParamsX{}), 1);
  releaseX(x);
}

INSTANTIATE_TEST_SUITE_P(Allocations, CodecOpenFailureTest, ::testing::Values(0L, 1L),
                         [](const auto& info) {
                           // Gives allocation_0_fails and allocation_1_fails.
                           return "allocation_" + std::to_string(info.param) + "_fails";
                         });

TEST_F(CodecFactoryTest, AllocationFailureInDecodeFailsThatCallOnly) {
  const std::vector<uint8_t> stream = LoadFixture("still_420_102x76.hevc");
  VCodec* v = nullptr;
  ASSERT_NE(create(&v), nullptr);
  ASSERT_EQ(v->Open(VParams(), 0), 1);
  // Armed after the fixture is loaded and the codec is open, so the failure hits the first
  // allocation within Decode.
  base::FailAllocationAfter(0);
  EXPECT_EQ(v->Decode(stream.data(), static_cast<int32_t>(stream.size()), 0, 0), 0);
  base::FailAllocationAfter(-1);
  EXPECT_EQ(v->Decode(stream.data(), static_cast<int32_t>(stream.size()), 0, 0), 1);
  release(v);
  // TearDown compares the whole captured text, so this expects exactly one message: the failed
  // call prints it and the successful one prints nothing.
  expectedStderr = test::kDecodeErrorMessage;
}

}  // namespace
}  // namespace vellum
