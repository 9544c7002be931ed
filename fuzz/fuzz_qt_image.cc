// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Fuzzes the Qt image handler as QImageReader and QMovie drive it: the options asked before
// reading, then frames read in order, a jump back and a read after the end, from a QBuffer
// or from a sequential device.
//
// Input: two option bytes, then the file.
//   byte 0  bits 0-1  ScaledSize: 0 none, 1 small (from byte 1), 2 larger than the image,
//                     3 zero width (the image size)
//           bit 2     a sequential device handing out 1 to 32 bytes a read (byte 1)
//           bits 3-5  frames read before the jump back (0 to 7)
//   byte 1            size and chunk parameter
// Images above kMaxArea pixels are asked for at a small size, so that each input stays fast.
//
// Checked: a read image has the size asked for (or the header's) and the format the handler
// announced, all its bytes readable; premultiplied pixels have no colour above their alpha;
// the frame count and current frame stay in range; nothing reads past the end.
#include <QBuffer>
#include <QImage>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "fuzz_check.h"
#include "qt/sequential_device.h"
#include "vellum_image_handler.h"

namespace {

using vellum::fuzz::Check;
using vellum::fuzz::Touch;

constexpr size_t kOptionBytes = 2;
constexpr qint64 kMaxArea = qint64{1} << 20;

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void CheckImage(const QImage& image, QSize size, QImage::Format format) {
  Check(image.size() == size, "image of another size");
  Check(image.format() == format, "image of another format than announced");
  Check(image.bytesPerLine() == image.width() * 4, "padded rows");
  Touch(image.constBits(), static_cast<size_t>(image.sizeInBytes()));
  if (format != QImage::Format_ARGB32_Premultiplied) return;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(row[x]);
      Check(qRed(row[x]) <= a && qGreen(row[x]) <= a && qBlue(row[x]) <= a,
            "premultiplied colour above its alpha");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(Quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kOptionBytes) return 0;
  const QByteArray file(reinterpret_cast<const char*>(data + kOptionBytes),
                        static_cast<int>(size - kOptionBytes));
  const int sizeMode = data[0] & 3;
  const bool sequential = data[0] & 4;
  const int before = (data[0] >> 3) & 7;

  QBuffer buffer;
  buffer.setData(file);
  buffer.open(QIODevice::ReadOnly);
  SequentialDevice pipe(file, 1 + data[1] % 32);
  VellumImageHandler handler;
  handler.setDevice(sequential ? static_cast<QIODevice*>(&pipe) : &buffer);

  const QSize header = handler.option(QImageIOHandler::Size).toSize();
  const bool large = qint64{header.width()} * header.height() > kMaxArea;
  QSize asked;
  if (sizeMode == 1 || large) {
    asked = QSize(1 + data[1] % 64, 1 + data[1] / 4);
  } else if (sizeMode == 2) {
    asked = QSize(header.width() + 1 + data[1] % 16, header.height() + 1);
  } else if (sizeMode == 3) {
    asked = QSize(0, data[1]);
  }
  if (asked.isValid()) handler.setOption(QImageIOHandler::ScaledSize, asked);
  const QSize want = asked.width() > 0 && asked.height() > 0 ? asked : header;
  const QVariant format = handler.option(QImageIOHandler::ImageFormat);
  (void)handler.option(QImageIOHandler::Animation);
  const int count = handler.imageCount();
  Check(count >= 0 && count <= 0xFFFF, "frame count out of range");
  Check(header.isValid() == (count > 0), "a size without frames, or frames without a size");

  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < (pass == 0 ? before + 1 : 2); ++k) {
      if (!handler.canRead()) break;
      QImage image;
      if (!handler.read(&image)) break;
      CheckImage(image, want, static_cast<QImage::Format>(format.toInt()));
      Check(handler.currentImageNumber() >= 0 && handler.currentImageNumber() < count,
            "current frame out of range");
      Check(handler.nextImageDelay() >= 0, "negative delay");
    }
    if (!handler.jumpToImage(0)) break;
  }
  return 0;
}
