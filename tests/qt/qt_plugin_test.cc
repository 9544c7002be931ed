// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The Qt image plugin as hosts use it: QImageReader over files, buffers and
// sequential devices, QMovie, and failures. Every picture is compared with
// the bytes `vellum decode --raw` writes for the same request.
// Environment: VELLUM_TOOL (the vellum executable), VELLUM_SAMPLES (the
// samples directory), VELLUM_TEST_ENV (tests/support/make_desktop_env.sh's
// directory; its MIME database in XDG_DATA_DIRS), VELLUM_QT_PLUGINS (the plugin directory holding
// imageformats/libqvellum.so; the only one searched, so that no installed
// copy is found).
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QMovie>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <memory>

#include "sequential_device.h"

namespace {

QString Tool() {
  return qEnvironmentVariable("VELLUM_TOOL");
}

// A sample, or anim-alpha.vlm (an animation with an alpha plane) from the
// test environment.
QString Sample(const QString& name) {
  const char* dir = name == "anim-alpha" ? "VELLUM_TEST_ENV" : "VELLUM_SAMPLES";
  return qEnvironmentVariable(dir) + "/" + name + ".vlm";
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
  return f.readAll();
}

QByteArray RunTool(const QStringList& args) {
  QProcess p;
  p.start(Tool(), args);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    qFatal("vellum %s failed: %s", qPrintable(args.join(' ')),
           p.readAllStandardError().constData());
  }
  return p.readAllStandardOutput();
}

QJsonObject Info(const QString& path) {
  return QJsonDocument::fromJson(RunTool({"info", "--json", path})).object();
}

// The bytes a QImage of the plugin's format holds for a frame, from the
// tool: BGRA (alpha 255) for Format_RGB32, premultiplied RGBA with red and
// blue swapped for Format_ARGB32_Premultiplied (memory order, little-endian).
QByteArray Reference(const QString& path, bool alpha, int frame = 0, QSize size = {}) {
  QStringList args = {"decode",  path,
                      "-o",      "-",
                      "--frame", QString::number(frame),
                      "--raw",   alpha ? "rgba-premultiplied" : "bgra"};
  if (size.isValid()) args << "--size" << QString("%1x%2").arg(size.width()).arg(size.height());
  QByteArray bytes = RunTool(args);
  if (alpha) {
    char* p = bytes.data();
    for (int i = 0; i + 3 < bytes.size(); i += 4) std::swap(p[i], p[i + 2]);
  }
  return bytes;
}

QByteArray Pixels(const QImage& image) {
  QByteArray out;
  const int row = image.width() * 4;
  for (int y = 0; y < image.height(); ++y) {
    out.append(reinterpret_cast<const char*>(image.constScanLine(y)), row);
  }
  return out;
}

// A data row's name. (QTest::addRow's format arguments trip GCC's format
// checks when optimising.)
const char* Row(const QString& name) {
  static QByteArray kept;
  kept = name.toUtf8();
  return kept.constData();
}

// The plugin's log lines, where it says what went wrong.
QStringList g_log;
void KeepLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (context.category && std::strcmp(context.category, "vellum.imageformat") == 0) {
    g_log << message;
  }
}

quint32 Le16(const QByteArray& data, int at) {
  return static_cast<unsigned char>(data.at(at)) | static_cast<unsigned char>(data.at(at + 1)) << 8;
}

// data with the bytes of raw (a literal, NULs included) written at `at`.
template <size_t N>
QByteArray Patch(QByteArray data, int at, const char (&raw)[N]) {
  data.replace(at, N - 1, QByteArray(raw, N - 1));
  return data;
}

QByteArray Patch(QByteArray data, int at, const QByteArray& raw) {
  data.replace(at, raw.size(), raw);
  return data;
}

}  // namespace

class QtPluginTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QCoreApplication::setLibraryPaths({qEnvironmentVariable("VELLUM_QT_PLUGINS")});
    qInstallMessageHandler(KeepLog);
  }
  void init() { g_log.clear(); }

  void registersFormatAndMimeType() {
    QVERIFY(QImageReader::supportedMimeTypes().contains("image/x-vellum"));
    QVERIFY(QImageReader::supportedImageFormats().contains("vlm"));
    // Found by content whatever the name says.
    QTemporaryDir dir;
    const QString misnamed = dir.filePath("photo.png");
    QVERIFY(QFile::copy(Sample("photo"), misnamed));
    QImageReader reader(misnamed);
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("vlm"));
    QCOMPARE(reader.read().size(), QSize(Info(Sample("photo"))["width"].toInt(),
                                         Info(Sample("photo"))["height"].toInt()));
  }

  void thumbnailsAsTheFileManagerMakesThem() {
    // Dolphin's image thumbnailer (kio-extras) takes image/* files: the file's
    // MIME type by name and by content, then a QImageReader deciding its
    // format from content, the size checked before the full read.
    QMimeDatabase mime;
    QCOMPARE(mime.mimeTypeForFile(Sample("alpha")).name(), QString("image/x-vellum"));
    QCOMPARE(mime.mimeTypeForData(ReadFile(Sample("alpha"))).name(), QString("image/x-vellum"));
    QVERIFY(QImageReader::supportedMimeTypes().contains("image/x-vellum"));
    QImageReader reader(Sample("alpha"));
    reader.setDecideFormatFromContent(true);
    QVERIFY(reader.supportsOption(QImageIOHandler::Size));
    QCOMPARE(reader.size(), QSize(201, 151));
    reader.setAutoTransform(true);
    QVERIFY(Pixels(reader.read()) == Reference(Sample("alpha"), true));
  }

  void readsEveryFrameFromEveryDevice_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");
    for (const char* name : {"photo", "alpha", "animation", "anim-alpha"}) {
      for (const char* device : {"file", "buffer", "pipe"}) {
        QTest::newRow(Row(QString("%1 from %2").arg(name, device)))
            << QString(name) << QString(device);
      }
    }
  }
  void readsEveryFrameFromEveryDevice() {
    QFETCH(QString, name);
    QFETCH(QString, device);
    const QString path = Sample(name);
    const QJsonObject info = Info(path);
    const bool alpha = info["alpha"].toBool();
    const QByteArray data = ReadFile(path);
    QBuffer buffer;
    buffer.setData(data);
    SequentialDevice pipe(data, 100);
    std::unique_ptr<QImageReader> reader;
    if (device == "file") {
      reader = std::make_unique<QImageReader>(path);
    } else {
      reader = std::make_unique<QImageReader>(device == "buffer" ? static_cast<QIODevice*>(&buffer)
                                                                 : &pipe);
    }
    QVERIFY2(reader->canRead(), qPrintable(reader->errorString()));
    QCOMPARE(reader->format(), QByteArray("vlm"));
    const QSize size(info["width"].toInt(), info["height"].toInt());
    QCOMPARE(reader->size(), size);
    const QImage::Format format =
        alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QCOMPARE(reader->imageFormat(), format);
    QCOMPARE(reader->supportsAnimation(), info["animated"].toBool());
    const int frames = info["frameCount"].toInt();
    QCOMPARE(reader->imageCount(), frames);
    QCOMPARE(reader->loopCount(), info["animated"].toBool() ? -1 : 0);
    for (int k = 0; k < frames; ++k) {
      QVERIFY(reader->canRead());
      const QImage image = reader->read();
      QVERIFY2(!image.isNull(), qPrintable(reader->errorString() + g_log.join('\n')));
      QCOMPARE(reader->currentImageNumber(), k);
      QCOMPARE(image.format(), format);
      QCOMPARE(image.size(), size);
      QVERIFY2(Pixels(image) == Reference(path, alpha, k), qPrintable(QString("frame %1").arg(k)));
      if (info["animated"].toBool()) {
        const int delay = info["frames"].toArray()[k].toObject()["delay"].toInt();
        QCOMPARE(reader->nextImageDelay(), std::max(delay * 10, 20));
      }
    }
    QVERIFY(!reader->canRead());  // the end, as QMovie sees it
    QVERIFY(g_log.isEmpty());
  }

  void scaledSizeIsDecodedByTheLibrary_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const char* name : {"photo", "alpha"}) {
      for (QSize size : {QSize(64, 48), QSize(1, 1), QSize(333, 17), QSize(500, 700)}) {
        QTest::newRow(Row(QString("%1 at %2x%3").arg(name).arg(size.width()).arg(size.height())))
            << QString(name) << size;
      }
    }
  }
  void scaledSizeIsDecodedByTheLibrary() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const bool alpha = Info(Sample(name))["alpha"].toBool();
    QImageReader reader(Sample(name));
    reader.setScaledSize(size);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(g_log.join('\n')));
    QCOMPARE(image.size(), size);
    QVERIFY(Pixels(image) == Reference(Sample(name), alpha, 0, size));
  }

  void jumpsAndRewinds() {
    const QString path = Sample("animation");
    QImageReader reader(path);
    QVERIFY(reader.jumpToImage(7));
    QVERIFY(Pixels(reader.read()) == Reference(path, false, 7));
    QVERIFY(reader.jumpToImage(2));  // back: the library replays from the first frame
    QVERIFY(Pixels(reader.read()) == Reference(path, false, 2));
    QVERIFY(reader.jumpToNextImage());
    QCOMPARE(reader.currentImageNumber(), 3);
    QVERIFY(Pixels(reader.read()) == Reference(path, false, 3));
    QVERIFY(!reader.jumpToImage(12));
    QVERIFY(!reader.jumpToImage(-1));
  }

  void movieStepsThroughTheAnimationWithItsDelays() {
    const QString path = Sample("animation");
    const QJsonObject info = Info(path);
    const QJsonArray frames = info["frames"].toArray();
    QMovie movie(path);
    QVERIFY(movie.isValid());
    QCOMPARE(movie.frameCount(), frames.size());
    QCOMPARE(movie.loopCount(), -1);
    // Two passes: the second comes from rewinding the reader.
    for (int pass = 0; pass < 2; ++pass) {
      for (int k = 0; k < frames.size(); ++k) {
        QVERIFY(movie.jumpToNextFrame());
        QCOMPARE(movie.currentFrameNumber(), k);
        // QMovie takes the time it spent reading the frame off the delay.
        const int delay = std::max(frames[k].toObject()["delay"].toInt() * 10, 20);
        QVERIFY2(movie.nextFrameDelay() <= delay && movie.nextFrameDelay() > delay / 2,
                 qPrintable(QString::number(movie.nextFrameDelay())));
        QImage image = movie.currentImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(Pixels(image) == Reference(path, false, k),
                 qPrintable(QString("pass %1 frame %2").arg(pass).arg(k)));
      }
    }
  }

  void truncatedAnimationGivesItsCompleteFrames_data() {
    QTest::addColumn<int>("length");
    const int size = static_cast<int>(ReadFile(Sample("animation")).size());
    for (int length : {60, 1000, 2500, 4000, 6000, size - 500, size - 80}) {
      QTest::newRow(Row(QString("%1 bytes").arg(length))) << length;
    }
  }
  void truncatedAnimationGivesItsCompleteFrames() {
    QFETCH(int, length);
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.vlm");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ReadFile(Sample("animation")).left(length));
    f.close();
    const QJsonObject info = Info(path);
    const int complete = info["completeFrames"].toInt();
    QVERIFY(complete < info["frameCount"].toInt());
    QImageReader reader(path);
    for (int k = 0; k < complete; ++k) {
      QVERIFY(Pixels(reader.read()) == Reference(path, false, k));
    }
    QVERIFY(reader.read().isNull());
    QCOMPARE(reader.error(), QImageReader::InvalidDataError);
    QVERIFY(!reader.errorString().isEmpty());
    QCOMPARE(g_log.size(), 1);
    QVERIFY2(g_log[0].contains("truncated"), qPrintable(g_log[0]));
    QVERIFY(!reader.canRead());
  }

  void hostileFilesFailWithAReason_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("words");
    const QByteArray photo = ReadFile(Sample("photo"));
    const QByteArray alpha = ReadFile(Sample("alpha"));
    // The photo's frame record: after the 21 bytes of magic and header come
    // tagged segments (tag, length, body); a frame record (tag 0xFFE0) holds
    // its payload's offset in byte 2 and its size in bytes 3 to 6.
    int record = 21;
    while (Le16(photo, record) != 0xFFE0) record += 4 + Le16(photo, record + 2);
    const int payload = record + static_cast<unsigned char>(photo[record + 2]);
    const int payloadSize =
        static_cast<int>(Le16(photo, record + 3) | Le16(photo, record + 5) << 16);
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("magic only") << photo.left(6) << "truncated";
    QTest::newRow("header cut") << photo.left(15) << "truncated";
    QTest::newRow("photo cut in its frame") << photo.left(photo.size() / 2) << "truncated";
    QTest::newRow("photo one byte short") << photo.left(photo.size() - 1) << "truncated";
    QTest::newRow("alpha one byte short") << alpha.left(alpha.size() - 1) << "truncated";
    QTest::newRow("wrong magic") << Patch(photo, 0, "VELLUX") << "Not a VELLUM image";
    QTest::newRow("wrong sync byte") << Patch(photo, 11, "\x00") << "corrupt";
    QTest::newRow("version 2") << Patch(photo, 20, "\x02") << "unsupported";
    QTest::newRow("width 0") << Patch(photo, 14, QByteArray(3, '\0')) << "empty image";
    QTest::newRow("65535 x 65535") << Patch(photo, 14, "\xff\xff\x00\xff\xff\x00") << "limit";
    QTest::newRow("16385 x 16384") << Patch(photo, 14, "\x01\x40\x00\x00\x40\x00") << "16384";
    QTest::newRow("9000 x 9000: above Qt's allocation limit")
        << Patch(photo, 14, "\x28\x23\x00\x28\x23\x00") << "allocation limit";
    QTest::newRow("70000 wide") << Patch(photo, 14, "\x70\x11\x01") << "above 65535";
    QTest::newRow("no frames") << Patch(photo, 8, QByteArray(1, '\0')) << "no frame";
    QTest::newRow("payload size 0") << Patch(photo, record + 3, QByteArray(4, '\0')) << "corrupt";
    QTest::newRow("payload without start codes")
        << Patch(photo, payload, QByteArray(payloadSize, '\xff')) << "cannot be decoded";
  }
  void hostileFilesFailWithAReason() {
    QFETCH(QByteArray, data);
    QFETCH(QString, words);
    for (const bool pipe : {false, true}) {
      g_log.clear();
      QBuffer buffer;
      buffer.setData(data);
      SequentialDevice sequential(data, 7);
      QImageReader reader(pipe ? static_cast<QIODevice*>(&sequential) : &buffer, "vlm");
      QVERIFY(reader.read().isNull());
      QCOMPARE(reader.error(), QImageReader::InvalidDataError);
      QVERIFY(!reader.errorString().isEmpty());
      QVERIFY2(!g_log.isEmpty() && g_log.last().contains(words, Qt::CaseInsensitive),
               qPrintable(g_log.join('\n')));
    }
  }

  void sizeComesFromTheHeaderAlone() {
    // A file whose picture cannot be decoded still has a size, read from
    // its first bytes: a pipe is not read to its end for it.
    QByteArray data = ReadFile(Sample("photo"));
    data.append(QByteArray(200000, '\0'));
    SequentialDevice pipe(data, 4096);
    QImageReader reader(&pipe, "vlm");
    QCOMPARE(reader.size(), QSize(Info(Sample("photo"))["width"].toInt(),
                                  Info(Sample("photo"))["height"].toInt()));
    QVERIFY(pipe.served() < data.size() / 2);
  }

  void allocationLimitIsQts() {
    // 1024 x 1024 takes 4 MiB: refused under a limit of 1 MiB, read under 8.
    const QString path = Sample("photo");
    const QSize size(1024, 1024);
    for (const int limit : {1, 8}) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
      const int before = QImageReader::allocationLimit();
      QImageReader::setAllocationLimit(limit);
#else
      qputenv("QT_IMAGEIO_MAXALLOC", QByteArray::number(limit));
#endif
      QImageReader reader(path);
      reader.setScaledSize(size);
      const QImage image = reader.read();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
      QImageReader::setAllocationLimit(before);
#else
      qunsetenv("QT_IMAGEIO_MAXALLOC");
#endif
      if (limit == 1) {
        QVERIFY(image.isNull());
        QVERIFY2(!g_log.isEmpty() && g_log.last().contains("allocation limit of 1 MiB"),
                 qPrintable(g_log.join('\n')));
      } else {
        QVERIFY(Pixels(image) == Reference(path, false, 0, size));
      }
    }
  }

  void everyPrefixFailsOrReadsWhole() {
    // No prefix of a file crashes or gives a picture; the whole file does.
    for (const char* name : {"alpha", "photo"}) {
      const QByteArray data = ReadFile(Sample(name));
      for (int length = 0; length <= data.size(); ++length) {
        QBuffer buffer;
        buffer.setData(data.left(length));
        QImageReader reader(&buffer, "vlm");
        QCOMPARE(reader.read().isNull(), length < data.size());
      }
    }
  }
};

QTEST_MAIN(QtPluginTest)
#include "qt_plugin_test.moc"
