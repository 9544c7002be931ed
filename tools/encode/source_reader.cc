// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Dispatch of the input files to their readers, and the picture list.
#include "encode/source_reader.h"

#include <cerrno>
#include <cstring>

#include "cli/file_io.h"
#include "encode/gif_input.h"
#include "encode/jpeg_input.h"
#include "encode/orientation.h"
#include "encode/png_input.h"
#include "encode/y4m_input.h"

namespace vellum::tools {

namespace {

// The first bytes of a file, enough to tell its kind.
constexpr size_t kSniffBytes = 16;

// PNG or JPEG pictures, one frame each. A single picture is kept once read;
// the pictures of a list are read again for each pass.
class PictureList : public FrameSource {
 public:
  // Nothing is read here; Open has to run before Next, because it fills info_ and, for one file,
  // single_.
  PictureList(std::vector<std::string> files, const ReadLimits& limits)
      : files_(std::move(files)), limits_(limits) {}

  bool Open(std::string* failed, std::string* why);
  void HoldStandardInput(std::vector<uint8_t> data) {
    standard_input_ = std::move(data);
    have_standard_input_ = true;
  }
  bool Next(SourceFrame* frame, std::string* why) override;
  bool Rewind(std::string*) override {
    next_ = 0;
    return true;
  }

 private:
  bool Load(size_t k, SourceFrame* frame, SourceMetadata* metadata, int* orientation,
            std::string* why);

  std::vector<std::string> files_;
  ReadLimits limits_;
  std::vector<uint8_t> standard_input_;  // "-" is read once
  // Kept apart from the buffer's size, so that an empty standard input also counts as read.
  bool have_standard_input_ = false;
  // Filled by Open only when the list has exactly one file.
  SourceFrame single_;
  size_t next_ = 0;
};

// Decodes file k through ReadPicture and holds it to the first picture's size. Index 0 sets that
// size in info_, so it must be loaded before any other index; Open and each pass of Next go in
// that order.
bool PictureList::Load(size_t k, SourceFrame* frame, SourceMetadata* metadata,
                       int* orientation, std::string* why) {
  std::vector<uint8_t> bytes;
  const std::vector<uint8_t>* data = &bytes;
  if (files_[k] == "-") {
    // Standard input cannot be read a second time, so its bytes stay in standard_input_ for later
    // passes and for a "-" given more than once.
    if (!have_standard_input_ && !ReadWholeFile("-", kMaxInputBytes, &standard_input_, why)) {
      return false;
    }
    have_standard_input_ = true;
    data = &standard_input_;
  } else if (!ReadWholeFile(files_[k], kMaxInputBytes, &bytes, why)) {
    return false;
  }
  SourceKind kind = SourceKind::kPng;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!ReadPicture(*data, limits_, &kind, &width, &height, frame, metadata, orientation, why)) {
    return false;
  }
  // The sizes compared are those ReadPicture leaves after turning the picture, not those stored in
  // the file. The check also runs in later passes, so a later file replaced by one of another size
  // in the meantime fails there.
  if (k == 0) {
    info_.kind = kind;
    info_.width = width;
    info_.height = height;
  } else if (width != info_.width || height != info_.height) {
    *why = "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
           ", the first is " + std::to_string(info_.width) + "x" + std::to_string(info_.height) +
           "; the frames of an animation need one size";
    return false;
  }
  return true;
}

// Decodes every picture once before any frame is handed out, so a bad file anywhere in the list
// fails here and not halfway through encoding. Each frame of a longer list is dropped after its
// check, which keeps one decoded picture in memory at a time. *failed is set before each load and
// so names the file at fault.
bool PictureList::Open(std::string* failed, std::string* why) {
  info_.frames = files_.size();
  for (size_t k = 0; k < files_.size(); ++k) {
    *failed = files_[k];
    SourceFrame frame;
    SourceMetadata metadata;
    int orientation = 1;
    if (!Load(k, &frame, &metadata, &orientation, why)) {
      return false;
    }
    // One picture with alpha is enough to mark the whole source.
    info_.has_alpha = info_.has_alpha || HasAlpha(frame.rgba);
    if (k == 0) {
      info_.metadata = std::move(metadata);
      if (orientation != 1) {
        info_.notes.push_back("EXIF orientation " + std::to_string(orientation) + " applied");
      }
    } else if (!metadata.exif.empty() || !metadata.xmp.empty() || !metadata.icc.empty()) {
      // This loop adds no other entry to the list, so looking at the last one keeps the note
      // single however many later pictures carry metadata. The list may already hold entries from
      // the first picture's reader.
      if (info_.metadata.lost.empty() ||
          info_.metadata.lost.back() != "metadata of the later pictures not kept") {
        info_.metadata.lost.push_back("metadata of the later pictures not kept");
      }
    }
    if (files_.size() == 1) {
      single_ = std::move(frame);
    }
  }
  return true;
}

// The index moves on even when the load fails, so a repeated call goes to the next picture; only
// Rewind goes back.
bool PictureList::Next(SourceFrame* frame, std::string* why) {
  size_t k = next_++;
  if (k >= files_.size()) {
    *why = "no more frames";
    return false;
  }
  // Copied, not moved, because another pass after Rewind needs the same pixels.
  if (files_.size() == 1) {
    *frame = single_;
    return true;
  }
  // Both are dropped: Open has kept what is needed, and ReadPicture has already turned the pixels.
  SourceMetadata metadata;
  int orientation = 1;
  return Load(k, frame, &metadata, &orientation, why);
}

// Reads errno, so it must follow the failed call directly.
std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

// The order at the end matters: the orientation is read from the EXIF, the pixels are turned by
// it, and only then are the tags set to 1. Tags left at 6, say, would make a viewer turn the
// upright pixels again.
bool ReadPicture(std::span<const uint8_t> data, const ReadLimits& limits, SourceKind* kind,
                 uint32_t* width, uint32_t* height, SourceFrame* frame, SourceMetadata* metadata,
                 int* orientation, std::string* why) {
  bool ok = false;
  if (LooksLikePng(data)) {
    *kind = SourceKind::kPng;
    ok = ReadPngPicture(data, limits, width, height, frame, metadata, why);
  } else if (LooksLikeJpeg(data)) {
    *kind = SourceKind::kJpeg;
    ok = ReadJpegPicture(data, limits, width, height, frame, metadata, why);
  } else {
    *why = "not a PNG or JPEG picture";
  }
  if (!ok) {
    return false;
  }
  *orientation = ExifOrientation(metadata->exif);
  ApplyOrientation(*orientation, width, height, &frame->rgba);
  ClearExifOrientation(&metadata->exif);
  ClearXmpOrientation(&metadata->xmp);
  return true;
}

// The first file's leading bytes choose the path: GIF and Y4M go to their own openers, anything
// else accepted becomes a PictureList. *failed starts as the first file and changes only when a
// later one is at fault.
std::unique_ptr<FrameSource> OpenSources(const std::vector<std::string>& files,
                                         const ReadLimits& limits, std::string* failed,
                                         std::string* why) {
  *failed = files.empty() ? std::string() : files[0];
  if (files.empty()) {
    *why = "no input";
    return nullptr;
  }
  // Tell the first file's kind from its first bytes; GIF and Y4M stand alone.
  const std::string& first = files[0];
  // Holds all of standard input, or at most kSniffBytes of a named file; the tests below need only
  // the beginning.
  std::vector<uint8_t> data;
  std::FILE* file = nullptr;
  if (first == "-") {
    if (!ReadWholeFile("-", kMaxInputBytes, &data, why)) {
      return nullptr;
    }
  } else {
    file = std::fopen(first.c_str(), "rb");
    if (file == nullptr) {
      *why = ErrnoText("cannot open the file");
      return nullptr;
    }
    data.resize(kSniffBytes);
    // Shrunk to what was really read, so a 5-byte file is judged on 5 bytes and not on zero
    // padding.
    data.resize(std::fread(data.data(), 1, kSniffBytes, file));
    (void)std::fclose(file);
    file = nullptr;
  }
  bool gif = LooksLikeGif(data);
  bool y4m = LooksLikeY4m(data);
  if (!gif && !y4m && !LooksLikePng(data) && !LooksLikeJpeg(data)) {
    *why = "not a PNG, JPEG, GIF or Y4M file (its first bytes say none of these)";
    return nullptr;
  }
  // Looks for a GIF or Y4M among the later files before any picture is decoded. A file that cannot
  // be opened is passed over here and reported when PictureList::Open reads it.
  for (size_t i = 1; i < files.size() && !gif && !y4m; ++i) {
    std::vector<uint8_t> head;
    if (files[i] == "-") {
      continue;  // read with the list
    }
    std::FILE* f = std::fopen(files[i].c_str(), "rb");
    if (f != nullptr) {
      head.resize(kSniffBytes);
      head.resize(std::fread(head.data(), 1, kSniffBytes, f));
      (void)std::fclose(f);
    }
    if (LooksLikeGif(head) || LooksLikeY4m(head)) {
      *failed = files[i];
      *why =
          "a GIF or Y4M input holds its own frames; give it alone, or give PNG or JPEG "
          "pictures as the frames of an animation";
      return nullptr;
    }
  }
  if ((gif || y4m) && files.size() > 1) {
    *why =
        "a GIF or Y4M input holds its own frames; give it alone, or give PNG or JPEG "
        "pictures as the frames of an animation";
    return nullptr;
  }
  if (gif || y4m) {
    if (first == "-") {
      // A stream that can be read twice: standard input held in memory.
      return gif ? OpenGifBytes(std::move(data), limits, why)
                 : OpenY4mBytes(std::move(data), limits, why);
    }
    // Opened anew, since the handle used for the first bytes is closed; the reader starts at byte
    // 0.
    file = std::fopen(first.c_str(), "rb");
    if (file == nullptr) {
      *why = ErrnoText("cannot open the file");
      return nullptr;
    }
    return gif ? OpenGif(file, limits, why) : OpenY4m(file, limits, why);
  }
  auto list = std::make_unique<PictureList>(files, limits);
  if (first == "-") {
    // Must come before Open: the stream is already used up, and Load would otherwise try to read
    // it again.
    list->HoldStandardInput(std::move(data));
  }
  if (!list->Open(failed, why)) {
    return nullptr;
  }
  return list;
}

}  // namespace vellum::tools
