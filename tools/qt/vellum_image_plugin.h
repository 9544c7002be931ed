// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The Qt image-format plugin of VELLUM images (formats "vlm" and "vellum",
// MIME type image/x-vellum): reading only.
#ifndef VELLUM_TOOLS_QT_VELLUM_IMAGE_PLUGIN_H_
#define VELLUM_TOOLS_QT_VELLUM_IMAGE_PLUGIN_H_

#include <QImageIOPlugin>

class VellumImagePlugin final : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "vellum.json")

 public:
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
  QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};

#endif  // VELLUM_TOOLS_QT_VELLUM_IMAGE_PLUGIN_H_
