// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
#include "vellum_image_plugin.h"

#include <QIODevice>

#include "vellum_image_handler.h"

// Tells Qt whether the plugin reads a format and makes the handler: a named format is judged by
// name alone, and without a name the device's first bytes decide. create checks nothing and hands
// ownership to its caller.
QImageIOPlugin::Capabilities VellumImagePlugin::capabilities(QIODevice* device,
                                                             const QByteArray& format) const {
  if (format == "vlm" || format == "vellum") return CanRead;
  if (!format.isEmpty() || !device || !device->isReadable()) return {};
  return VellumImageHandler::canRead(device) ? Capabilities(CanRead) : Capabilities();
}

QImageIOHandler* VellumImagePlugin::create(QIODevice* device, const QByteArray& format) const {
  auto* handler = new VellumImageHandler;
  handler->setDevice(device);
  handler->setFormat(format);
  return handler;
}
