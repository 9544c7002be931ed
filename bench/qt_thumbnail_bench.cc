// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A 128 x 128 thumbnail of a 4096 x 4096 still through the Qt image plugin:
// QImageReader::setScaledSize, which the library decodes straight to that
// size, against the full-size read followed by QImage::scaled (smooth), what
// a host does with a plugin that cannot scale. The file is encoded once by
// `vellum encode` from a synthetic Y4M picture (a gradient under a
// checkerboard of 64-pixel squares).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kSide = 4096;
constexpr int kThumb = 128;

QByteArray Y4m() {
  QByteArray y4m = QByteArray("YUV4MPEG2 W") + QByteArray::number(kSide) + " H" +
                   QByteArray::number(kSide) + " F25:1 Ip A1:1 C420jpeg\nFRAME\n";
  const int header = y4m.size();
  y4m.resize(header + kSide * kSide * 3 / 2);
  char* luma = y4m.data() + header;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      luma[y * kSide + x] =
          static_cast<char>((x * 200 / kSide + y * 200 / kSide) / 2 + ((x / 64 + y / 64) & 1) * 50);
    }
  }
  char* chroma = luma + kSide * kSide;
  for (int i = 0; i < kSide * kSide / 2; ++i)
    chroma[i] = static_cast<char>(i < kSide * kSide / 4 ? 128 : i % 256);
  return y4m;
}

// The encoded file, or empty when the tool fails.
QByteArray BigStill() {
  QTemporaryDir dir;
  QFile in(dir.filePath("big.y4m"));
  if (!in.open(QIODevice::WriteOnly) || in.write(Y4m()) < 0) return {};
  in.close();
  QProcess tool;
  tool.start(VELLUM_TOOL_PATH, {"encode", in.fileName(), "-o", dir.filePath("big.vlm"), "--quiet"});
  if (!tool.waitForFinished(600000) || tool.exitCode() != 0) return {};
  QFile out(dir.filePath("big.vlm"));
  return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

void Thumbnail(benchmark::State& state, bool scaledRead) {
  static const QByteArray file = [] {
    QCoreApplication::setLibraryPaths({VELLUM_QT_PLUGINS_DIR});
    return BigStill();
  }();
  if (file.isEmpty()) {
    state.SkipWithError("vellum encode failed");
    return;
  }
  for (auto _ : state) {
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer, "vlm");
    QImage thumb;
    if (scaledRead) {
      reader.setScaledSize(QSize(kThumb, kThumb));
      thumb = reader.read();
    } else {
      thumb = reader.read().scaled(kThumb, kThumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (thumb.size() != QSize(kThumb, kThumb)) {
      state.SkipWithError("no thumbnail");
      break;
    }
    benchmark::DoNotOptimize(thumb.constBits());
  }
}

// Case qt_thumbnail_4096_to_128: ours the scaled read, the peer full read plus scaled().
const bool registered = [] {
  benchmark::RegisterBenchmark("qt_thumbnail_4096_to_128/vellum", [](benchmark::State& s) {
    Thumbnail(s, true);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("qt_thumbnail_4096_to_128/full_read_scaled",
                               [](benchmark::State& s) { Thumbnail(s, false); })
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
