// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum pack`: builds a VELLUM file from HEVC streams after checking them.
#include <cstdio>

#include "cli/commands.h"
#include "cli/decoder_handle.h"
#include "cli/file_io.h"
#include "cli/info_records.h"
#include "cli/result_text.h"
#include "cli/usage.h"
#include "pack/container_layout.h"
#include "pack/container_writer.h"
#include "pack/pack_checks.h"

namespace vellum::tools {

namespace {

// Asks the decoder's own readers about the written bytes: the header must
// parse, a handle must be made and every frame's records must be complete.
int32_t VerifyWithDecoder(const std::vector<uint8_t>& bytes, int32_t frames) {
  auto size = static_cast<int32_t>(bytes.size());
  HeaderInfo header{};
  int32_t result = vellumParseHeader(bytes.data(), size, &header);
  if (result != VELLUM_OK) {
    return result;
  }
  DecoderHandle decoder(vellumDecCreate(bytes.data(), size));
  if (!decoder) {
    // A null handle brings no result code, so this one is used; ResultText has words for it.
    return kCodecSetupFailed;
  }
  // Frame indexes start at 0, so three frames lead to a query for index 2.
  return vellumCanDecode(decoder.get(), bytes.data(), size, frames - 1);
}

}  // namespace

// Nothing is written to the output path until the inputs are read, the container is built in
// memory, the streams are checked and the decoder has accepted the bytes. Each failure before that
// returns with the path untouched.
int RunPack(const PackArgs& args) {
  // Every input stays loaded until the file is written: PackImage holds
  // views of these buffers.
  std::vector<std::vector<uint8_t>> colour(args.frames.size());
  // Both outer vectors get their full size here and are not resized later, so the views taken in
  // the loop stay valid.
  std::vector<std::vector<uint8_t>> alpha(args.alpha.size());
  std::vector<std::vector<uint8_t>> bodies;
  std::string why;
  // An empty --alpha list means an image without alpha. Otherwise the counts must match, which is
  // what makes args.alpha[k] valid in the frame loop.
  if (!args.alpha.empty() && args.alpha.size() != args.frames.size()) {
    return Fail(args.output,
                "not written: " + std::to_string(args.alpha.size()) + " --alpha for " +
                    std::to_string(args.frames.size()) +
                    " --frame; an image with an alpha plane needs one per frame",
                kExitFailure);
  }
  PackImage image;
  image.width = args.size.width;
  image.height = args.size.height;
  image.animated = args.animated;
  image.alpha = !args.alpha.empty();
  image.chroma444 = args.chroma444;
  image.rgb_planes = args.rgb_planes;
  image.full_range = args.full_range;
  image.colors = args.colors;
  for (size_t k = 0; k < args.frames.size(); ++k) {
    const FrameArg& f = args.frames[k];
    // Tested before the stream is read, so a delay on a still image is reported without loading
    // that file.
    if (f.has_delay && !args.animated) {
      return Fail(f.stream,
                  "not packed: a delay (:" + std::to_string(f.delay) +
                      ") needs an animated image (--animated)",
                  kExitFailure);
    }
    if (!ReadWholeFile(f.stream, kMaxPayload, &colour[k], &why)) {
      return Fail(f.stream, why, kExitFailure);
    }
    PackFrame frame;
    // The view is taken only after ReadWholeFile has filled the buffer, as filling it can move its
    // storage.
    frame.colour = colour[k];
    frame.delay = f.delay;
    if (image.alpha) {
      if (!ReadWholeFile(args.alpha[k], kMaxPayload, &alpha[k], &why)) {
        return Fail(args.alpha[k], why, kExitFailure);
      }
      frame.alpha = alpha[k];
    }
    image.frames.push_back(frame);
  }
  // Record bodies are loaded into `bodies`, which is declared before `image` and so outlives the
  // views it holds.
  if (std::string failed; !AddInfoRecords(args.infos, &bodies, &image, &failed, &why)) {
    return Fail(failed, why, kExitFailure);
  }

  std::vector<uint8_t> bytes;
  // The result goes to memory, so a layout that cannot be written is reported before the streams
  // are checked.
  if (!WriteContainer(image, &bytes, &why)) {
    return Fail(args.output, "not written: " + why, kExitFailure);
  }
  StreamProblem problem;
  if (!CheckStreams(image, &problem)) {
    // The problem names a frame index and a plane; these are mapped back to the file given on the
    // command line, so the message points at the input at fault rather than at the output.
    const std::string& stream =
        problem.alpha ? args.alpha[problem.frame] : args.frames[problem.frame].stream;
    return Fail(stream,
                "not packed as frame " + std::to_string(problem.frame) +
                    (problem.alpha ? " alpha" : " colour") + ": " + problem.what,
                kExitFailure);
  }
  // The finished bytes are read back through the decoder library, independently of the writer that
  // made them.
  int32_t verified = VerifyWithDecoder(bytes, static_cast<int32_t>(image.frames.size()));
  if (verified != VELLUM_OK) {
    return Fail(
        args.output,
        "not written: the decoder does not accept the packed bytes: " + ResultText(verified),
        kExitFailure);
  }
  // Collects every file the command has read: alpha streams, colour streams and record bodies.
  std::vector<std::string> inputs = args.alpha;
  for (const FrameArg& f : args.frames) {
    inputs.push_back(f.stream);
  }
  for (const InfoArg& info : args.infos) {
    inputs.push_back(info.file);
  }
  // The order matters: when the output is also an input, the first test fails and || skips the
  // write, leaving that input as it was. Both calls put their reason in `why`, so one message
  // serves for either.
  if (!CheckOutputIsNotAnInput(args.output, inputs, &why) ||
      !WriteWholeFile(args.output, bytes, &why)) {
    return Fail(args.output, why, kExitFailure);
  }
  // Reached only after a successful write. One animated frame with alpha, for example, ends in
  // "animated with alpha plane, 1 frame".
  std::printf("%s: %zu bytes, %ux%u, %s%s, %zu frame%s\n", args.output.c_str(), bytes.size(),
              image.width, image.height, image.animated ? "animated" : "still",
              image.alpha ? " with alpha plane" : "", image.frames.size(),
              image.frames.size() == 1 ? "" : "s");
  return kExitOk;
}

}  // namespace vellum::tools
