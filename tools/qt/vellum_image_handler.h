// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The QImageIOHandler of VELLUM images: stills and animations read through
// QImageReader and QMovie, from any QIODevice, over the library's public C
// interface.
#ifndef VELLUM_TOOLS_QT_VELLUM_IMAGE_HANDLER_H_
#define VELLUM_TOOLS_QT_VELLUM_IMAGE_HANDLER_H_

#include <vellum/vellumDecoder.h>
#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

class VellumImageHandler final : public QImageIOHandler {
 public:
  VellumImageHandler() = default;
  ~VellumImageHandler() override;
  VellumImageHandler(const VellumImageHandler&) = delete;
  VellumImageHandler& operator=(const VellumImageHandler&) = delete;

  // Whether device starts with the VELLUM signature (nothing is consumed).
  static bool canRead(QIODevice* device);

  bool canRead() const override;
  bool read(QImage* image) override;

  bool supportsOption(ImageOption option) const override;
  QVariant option(ImageOption option) const override;
  void setOption(ImageOption option, const QVariant& value) override;

  int imageCount() const override;
  bool jumpToImage(int imageNumber) override;
  bool jumpToNextImage() override;
  int currentImageNumber() const override;
  int nextImageDelay() const override;
  int loopCount() const override;

 private:
  // The handler reads the device lazily: the header from its first bytes
  // when Size or ImageFormat is asked, the whole file at the first read.
  // Qt's query functions are const, hence the mutable state.
  bool takeHeader() const;
  bool readAll() const;
  bool takeDecoder() const;
  bool fail(const QString& message) const;
  QSize outputSize() const;

  mutable bool haveHeader_ = false;
  mutable bool haveData_ = false;
  mutable bool failed_ = false;
  mutable HeaderInfo header_{};
  mutable bool animated_ = false;
  mutable bool alpha_ = false;
  mutable int frames_ = 0;
  mutable QByteArray data_;
  mutable void* decoder_ = nullptr;
  QSize scaledSize_;
  int next_ = 0;     // the frame the next read() returns
  int current_ = 0;  // the frame read last, or jumped to
  int delayMs_ = 0;  // the delay of the frame read last
};

#endif  // VELLUM_TOOLS_QT_VELLUM_IMAGE_HANDLER_H_
