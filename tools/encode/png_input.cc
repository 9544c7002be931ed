// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// PNG reading with libpng's transforms to 8-bit RGBA. libpng reports errors by
// longjmp, so the functions that call it keep only plain locals.
#include "encode/png_input.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace vellum::tools {

namespace {

// Deflate expands at most 1032 to 1 (258 bytes from a code of under two
// bits): a compressed stream shorter than that share of the rows is cut.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";

// State shared by the libpng callbacks, registered both as the error pointer and as the read
// pointer, so it must outlive the png struct. pos never exceeds size.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
  char message[160];
  char icc_warning[160];  // why libpng left the iCCP chunk out
};

// Since pos stays within size, the subtraction cannot wrap. png_error does not return, so the copy
// runs only when enough bytes are left.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > r->size - r->pos) {
    png_error(png, "the file ends inside the picture data");
  }
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
}

// The text is copied before the jump because it may sit in a buffer of a function that the jump
// abandons. Control lands in the setjmp of whichever Read function below is running.
void OnError(png_structp png, png_const_charp message) {
  auto* r = static_cast<MemoryReader*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "%s", message);
  png_longjmp(png, 1);
}

// Returning lets libpng carry on without the chunk. Only the first iCCP warning is kept, for
// CollectMetadata to report.
void OnWarning(png_structp png, png_const_charp message) {
  auto* r = static_cast<MemoryReader*>(png_get_error_ptr(png));
  if (std::strncmp(message, "iCCP", 4) == 0 && r->icc_warning[0] == 0) {
    std::snprintf(r->icc_warning, sizeof r->icc_warning, "%s", message);
  }
}

// The sum of the IDAT chunks' lengths, walking the chunks from the signature.
uint64_t IdatBytes(std::span<const uint8_t> data) {
  uint64_t total = 0;
  size_t pos = 8;
  // Length and type take 8 bytes; this condition also keeps the subtraction below from wrapping.
  while (pos + 8 <= data.size()) {
    uint64_t length = (uint64_t{data[pos]} << 24) | (uint64_t{data[pos + 1]} << 16) |
                      (uint64_t{data[pos + 2]} << 8) | data[pos + 3];
    if (std::memcmp(data.data() + pos + 4, "IDAT", 4) == 0) {
      total += length;
    }
    if (length > data.size() - pos - 8) {
      break;
    }
    // Skips length and type, the data and the 4-byte CRC: a chunk of 100 data bytes advances pos
    // by 112.
    pos += 8 + static_cast<size_t>(length) + 4;
  }
  return total;
}

// Reads the header and sets up the transforms to 8-bit RGBA.
bool ReadHeader(png_structp png, png_infop info, uint32_t* width, uint32_t* height,
                bool* interlaced, uint64_t* file_row_bytes) {
  // Each function that can meet a libpng error sets the jump target anew, because jumping into a
  // function that has already returned is undefined.
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_info(png, info);
  *file_row_bytes = png_get_rowbytes(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  *interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  // Read before png_read_update_info, which rewrites info to describe the transformed rows; the
  // file's own row size is taken early for the same reason.
  int colour = png_get_color_type(png, info);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(png);
  // Palette pictures carry the colour bit too, so only grey ones, with or without alpha, are
  // widened here.
  if ((colour & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_gray_to_rgb(png);
  }
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // no-op when alpha is present
  (void)png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The callers give libpng rows of width x 4 bytes, so any other row size has to stop here or the
  // rows would be overrun.
  return png_get_rowbytes(png, info) == static_cast<size_t>(*width) * 4;
}

// Needs one pointer per picture row, each to a full RGBA row; png_read_image goes through all
// interlace passes itself.
bool ReadAllRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_image(png, rows);
  return true;
}

bool ReadOneRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_row(png, row, nullptr);
  return true;
}

// Reads the chunks after the pixel data, so text or EXIF stored there also reaches info before
// CollectMetadata looks at it.
bool ReadEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_end(png, info);
  return true;
}

// The pointers libpng returns belong to info, so everything is copied out before the structs are
// destroyed. A profile counts as lost only when a warning was recorded; a file that merely has
// none adds no entry.
void CollectMetadata(png_structp png, png_infop info, const char* icc_warning,
                     SourceMetadata* metadata) {
  png_bytep exif = nullptr;
  png_uint_32 exif_size = 0;
  if (png_get_eXIf_1(png, info, &exif_size, &exif) != 0 && exif != nullptr && exif_size > 0) {
    metadata->exif.assign(exif, exif + exif_size);
  }
  png_textp texts = nullptr;
  int count = 0;
  if (png_get_text(png, info, &texts, &count) > 0) {
    for (int i = 0; i < count; ++i) {
      const png_text& t = texts[i];
      if (t.key != nullptr && std::strcmp(t.key, kXmpKeyword) == 0 && t.text != nullptr &&
          metadata->xmp.empty()) {
        // libpng keeps the length of an iTXt text in itxt_length and that of tEXt and zTXt in
        // text_length; the compression value tells which kind this is.
        size_t length = t.compression >= PNG_ITXT_COMPRESSION_NONE ? t.itxt_length : t.text_length;
        metadata->xmp.assign(t.text, t.text + length);
      }
    }
  }
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profile_size = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profile_size) != 0 &&
      profile != nullptr && profile_size > 0) {
    metadata->icc.assign(profile, profile + profile_size);
  } else if (icc_warning[0] != 0) {
    metadata->lost.push_back(std::string("ICC profile not kept: libpng refused it (") +
                             icc_warning + ")");
  }
}

}  // namespace

// The size test comes first because png_sig_cmp reads 8 bytes.
bool LooksLikePng(std::span<const uint8_t> data) {
  return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

// Runs header, size check, rows, end chunks and metadata in that order; once ok turns false the
// later reads are skipped. A failure after the header may leave *width and *height set, but the
// frame is emptied and the metadata is not touched.
bool ReadPngPicture(std::span<const uint8_t> data, const ReadLimits& limits, uint32_t* width,
                    uint32_t* height, SourceFrame* frame, SourceMetadata* metadata,
                    std::string* why) {
  MemoryReader reader{data.data(), data.size(), 0, "not a PNG file", ""};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
  if (png == nullptr) {
    *why = "out of memory for the PNG reader";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *why = "out of memory for the PNG reader";
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_set_user_limits(png, kMaxSourceDimension, kMaxSourceDimension);
  bool interlaced = false;
  uint64_t file_row_bytes = 0;
  bool ok = ReadHeader(png, info, width, height, &interlaced, &file_row_bytes);
  // Common exit for failures once both structs exist: frees them, drops partly read rows and sets
  // *why. The text is taken by value, so passing *why itself works.
  auto refuse = [&](std::string text) {
    png_destroy_read_struct(&png, &info, nullptr);
    frame->rgba.clear();
    *why = std::move(text);
    return false;
  };
  // Checked before any row is allocated, so the header alone cannot cause a large allocation
  // beyond the limits.
  if (ok && !CheckSourceSize(*width, *height, limits, why)) {
    return refuse(*why);
  }
  size_t row_bytes = static_cast<size_t>(*width) * 4;
  if (ok && interlaced) {
    // Every pass writes all rows: the whole picture is needed from the start.
    uint64_t raw = uint64_t{*height} * (file_row_bytes + 1);
    // Each raw row has one filter byte besides its data. A 10000 x 10000 picture in 8-bit RGB has
    // 10000 x 30001 raw bytes, so fewer than 290707 IDAT bytes are refused before the buffer is
    // allocated.
    if (raw / kMaxDeflateRatio > IdatBytes(data)) {
      return refuse("a cut PNG file: its compressed data is too short for a " +
                    std::to_string(*width) + "x" + std::to_string(*height) + " picture");
    }
    frame->rgba.assign(row_bytes * *height, 0);
    std::vector<png_bytep> rows(*height);
    for (uint32_t r = 0; r < *height; ++r) {
      // These pointers stay valid because rgba is not resized again before the rows are read.
      rows[r] = frame->rgba.data() + r * row_bytes;
    }
    ok = ReadAllRows(png, rows.data());
  } else if (ok) {
    frame->rgba.clear();
    for (uint32_t r = 0; ok && r < *height; ++r) {
      frame->rgba.resize((static_cast<size_t>(r) + 1) * row_bytes);
      // The row address is computed after the resize, which may have moved the buffer.
      ok = ReadOneRow(png, frame->rgba.data() + r * row_bytes);
    }
  }
  ok = ok && ReadEnd(png, info);
  if (ok) {
    CollectMetadata(png, info, reader.icc_warning, metadata);
  }
  if (!ok) {
    return refuse(std::string("not a readable PNG file: ") + reader.message);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace vellum::tools
