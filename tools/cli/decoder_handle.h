// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Ownership of a decoder handle: destroyed when the owner goes.
#ifndef VELLUM_TOOLS_CLI_DECODER_HANDLE_H_
#define VELLUM_TOOLS_CLI_DECODER_HANDLE_H_

#include <vellum/vellumDecoder.h>

namespace vellum::tools {

class DecoderHandle {
 public:
  explicit DecoderHandle(void* handle) : handle_(handle) {}
  ~DecoderHandle() { vellumDecDestroy(handle_); }
  DecoderHandle(const DecoderHandle&) = delete;
  DecoderHandle& operator=(const DecoderHandle&) = delete;

  void* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void* handle_;
};

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_DECODER_HANDLE_H_
