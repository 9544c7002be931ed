// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A pipe-like QIODevice for the Qt plugin's tests and fuzz harness:
// sequential (no seeking, no size), handing out at most `chunk` bytes a read.
#ifndef VELLUM_TESTS_QT_SEQUENTIAL_DEVICE_H_
#define VELLUM_TESTS_QT_SEQUENTIAL_DEVICE_H_

#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <cstring>

class SequentialDevice final : public QIODevice {
 public:
  SequentialDevice(QByteArray data, int chunk) : data_(std::move(data)), chunk_(chunk) {
    open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    return data_.size() - served_ + QIODevice::bytesAvailable();
  }
  // How many bytes the device has handed out.
  qint64 served() const { return served_; }

 protected:
  qint64 readData(char* out, qint64 max) override {
    const qint64 n = std::min({max, qint64{chunk_}, qint64{data_.size()} - served_});
    std::memcpy(out, data_.constData() + served_, static_cast<size_t>(n));
    served_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray data_;
  int chunk_;
  qint64 served_ = 0;
};

#endif  // VELLUM_TESTS_QT_SEQUENTIAL_DEVICE_H_
