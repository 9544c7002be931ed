/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * The animation type handed to gdk-pixbuf for animated images, and its
 * iterator. The iterator plays the complete frames in a loop; while the file
 * is still loading it stops on the last complete frame and reports a delay of
 * -1, so that a host waits for the next area-updated instead of polling. */
#include "pixbuf_animation.h"

/* Plays decoded frames as a gdk-pixbuf animation. The loader appends pixbufs and then their
   delays, while iterators hold a reference to the same animation and read its arrays afresh, so
   frames that arrive later reach iterators already handed out. An iterator's advance turns the
   clock into a position since its start, and FrameAt turns that position into a frame index. The
   pixbuf getter then works from the stored index and the delay getter from the stored position, so
   a host advances before it asks for the next picture. */
struct _VellumAnimation {
  GdkPixbufAnimation parent_instance;
  int width;
  int height;
  /* Number of frames declared at creation; pixbufs may hold fewer while loading, or for good if
     the file was cut short. */
  int frameCount;
  GPtrArray* pixbufs; /* GdkPixbuf*, owned */
  /* Never longer than pixbufs: a pixbuf without an entry here is still being decoded. */
  GArray* delays;     /* int milliseconds, one per complete frame */
  gboolean loading;
};

typedef struct {
  GdkPixbufAnimationClass parent_class;
} VellumAnimationClass;

typedef struct {
  GdkPixbufAnimationIter parent_instance;
  VellumAnimation* animation; /* owned reference */
  gint64 startMs;
  gint64 positionMs; /* time since startMs at the last advance */
  int index;
} VellumAnimationIter;

typedef struct {
  GdkPixbufAnimationIterClass parent_class;
} VellumAnimationIterClass;

static GType vellum_animation_get_type(void);
static GType vellum_animation_iter_get_type(void);

/* Also defines the parent_class pointers through which the finalizers chain up. */
G_DEFINE_TYPE(VellumAnimation, vellum_animation, GDK_TYPE_PIXBUF_ANIMATION)
G_DEFINE_TYPE(VellumAnimationIter, vellum_animation_iter, GDK_TYPE_PIXBUF_ANIMATION_ITER)

#define VELLUM_ANIMATION(o) \
  (G_TYPE_CHECK_INSTANCE_CAST((o), vellum_animation_get_type(), VellumAnimation))
#define VELLUM_ANIMATION_ITER(o) \
  (G_TYPE_CHECK_INSTANCE_CAST((o), vellum_animation_iter_get_type(), VellumAnimationIter))

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
static gint64 TimeMs(const GTimeVal* t) {
  /* The cast comes before the multiplication because tv_sec may be 32 bits wide, where seconds
     times 1000 would overflow. 2 s and 345678 us give 2345. */
  return (gint64)t->tv_sec * 1000 + t->tv_usec / 1000;
}
G_GNUC_END_IGNORE_DEPRECATIONS

static int CompleteFrames(const VellumAnimation* a) {
  return (int)a->delays->len;
}

static int DelayOf(const VellumAnimation* a, int index) {
  return g_array_index(a->delays, int, index);
}

/* Milliseconds of one pass over the complete frames. */
static gint64 LoopLength(const VellumAnimation* a) {
  gint64 total = 0;
  for (int i = 0; i < CompleteFrames(a); ++i) total += DelayOf(a, i);
  return total;
}

/* The frame shown `position` ms after the start, and where that frame began
 * within its loop (*frameStart). */
static int FrameAt(const VellumAnimation* a, gint64 position, gint64* frameStart) {
  const int complete = CompleteFrames(a);
  *frameStart = 0;
  /* With no delay known yet, frame 0 is shown from position 0. */
  if (complete == 0) return 0;
  const gint64 total = LoopLength(a);
  if (position >= total) {
    if (a->loading) {
      /* Waiting for the next frame: stay on the last complete one. */
      *frameStart = total - DelayOf(a, complete - 1);
      return complete - 1;
    }
    /* Delays must not add up to zero here; the loader passes at least 20 ms per frame. With delays
       100 and 200, position 350 wraps to 50, which is frame 0; while loading it would have stayed
       on frame 1, begun at 100. */
    position %= total;
  }
  gint64 start = 0;
  for (int i = 0; i < complete; ++i) {
    /* A frame's end is exclusive: with delays 100 and 200, position 99 is frame 0 and position 100
       is frame 1. */
    if (position < start + DelayOf(a, i)) {
      *frameStart = start;
      return i;
    }
    start += DelayOf(a, i);
  }
  *frameStart = total - DelayOf(a, complete - 1);
  return complete - 1;
}

/* Animation. */

static void vellum_animation_finalize(GObject* object) {
  VellumAnimation* a = VELLUM_ANIMATION(object);
  g_ptr_array_unref(a->pixbufs);
  g_array_unref(a->delays);
  G_OBJECT_CLASS(vellum_animation_parent_class)->finalize(object);
}

/* Goes by the declared count, so an animation with only its first frame loaded is not taken for a
   still. */
static gboolean vellum_animation_is_static_image(GdkPixbufAnimation* animation) {
  return VELLUM_ANIMATION(animation)->frameCount == 1;
}

/* The pixbuf stays owned by the animation; no reference is added for the caller. */
static GdkPixbuf* vellum_animation_get_static_image(GdkPixbufAnimation* animation) {
  VellumAnimation* a = VELLUM_ANIMATION(animation);
  return a->pixbufs->len > 0 ? GDK_PIXBUF(g_ptr_array_index(a->pixbufs, 0)) : NULL;
}

static void vellum_animation_get_size(GdkPixbufAnimation* animation, int* width, int* height) {
  VellumAnimation* a = VELLUM_ANIMATION(animation);
  if (width) *width = a->width;
  if (height) *height = a->height;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
static GdkPixbufAnimationIter* vellum_animation_get_iter(GdkPixbufAnimation* animation,
                                                         const GTimeVal* startTime) {
  VellumAnimationIter* iter = g_object_new(vellum_animation_iter_get_type(), NULL);
  /* Keeps the frames alive for as long as the iterator, even after the loader drops its own
     reference. */
  iter->animation = g_object_ref(VELLUM_ANIMATION(animation));
  iter->startMs = TimeMs(startTime);
  iter->positionMs = 0;
  iter->index = 0;
  return GDK_PIXBUF_ANIMATION_ITER(iter);
}
G_GNUC_END_IGNORE_DEPRECATIONS

static void vellum_animation_class_init(VellumAnimationClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = vellum_animation_finalize;
  GdkPixbufAnimationClass* anim = GDK_PIXBUF_ANIMATION_CLASS(klass);
  anim->is_static_image = vellum_animation_is_static_image;
  anim->get_static_image = vellum_animation_get_static_image;
  anim->get_size = vellum_animation_get_size;
  anim->get_iter = vellum_animation_get_iter;
}

/* Loading is on from the start, so playback cannot wrap before vellum_animation_finish_loading.
   The array's free function drops the reference taken by vellum_animation_add_frame. */
static void vellum_animation_init(VellumAnimation* a) {
  a->pixbufs = g_ptr_array_new_with_free_func(g_object_unref);
  a->delays = g_array_new(FALSE, FALSE, sizeof(int));
  a->loading = TRUE;
}

VellumAnimation* vellum_animation_new(int width, int height, int frameCount) {
  VellumAnimation* a = g_object_new(vellum_animation_get_type(), NULL);
  a->width = width;
  a->height = height;
  a->frameCount = frameCount;
  return a;
}

void vellum_animation_add_frame(VellumAnimation* a, GdkPixbuf* pixbuf) {
  g_ptr_array_add(a->pixbufs, g_object_ref(pixbuf));
}

void vellum_animation_set_delay(VellumAnimation* a, int index, int delayMs) {
  /* Delays are accepted only in frame order and after the frame's pixbuf; a repeated, skipped or
     early index is ignored, which keeps both arrays aligned. */
  if (index == CompleteFrames(a) && index < (int)a->pixbufs->len) {
    g_array_append_val(a->delays, delayMs);
  }
}

void vellum_animation_finish_loading(VellumAnimation* a) {
  /* Playback covers the frames that have a delay, even when fewer than frameCount arrived. */
  a->loading = FALSE;
}

/* Iterator. */

static void vellum_animation_iter_finalize(GObject* object) {
  g_object_unref(VELLUM_ANIMATION_ITER(object)->animation);
  G_OBJECT_CLASS(vellum_animation_iter_parent_class)->finalize(object);
}

static int vellum_animation_iter_get_delay_time(GdkPixbufAnimationIter* iterator) {
  VellumAnimationIter* iter = VELLUM_ANIMATION_ITER(iterator);
  const VellumAnimation* a = iter->animation;
  /* A single frame never changes, and without a complete frame there is nothing to time; -1 means
     no timed change. */
  if (a->frameCount == 1 || CompleteFrames(a) == 0) return -1;
  gint64 frameStart = 0;
  const int index = FrameAt(a, iter->positionMs, &frameStart);
  gint64 loopPosition = iter->positionMs;
  const gint64 total = LoopLength(a);
  if (loopPosition >= total) {
    if (a->loading) return -1; /* until the next frame arrives */
    /* Wraps as FrameAt does, so that loopPosition and frameStart count from the same pass. */
    loopPosition %= total;
  }
  /* Time left, not the full delay: with delays 100 and 50, position 270 wraps to 120, in frame 1
     begun at 100, leaving 30 ms. */
  return (int)(DelayOf(a, index) - (loopPosition - frameStart));
}

static GdkPixbuf* vellum_animation_iter_get_pixbuf(GdkPixbufAnimationIter* iterator) {
  VellumAnimationIter* iter = VELLUM_ANIMATION_ITER(iterator);
  const VellumAnimation* a = iter->animation;
  if (a->pixbufs->len == 0) return NULL;
  /* Uses the index of the last advance, so the picture changes only when the host advances. The
     reference stays with the animation. */
  return GDK_PIXBUF(g_ptr_array_index(a->pixbufs, iter->index));
}

static gboolean vellum_animation_iter_on_currently_loading_frame(GdkPixbufAnimationIter* iterator) {
  VellumAnimationIter* iter = VELLUM_ANIMATION_ITER(iterator);
  const VellumAnimation* a = iter->animation;
  /* True on the last complete frame, where playback waits, and on frame 0 before any is complete. */
  return a->loading && iter->index + 1 >= CompleteFrames(a);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
static gboolean vellum_animation_iter_advance(GdkPixbufAnimationIter* iterator,
                                              const GTimeVal* currentTime) {
  VellumAnimationIter* iter = VELLUM_ANIMATION_ITER(iterator);
  gint64 now = 0;
  if (currentTime) {
    now = TimeMs(currentTime);
  } else {
    /* Microseconds since the Unix epoch, brought to the milliseconds TimeMs returns. */
    now = g_get_real_time() / 1000;
  }
  /* A clock set back restarts the loop rather than freezing it. */
  if (now < iter->startMs) iter->startMs = now;
  /* Never negative, since startMs was moved back if needed. */
  iter->positionMs = now - iter->startMs;
  gint64 frameStart = 0;
  const int index = FrameAt(iter->animation, iter->positionMs, &frameStart);
  /* Tells the host whether to redraw; a full pass that lands on the same frame counts as
     unchanged. */
  const gboolean changed = index != iter->index;
  iter->index = index;
  return changed;
}
G_GNUC_END_IGNORE_DEPRECATIONS

static void vellum_animation_iter_class_init(VellumAnimationIterClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = vellum_animation_iter_finalize;
  GdkPixbufAnimationIterClass* iter = GDK_PIXBUF_ANIMATION_ITER_CLASS(klass);
  iter->get_delay_time = vellum_animation_iter_get_delay_time;
  iter->get_pixbuf = vellum_animation_iter_get_pixbuf;
  iter->on_currently_loading_frame = vellum_animation_iter_on_currently_loading_frame;
  iter->advance = vellum_animation_iter_advance;
}

/* Nothing to set: GObject zero-fills the instance and vellum_animation_get_iter assigns the fields
   right after creation. */
static void vellum_animation_iter_init(VellumAnimationIter* iter) {
  (void)iter;
}
