// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Frame-by-frame coding into unit stores, and the one-pass file write.
#include "encode/image_encoder.h"

#include <cstdio>

#include "pack/container_layout.h"
#include "pack/container_writer.h"

namespace vellum::tools {

namespace {

// Encoded pictures each stream keeps in memory before it moves them to a
// temporary file.
constexpr size_t kStoreMemoryBound = size_t{8} << 20;

// Stores the message and returns false, so that a check can set *why and leave its function in one
// return statement.
bool Refuse(std::string* why, std::string text) {
  *why = std::move(text);
  return false;
}

}  // namespace

int CrfForQuality(int quality) {
  // Adding 50 before the integer division rounds to the nearest CRF instead of down. Quality 57
  // gives (43 * 51 + 50) / 100 = 2243 / 100 = 22, quality 100 gives 0 and quality 0 gives 51. The
  // quality is not range-checked here; Create refuses a CRF outside 0 to 51.
  return ((100 - quality) * 51 + 50) / 100;
}

// The plan is copied, but its preset is only a pointer. The string it points to must live until
// the encoders are opened, which happens at the second frame or in Finish.
ImageEncoder::ImageEncoder(const ImagePlan& plan)
    : plan_(plan), colour_units_(kStoreMemoryBound), alpha_units_(kStoreMemoryBound) {}

ImageEncoder::~ImageEncoder() = default;

std::unique_ptr<ImageEncoder> ImageEncoder::Create(const ImagePlan& plan, std::string* why) {
  if (plan.width < 1 || plan.width > kMaxDimension || plan.height < 1 ||
      plan.height > kMaxDimension) {
    *why = "the picture is " + std::to_string(plan.width) + "x" + std::to_string(plan.height) +
           "; a VELLUM image is 1 to 65535 pixels in each direction";
    return nullptr;
  }
  if (plan.rgb_planes && !plan.chroma444) {
    *why = "RGB planes need 4:4:4 pictures";
    return nullptr;
  }
  if (plan.crf < 0 || plan.crf > 51) {
    *why = "the CRF is " + std::to_string(plan.crf) + "; it runs from 0 to 51";
    return nullptr;
  }
  if (plan.colors.size() > kMaxColors) {
    *why = "the colour table holds " + std::to_string(plan.colors.size()) +
           " entries; the file holds at most 256";
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<ImageEncoder>(new ImageEncoder(plan));
}

bool ImageEncoder::AddInfo(uint16_t tag, std::span<const uint8_t> body, bool* limit,
                           std::string* why, int32_t after_frame) {
  *limit = false;
  // delays_ gains an entry as soon as a frame is accepted, so a non-empty delays_ means the first
  // frame has arrived.
  if (!delays_.empty() || finished_) {
    return Refuse(why, "info records go before the first frame");
  }
  if (tag == kFrameTag) {
    return Refuse(why, "tag 0xFFE0 marks frame records and cannot tag an info record");
  }
  if (body.empty() || body.size() > kMaxInfoBody) {
    return Refuse(why, "an info record holds 1 to 65535 bytes, not " +
                           std::to_string(body.size()));
  }
  // The final frame count is not known yet, so this checks only the format's bound. Finish refuses
  // a record whose frame was never added.
  if (after_frame < -1 || after_frame >= static_cast<int32_t>(kMaxAnimatedFrames)) {
    return Refuse(why, "an info record placed after frame " + std::to_string(after_frame));
  }
  for (const Info& info : infos_) {
    // Only records right after the header must have distinct tags. Those placed after a frame may
    // repeat a tag, even after the same frame.
    if (info.tag == tag && after_frame == -1 && info.after_frame == -1) {
      *limit = true;
      char text[8];
      std::snprintf(text, sizeof text, "0x%04X", tag);
      return Refuse(why, std::string("a second info record of tag ") + text);
    }
  }
  infos_.push_back(Info{tag, std::vector<uint8_t>(body.begin(), body.end()), after_frame});
  return true;
}

// Opens the colour encoder and, when the image has alpha, a second one with the same size, chroma
// layout, CRF and preset. alpha_ and the still-or-animated choice must be settled before this
// runs, since the settings are fixed once the encoders are open.
bool ImageEncoder::Open(bool animated, std::string* why) {
  EncoderSettings settings;
  settings.width = PaddedSize(plan_.width, plan_.chroma444);
  settings.height = PaddedSize(plan_.height, plan_.chroma444);
  settings.chroma444 = plan_.chroma444;
  settings.crf = plan_.crf;
  settings.lossless = plan_.lossless;
  settings.preset = plan_.preset;
  // Colour and alpha pictures pass through one decoder in turn, so with an
  // alpha plane each picture must stand alone; a still picture is coded as
  // an intra-only stream, whose rate control spends more on it.
  settings.intra_only = alpha_ || !animated;
  settings.animation = animated;
  settings.full_range = plan_.full_range;
  colour_ = HevcEncoder::Open(settings, why);
  if (!colour_) {
    return false;
  }
  if (alpha_) {
    EncoderSettings a = settings;
    a.intra_only = true;
    a.full_range = true;
    a.lossless = plan_.lossless_alpha;
    alpha_encoder_ = HevcEncoder::Open(a, why);
    if (!alpha_encoder_) {
      return false;
    }
  }
  return true;
}

// Moves finished access units into a store and empties the list. CodeNow and Finish reuse one list
// for colour and then alpha, so without the clearing the colour pictures would also land in the
// alpha store.
bool ImageEncoder::Store(std::vector<std::vector<uint8_t>>* units, UnitStore* store,
                         std::string* why) {
  for (const std::vector<uint8_t>& unit : *units) {
    if (unit.empty() || unit.size() > kMaxPayload) {
      return Refuse(why, "the HEVC encoder gave a picture of " + std::to_string(unit.size()) +
                             " bytes");
    }
    if (!store->Add(unit, why)) {
      return false;
    }
  }
  units->clear();
  return true;
}

bool ImageEncoder::Begin(uint16_t delay, bool* limit, std::string* why) {
  *limit = false;
  if (finished_) {
    return Refuse(why, "the image is finished and takes no more frames");
  }
  if (delays_.size() >= kMaxAnimatedFrames) {
    *limit = true;
    return Refuse(why, "an animation holds at most 65535 frames");
  }
  // The frame counts from here on, before it is coded. Code reads delays_.size() to recognise the
  // first frame, and Finish compares it with the number of stored pictures.
  delays_.push_back(delay);
  return true;
}

bool ImageEncoder::AddFrame(const PixelRows& pixels, bool with_alpha, uint16_t delay, bool* limit,
                            std::string* why) {
  if (with_alpha && pixels.bytes_per_pixel != 4) {
    return Refuse(why, "alpha needs 4 bytes a pixel");
  }
  if (!delays_.empty() && with_alpha && !alpha_) {
    return Refuse(why, "frame " + std::to_string(delays_.size()) +
                           " has alpha, the first frame has none: give the first frame with "
                           "alpha too");
  }
  if (pixels.width != plan_.width || pixels.height != plan_.height) {
    return Refuse(why, "a frame of " + std::to_string(pixels.width) + "x" +
                           std::to_string(pixels.height) + " in an image of " +
                           std::to_string(plan_.width) + "x" + std::to_string(plan_.height));
  }
  // The first frame fixes alpha_ for the whole image. finished_ is set only once a frame exists,
  // so Begin cannot refuse this first frame after alpha_ has been changed.
  if (delays_.empty()) {
    alpha_ = with_alpha;
  }
  if (!Begin(delay, limit, why)) {
    return false;
  }
  PlaneCoding coding = plan_.rgb_planes   ? PlaneCoding::kRgb
                       : plan_.full_range ? PlaneCoding::kYuvFullRange
                                          : PlaneCoding::kYuvVideoRange;
  Planes shape;
  if (alpha_) {
    // A frame without alpha in an image that has it gets an opaque plane, because the alpha stream
    // needs one picture for each frame.
    shape = with_alpha ? AlphaPlanes(pixels, plan_.chroma444)
                       : OpaquePlanes(plan_.width, plan_.height, plan_.chroma444);
  }
  return Code(ColourPlanes(pixels, plan_.chroma444, coding), std::move(shape), why);
}

// Begin must have counted the frame already. Frame 1 is parked; frame 2 finds no open encoder, so
// OpenAndFlush codes frame 1 before frame 2 is coded; from frame 3 on, pictures go straight to
// CodeNow.
bool ImageEncoder::Code(Planes colour, Planes alpha, std::string* why) {
  // The first frame waits for the second, which tells a still image from an
  // animation.
  if (delays_.size() == 1) {
    pending_colour_ = std::move(colour);
    pending_alpha_ = std::move(alpha);
    return true;
  }
  if (!colour_ && !OpenAndFlush(true, why)) {
    return false;
  }
  return CodeNow(colour, alpha, why);
}

// Encode may hand back no unit while libx265 holds pictures for look-ahead; they come out of later
// calls or of Finish. Units arrive in frame order because the encoder does not reorder pictures.
bool ImageEncoder::CodeNow(const Planes& colour, const Planes& alpha, std::string* why) {
  std::vector<std::vector<uint8_t>> units;
  if (!colour_->Encode(colour, &units, why) || !Store(&units, &colour_units_, why)) {
    return false;
  }
  return !alpha_ ||
         (alpha_encoder_->Encode(alpha, &units, why) && Store(&units, &alpha_units_, why));
}

bool ImageEncoder::OpenAndFlush(bool animated, std::string* why) {
  if (!Open(animated, why) || !CodeNow(pending_colour_, pending_alpha_, why)) {
    return false;
  }
  pending_colour_ = Planes();
  pending_alpha_ = Planes();
  return true;
}

bool ImageEncoder::AddPlanes(const Planes& planes, uint16_t delay, bool* limit, std::string* why) {
  if (planes.chroma444 != plan_.chroma444 ||
      planes.width != PaddedSize(plan_.width, plan_.chroma444) ||
      planes.height != PaddedSize(plan_.height, plan_.chroma444)) {
    return Refuse(why, "the planes do not match the image's size and chroma layout");
  }
  if (!Begin(delay, limit, why)) {
    return false;
  }
  // The planes are copied, since a first frame is kept beyond this call.
  return Code(planes, Planes(), why);
}

// Drains the encoders, builds the head, adds up the file size and only then writes. *failure
// starts as kEncoder and changes only for a file that is too large or a sink that refuses, so a
// unit store's error or a misplaced info record is also reported as kEncoder.
bool ImageEncoder::Finish(const ByteSink& sink, FinishFailure* failure, std::string* why) {
  *failure = FinishFailure::kEncoder;
  if (finished_) {
    return Refuse(why, "the image is already finished");
  }
  if (delays_.empty()) {
    return Refuse(why, "the image has no frame");
  }
  // Set before the work starts, so a Finish that fails later cannot be repeated. An image without
  // frames was refused above and can still take some.
  finished_ = true;
  // With a single frame nothing has opened the encoders yet, so the parked frame is coded here as
  // a still image.
  if (!colour_ && !OpenAndFlush(false, why)) {
    return false;
  }
  std::vector<std::vector<uint8_t>> units;
  if (!colour_->Finish(&units, why) || !Store(&units, &colour_units_, why)) {
    return false;
  }
  if (alpha_ && (!alpha_encoder_->Finish(&units, why) || !Store(&units, &alpha_units_, why))) {
    return false;
  }
  size_t frames = delays_.size();
  // Frame k is written from unit k of each store, so a missing or extra picture would pair
  // pictures with the wrong delays or alpha.
  if (colour_units_.Count() != frames || (alpha_ && alpha_units_.Count() != frames)) {
    return Refuse(why, "the HEVC encoder gave " + std::to_string(colour_units_.Count()) +
                           " pictures for " + std::to_string(frames) + " frames");
  }
  bool animated = frames > 1;
  PackImage head;
  head.width = plan_.width;
  head.height = plan_.height;
  head.animated = animated;
  head.alpha = alpha_;
  head.chroma444 = plan_.chroma444;
  head.rgb_planes = plan_.rgb_planes;
  head.full_range = plan_.full_range;
  if (animated) {
    head.colors = plan_.colors;
  }
  std::vector<std::vector<uint8_t>> after(frames);  // records after each frame's
  for (const Info& info : infos_) {
    if (info.after_frame == -1) {
      head.infos.push_back(PackInfo{info.tag, info.body, -1});
    } else if (static_cast<size_t>(info.after_frame) < frames) {
      // Records for the same frame are joined in the order they were added. With 3 frames the last
      // valid after_frame is 2.
      std::vector<uint8_t> record = InfoRecordBytes(info.tag, info.body);
      after[static_cast<size_t>(info.after_frame)].insert(
          after[static_cast<size_t>(info.after_frame)].end(), record.begin(), record.end());
    } else {
      return Refuse(why, "an info record is placed after frame " +
                             std::to_string(info.after_frame) + ", which does not exist");
    }
  }
  std::vector<uint8_t> bytes = FileHead(head, frames);
  uint64_t total = bytes.size();
  for (const std::vector<uint8_t>& records : after) {
    total += records.size();
  }
  // These sizes must match what the writing loop below puts out: a colour record carries a delay
  // only in an animation, an alpha record never does. Summing first means a file that is too large
  // is refused before the sink gets a byte.
  for (size_t k = 0; k < frames; ++k) {
    total += (animated ? kFrameWithDelaySize : kFrameFixedSize) + colour_units_.Size(k);
    if (alpha_) {
      total += kFrameFixedSize + alpha_units_.Size(k);
    }
  }
  if (total > kMaxFileSize) {
    *failure = FinishFailure::kTooLarge;
    return Refuse(why, "the file would be " + std::to_string(total) +
                           " bytes; a VELLUM file holds less than 2 GiB");
  }
  auto put = [&](std::span<const uint8_t> data) {
    if (!sink(data)) {
      *failure = FinishFailure::kSink;
      return Refuse(why, "the file could not be written");
    }
    return true;
  };
  // The head goes out first, so any failure after it leaves the sink with a partial file. Both
  // stores are rewound before the loop reads them from their first unit.
  if (!put(bytes) || !colour_units_.Rewind(why) || (alpha_ && !alpha_units_.Rewind(why))) {
    return false;
  }
  std::vector<uint8_t> unit;
  // Each frame is written as its colour record, its alpha record if there is one, then its info
  // records. One buffer is reused, so a single picture is held here at a time. A still image's
  // delay is dropped.
  for (size_t k = 0; k < frames; ++k) {
    if (!colour_units_.Next(&unit, why) ||
        !put(FrameRecordHead(unit.size(), animated, animated ? delays_[k] : 0)) || !put(unit)) {
      return false;
    }
    if (alpha_ && (!alpha_units_.Next(&unit, why) ||
                   !put(FrameRecordHead(unit.size(), false, 0)) || !put(unit))) {
      return false;
    }
    if (!after[k].empty() && !put(after[k])) {
      return false;
    }
  }
  return true;
}

}  // namespace vellum::tools
