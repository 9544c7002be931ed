/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * The GdkPixbufAnimation of an animated VELLUM image: its frames as
 * pixbufs, each with its delay, growing while the file is loaded. */
#ifndef VELLUM_TOOLS_GDK_PIXBUF_PIXBUF_ANIMATION_H_
#define VELLUM_TOOLS_GDK_PIXBUF_PIXBUF_ANIMATION_H_

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>

G_BEGIN_DECLS

typedef struct _VellumAnimation VellumAnimation;

/* An animation of frameCount frames of width x height pixels, none shown yet.
 * frameCount is at least 1. */
VellumAnimation* vellum_animation_new(int width, int height, int frameCount);

/* Appends a frame (a reference is taken). Until vellum_animation_set_delay
 * the frame is being loaded: it is shown, but not played past. */
void vellum_animation_add_frame(VellumAnimation* animation, GdkPixbuf* pixbuf);

/* Gives frame index its delay in milliseconds and marks it complete. */
void vellum_animation_set_delay(VellumAnimation* animation, int index, int delayMs);

/* Ends loading: the complete frames loop from now on. */
void vellum_animation_finish_loading(VellumAnimation* animation);

G_END_DECLS

#endif /* VELLUM_TOOLS_GDK_PIXBUF_PIXBUF_ANIMATION_H_ */
