/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * The two entry points gdk-pixbuf looks up in a loader module. */
#ifndef VELLUM_TOOLS_GDK_PIXBUF_PIXBUF_LOADER_H_
#define VELLUM_TOOLS_GDK_PIXBUF_PIXBUF_LOADER_H_

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>

G_BEGIN_DECLS

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module);
G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info);

G_END_DECLS

#endif /* VELLUM_TOOLS_GDK_PIXBUF_PIXBUF_LOADER_H_ */
