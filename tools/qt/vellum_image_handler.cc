// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Frames are decoded by the library straight into the QImage, at the size
// asked through ScaledSize (the library scales while it converts), in the
// 32-bit formats Qt's raster paint engine draws without converting:
// Format_RGB32 for images without alpha plane (the library's BGRA with
// alpha 255 is that format's memory order on little-endian machines) and
// Format_ARGB32_Premultiplied for images with one (the library's
// premultiplied RGBA, its red and blue swapped in place by Qt). Rows of
// 32-bit pixels have no padding, so the library's packed rows fill the
// image as they are.
#include "vellum_image_handler.h"

#include <QIODevice>
#include <QImageReader>
#include <QLoggingCategory>
#include <QVariant>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

#include "cli/result_text.h"

namespace {

Q_LOGGING_CATEGORY(lcVellum, "vellum.imageformat", QtWarningMsg)

const char kMagic[6] = {'V', 'E', 'L', 'L', 'U', 'M'};
// Limits checked against the header before anything is allocated. The
// decoder needs the whole source picture whatever size is asked for, so the
// source is bounded as well as the output.
constexpr int kMaxSide = 16384;
constexpr qint64 kMaxPixels = qint64{kMaxSide} * kMaxSide;
// The whole file is held while it is read; the decoder takes 32-bit sizes.
constexpr qint64 kMaxFileBytes = qint64{1} << 30;
// Enough for the header of any file the tool writes; a header further in
// makes the handler read the whole file to find it.
constexpr qint64 kHeaderPeekBytes = 64 * 1024;
// How long a sequential device (a pipe, a socket) may stay silent.
constexpr int kReadWaitMs = 30000;
// The file's delays are in hundredths of a second; shorter delays than this
// are played at this, as a zero delay would make hosts spin.
constexpr int kMinDelayMs = 20;

const uint8_t* Bytes(const QByteArray& data) {
  return reinterpret_cast<const uint8_t*>(data.constData());
}

// The tool's words for a result code, e.g. "the data ends too early (ERR_SHORT_DATA)".
QString ResultText(int32_t result) {
  return QString::fromStdString(vellum::tools::ResultText(result));
}

// Qt 6's image allocation limit in MiB (256 unless QT_IMAGEIO_MAXALLOC or
// QImageReader::setAllocationLimit says otherwise; 0 for none). Qt 5 has no
// limit of its own; the same default and variable apply there.
int AllocationLimitMiB() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  return QImageReader::allocationLimit();
#else
  bool ok = false;
  const int limit = qEnvironmentVariableIntValue("QT_IMAGEIO_MAXALLOC", &ok);
  return ok && limit >= 0 ? limit : 256;
#endif
}

// How a frame is decoded: the library's format, the QImage format it fills,
// and the format handed to the host when Qt converts in place.
struct Layout {
  int32_t library;
  QImage::Format decoded;
  QImage::Format delivered;
};

Layout LayoutFor(bool alpha) {
  if (alpha) {
    return {VELLUM_OUT_RGBA_PREMULTIPLIED, QImage::Format_RGBA8888_Premultiplied,
            QImage::Format_ARGB32_Premultiplied};
  }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  return {VELLUM_OUT_BGRA, QImage::Format_RGB32, QImage::Format_RGB32};
#else
  return {VELLUM_OUT_RGBA, QImage::Format_RGBX8888, QImage::Format_RGB32};
#endif
}

}  // namespace

VellumImageHandler::~VellumImageHandler() {
  vellumDecDestroy(decoder_);
}

bool VellumImageHandler::canRead(QIODevice* device) {
  return device && device->peek(sizeof kMagic) == QByteArray(kMagic, sizeof kMagic);
}

bool VellumImageHandler::fail(const QString& message) const {
  // QImageReader reports a failed read as InvalidDataError with Qt's own
  // text; what went wrong goes to the log.
  qCWarning(lcVellum).noquote() << message;
  return false;
}

bool VellumImageHandler::takeHeader() const {
  if (haveHeader_) return true;
  if (failed_) return false;
  failed_ = true;  // until the header is taken
  QIODevice* dev = device();
  if (!dev) return fail(QStringLiteral("No device to read the VELLUM image from"));
  const QByteArray head = haveData_ ? data_ : dev->peek(kHeaderPeekBytes);
  if (head.isEmpty() && haveData_) return fail(QStringLiteral("VELLUM image file is empty"));
  if (!head.startsWith(QByteArray(kMagic, sizeof kMagic)) &&
      !(head.size() < int{sizeof kMagic} && QByteArray(kMagic, sizeof kMagic).startsWith(head))) {
    return fail(QStringLiteral("Not a VELLUM image: the file does not start with \"VELLUM\""));
  }
  HeaderInfo info{};
  info.bodyOffset = -2;  // tells "no header yet" from "header rejected" (-1)
  const int32_t result = vellumParseHeader(Bytes(head), static_cast<int32_t>(head.size()), &info);
  const bool unreached =
      result == VELLUM_ERR_SHORT_DATA || (result == VELLUM_ERR_INVALID && info.bodyOffset != -1);
  if (unreached && !haveData_) {
    // The header lies beyond the bytes peeked at: read the whole file.
    failed_ = false;
    return readAll() && takeHeader();
  }
  if (unreached) {
    return fail(QStringLiteral("VELLUM image is truncated or has no image header: the file ends "
                               "before one is complete (%1 bytes)")
                    .arg(head.size()));
  }
  if (result == VELLUM_ERR_INVALID) {
    return fail(QStringLiteral("VELLUM image header declares a size above 65535 pixels"));
  }
  if (result == VELLUM_ERR_UNSUPPORTED) {
    return fail(QStringLiteral("VELLUM image header has an unsupported version or colour count"));
  }
  if (result != VELLUM_OK) {
    return fail(QStringLiteral("VELLUM image header is corrupt: %1").arg(ResultText(result)));
  }
  const bool animated = info.imageType == 3 || info.imageType == 4;
  const int frames = animated ? info.frameCount : std::min(info.flagsLow, 1);
  if (info.width < 1 || info.height < 1) {
    return fail(QStringLiteral("VELLUM image header declares an empty image (%1 x %2)")
                    .arg(info.width)
                    .arg(info.height));
  }
  if (frames < 1) return fail(QStringLiteral("VELLUM image has no frame to show"));
  if (qint64{info.width} * info.height > kMaxPixels) {
    return fail(QStringLiteral("VELLUM image of %1 x %2 pixels is larger than this plugin's "
                               "limit of %3 x %3 pixels")
                    .arg(info.width)
                    .arg(info.height)
                    .arg(kMaxSide));
  }
  header_ = info;
  animated_ = animated;
  alpha_ = info.imageType == 1 || info.imageType == 4;
  frames_ = frames;
  haveHeader_ = true;
  failed_ = false;
  return true;
}

bool VellumImageHandler::readAll() const {
  if (haveData_) return true;
  QIODevice* dev = device();
  if (!dev) return fail(QStringLiteral("No device to read the VELLUM image from"));
  // Read in place, asking each time for as much again as has arrived (64 KiB
  // at first), so that a pipe's small reads cost time linear in the file.
  QByteArray bytes;
  for (;;) {
    if (bytes.size() > kMaxFileBytes) {
      failed_ = true;
      return fail(QStringLiteral("VELLUM file is larger than this plugin's limit of %1 bytes")
                      .arg(kMaxFileBytes));
    }
    const int old = bytes.size();
    const qint64 room = std::min<qint64>(std::max(old, 64 * 1024), kMaxFileBytes + 1 - old);
    bytes.resize(old + static_cast<int>(room));
    const qint64 n = dev->read(bytes.data() + old, room);
    bytes.resize(old + static_cast<int>(std::max<qint64>(n, 0)));
    if (n > 0) continue;
    if (!dev->isSequential() || !dev->waitForReadyRead(kReadWaitMs)) break;
  }
  data_ = std::move(bytes);
  haveData_ = true;
  return true;
}

bool VellumImageHandler::takeDecoder() const {
  if (decoder_) return true;
  if (!takeHeader() || !readAll()) return false;
  decoder_ = vellumDecCreate(Bytes(data_), static_cast<int32_t>(data_.size()));
  if (!decoder_) {
    failed_ = true;
    return fail(QStringLiteral("Cannot set up the VELLUM decoder"));
  }
  return true;
}

QSize VellumImageHandler::outputSize() const {
  if (scaledSize_.width() > 0 && scaledSize_.height() > 0) return scaledSize_;
  return QSize(header_.width, header_.height);
}

bool VellumImageHandler::canRead() const {
  if (failed_) return false;
  if (!haveHeader_) {
    if (!canRead(device())) return false;
  } else if (next_ >= frames_) {
    return false;  // past the last frame (QMovie's end of a loop)
  }
  setFormat("vlm");
  return true;
}

bool VellumImageHandler::read(QImage* image) {
  if (!takeDecoder()) return false;
  if (next_ >= frames_) {
    return fail(QStringLiteral("VELLUM image has no frame %1 (it has %2)").arg(next_).arg(frames_));
  }
  const int k = next_;
  next_ = frames_;  // a failed frame ends the reading until a jump
  const int32_t size = static_cast<int32_t>(data_.size());
  int32_t result = vellumCanDecode(decoder_, Bytes(data_), size, k);
  if (result == VELLUM_ERR_SHORT_DATA) {
    return fail(QStringLiteral("VELLUM image is truncated: frame %1 of %2 is incomplete (%3 bytes)")
                    .arg(k + 1)
                    .arg(frames_)
                    .arg(size));
  }
  if (result != VELLUM_OK) {
    return fail(QStringLiteral("VELLUM image is corrupt: frame %1 cannot be located: %2")
                    .arg(k)
                    .arg(ResultText(result)));
  }

  const QSize out = outputSize();
  if (out.width() > 65535 || out.height() > 65535 ||
      qint64{out.width()} * out.height() > kMaxPixels) {
    return fail(QStringLiteral("Requested size %1 x %2 is larger than this plugin's limit of "
                               "%3 x %3 pixels")
                    .arg(out.width())
                    .arg(out.height())
                    .arg(kMaxSide));
  }
  const qint64 mib = (qint64{out.width()} * out.height() * 4) >> 20;
  const int limit = AllocationLimitMiB();
  if (limit > 0 && mib > limit) {
    return fail(QStringLiteral("A %1 x %2 image needs %3 MiB, more than Qt's image allocation "
                               "limit of %4 MiB (QT_IMAGEIO_MAXALLOC)")
                    .arg(out.width())
                    .arg(out.height())
                    .arg(mib)
                    .arg(limit));
  }
  const Layout layout = LayoutFor(alpha_);
  QImage frame(out, layout.decoded);
  if (frame.isNull()) {
    return fail(QStringLiteral("Not enough memory for a %1 x %2 VELLUM image")
                    .arg(out.width())
                    .arg(out.height()));
  }
  OutputBuffer request{};
  request.pOutBuf = frame.bits();
  request.width = out.width();
  request.height = out.height();
  request.format = layout.library;
  result = vellumDecodeImage(decoder_, Bytes(data_), size, k, &request);
  if (result != VELLUM_OK) {
    return fail(QStringLiteral("VELLUM image frame %1 cannot be decoded: %2")
                    .arg(k)
                    .arg(ResultText(result)));
  }
  if (layout.delivered != layout.decoded) frame.convertTo(layout.delivered);
  *image = std::move(frame);
  current_ = k;
  next_ = k + 1;
  delayMs_ = animated_ ? std::max(request.delayTime * 10, kMinDelayMs) : 0;
  return true;
}

bool VellumImageHandler::supportsOption(ImageOption option) const {
  return option == Size || option == ScaledSize || option == ImageFormat || option == Animation;
}

QVariant VellumImageHandler::option(ImageOption option) const {
  switch (option) {
    case Size:
      return takeHeader() ? QVariant(QSize(header_.width, header_.height)) : QVariant();
    case ScaledSize:
      return scaledSize_;
    case ImageFormat:
      return takeHeader() ? QVariant(LayoutFor(alpha_).delivered) : QVariant();
    case Animation:
      return takeHeader() ? QVariant(animated_) : QVariant();
    default:
      return QVariant();
  }
}

void VellumImageHandler::setOption(ImageOption option, const QVariant& value) {
  if (option == ScaledSize) scaledSize_ = value.toSize();
}

int VellumImageHandler::imageCount() const {
  return takeHeader() ? frames_ : 0;
}

bool VellumImageHandler::jumpToImage(int imageNumber) {
  if (!takeHeader() || imageNumber < 0 || imageNumber >= frames_) return false;
  next_ = imageNumber;
  current_ = imageNumber;
  return true;
}

bool VellumImageHandler::jumpToNextImage() {
  return jumpToImage(current_ + 1);
}

int VellumImageHandler::currentImageNumber() const {
  return current_;
}

int VellumImageHandler::nextImageDelay() const {
  return delayMs_;
}

int VellumImageHandler::loopCount() const {
  // Animations play in a loop for ever.
  return takeHeader() && animated_ ? -1 : 0;
}
