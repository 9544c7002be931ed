// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
//
// vellumCodec: the library's HEVC (H.265) codec objects, for hosts that
// decode plain Annex-B streams without the VELLUM container.
//
// Two interfaces, each with one HEVC implementation:
//   VCodec  (from create)  pushes every decoded picture to a host callback;
//   XVCodec (from createX) returns the last decoded picture of a Decode call
//                          through out-arguments.
// Operations return 1 for success and 0 for failure; Control returns 0 for
// an id it does not accept. All integers are 32 bits wide.
//
// Feeding: each Decode buffer holds Annex-B bytes (start-code prefixed NAL
// units) and must end on an access-unit boundary: the decoder assembles the
// units of a buffer into access units and submits the last one when the
// buffer ends. A buffer that holds a whole coded picture of a stream without
// reordering therefore delivers that picture before Decode returns. Streams
// that reorder pictures (B-frames) hold pictures back until later input or a
// drain (VCodec Control CTRL_DRAIN).
//
// Streams: 8-bit HEVC, 4:2:0 or 4:4:4 (4:4:4 coded with the identity matrix
// comes out as its coded planes G, B, R in the Y, U, V places). A 4:2:2 picture,
// any other bit depth and monochrome make Decode fail. A decoding failure of a
// VCodec writes "Error while decoding frame \n" to standard error. With the
// default lean libavcodec nothing else is ever printed; over the system's
// libavcodec, messages it logs outside its decoder context can reach the
// host's log callback (by default standard error).
//
// Picture buffer: planes of 8-bit samples, Y then U then V, tightly packed.
// 4:2:0: Y of W x H, U and V of (W/2) x (H/2). 4:4:4: three planes of W x H.
// With the header option (CTRL_SET_HEADER, non-zero) the planes start 64 bytes
// into the buffer, behind a DecodedPictureHeader. The buffer belongs to the
// codec object and stays valid until the next picture, Close, Open or release.
// Open allocates 6,144,000 plane bytes. A VCodec with CTRL_SET_FIXED_SIZE
// non-zero allocates none at Open and sizes the buffer by its first picture;
// it takes the configured width and height (CTRL_SET_WIDTH, CTRL_SET_HEIGHT)
// rounded up to multiples of 8, W8 and H8, as a limit: its Open fails when W8
// or H8 exceeds 65535 or 3 x (H8 + 1) x W8 exceeds 2^31 - 1, and its Decode
// fails for a picture of more than W8 x H8 pixels. A picture that needs more bytes than the buffer
// holds gets a larger buffer, so the buffer's address may change from one picture to the next.
//
//   VCodec* codec = nullptr;
//   create(&codec);
//   OpenParams params = {};
//   codec->Open(params, 0);
//   codec->SetCallback(myContext, OnPicture, nullptr);
//   codec->Decode(stream, streamSize, tag, 0);   // OnPicture runs inside
//   codec->Control(vellum::CTRL_DRAIN, nullptr, 0); // end of stream
//   release(codec);
//
// Object layout. On Windows the interfaces have the layout a Windows compiler
// gives its hosts: the object's first word points at the table of virtual
// operations, slot k at byte k x pointer size; slot 0 is the one destructor
// entry (DeletingDestructor: destroys the object, and frees it when bit 0 of
// its flags is set), the operations follow in the order declared below. On
// 32-bit Windows every operation uses the thiscall convention (object in ECX,
// arguments on the stack, popped by the callee) and DecodeCallback and the
// factories the C convention (cdecl). Elsewhere the layout is the one GCC and
// Clang give a class with a virtual destructor. Either way, release objects
// with release / releaseX.
#ifndef VELLUM_VELLUMCODEC_H_
#define VELLUM_VELLUMCODEC_H_

#include <stdint.h>

#include "vellumDecoder.h"

#if defined(_WIN32)
// Slot 0 is a single destructor entry taking a flags word.
#define VELLUM_WINDOWS_VTABLE 1
#else
#define VELLUM_WINDOWS_VTABLE 0
#endif

// The convention of the interfaces' operations.
#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define VELLUM_METHOD __thiscall
#else
#define VELLUM_METHOD
#endif

// Open parameters of VCodec: word[1] nominal width, word[2] nominal height;
// no other word is read.
struct OpenParams {
  int32_t word[13];
};

// Open parameters of XVCodec: word[1] nominal width, word[2] nominal height.
struct OpenParamsX {
  int32_t word[12];
};

// Default parameters reported by VCodec::GetDefaultParams.
struct DefaultParams {
  int32_t width;      // 1280
  int32_t height;     // 720
  int32_t clockRate;  // 90000
  int32_t frameRate;  // 15
  int32_t zero;       // 0
  int32_t cpuLevel;   // 4 on the weakest processor class, else 6
};

// The picture callback of VCodec. context: the first argument of
// SetCallback; picture: the codec's picture buffer (owned by the codec);
// size: picture bytes, without the header zone; tag: the tag of the Decode
// call whose data began the picture (a held-back picture keeps it when a later
// call or a drain releases it); zero: always 0.0.
typedef void(VELLUM_CALL* DecodeCallback)(void* context, uint8_t* picture, int32_t size,
                                          uint32_t tag, float zero);

// The header at the start of the picture buffer when the header option is
// on: the plane addresses, the strides W, W / 2, W / 2 (W / 2 also for 4:4:4),
// the visible width and height, then 0 and 1. It lies in a 64-byte zone.
struct DecodedPictureHeader {
  uint8_t* planeY;
  uint8_t* planeU;
  uint8_t* planeV;
  int32_t strideY;
  int32_t strideU;
  int32_t strideV;
  int32_t width;
  int32_t height;
  int32_t zero;
  int32_t one;
};

namespace vellum {

// Control ids. "Reads" stores through the value pointer, "writes" takes the
// new value from it.
enum CodecControl : int32_t {
  CTRL_GET_WIDTH = 15,         // reads the width of the last picture
  CTRL_GET_HEIGHT = 16,        // reads the height of the last picture
  CTRL_SET_HEADER = 26,        // writes the header option
  CTRL_SET_FIXED_SIZE = 31,    // VCodec: writes the fixed-size option (buffer from 32/33)
  CTRL_SET_WIDTH = 32,         // VCodec: writes the configured width
  CTRL_SET_HEIGHT = 33,        // VCodec: writes the configured height
  CTRL_LUMA_ONLY_NEXT = 37,    // VCodec: only the luma of the next Decode is used
  CTRL_SKIP_LOOP_FILTER = 40,  // VCodec: skip deblocking and SAO from now on
  CTRL_GET_IS444 = 43,         // VCodec: reads whether the last picture was 4:4:4; result 0
  CTRL_DRAIN = 44,             // VCodec: end of stream: delivers every held picture,
                               // then resets the decoder (references dropped, parameter
                               // sets kept); 1 when open and every picture was delivered,
                               // 0 when closed or a picture failed; value pointer unused
};

}  // namespace vellum

class VCodec {
 public:
#if VELLUM_WINDOWS_VTABLE
  // Destroys the object; frees its memory when bit 0 of flags is set. Returns the object's
  // address. Hosts call release instead.
  virtual void* VELLUM_METHOD DeletingDestructor(unsigned int flags) = 0;

 protected:
  ~VCodec() = default;

 public:
#else
  virtual ~VCodec() {}
#endif
  // Opens (or reopens) the decoder. 1 on success.
  virtual int32_t VELLUM_METHOD Open(OpenParams params, int32_t reserved) = 0;
  // Closes an open decoder and frees its buffer: 1; 0 when already closed.
  virtual int32_t VELLUM_METHOD Close() = 0;
  // Writes the codec type, 12. Result 1; 0 when type is NULL.
  virtual int32_t VELLUM_METHOD GetCodecType(int32_t* type) = 0;
  // Registers the picture callback; context is handed to every call. Result 1.
  virtual int32_t VELLUM_METHOD SetCallback(void* context, DecodeCallback callback,
                                            void* context2) = 0;
  // Fills **params with the default parameters (cpuLevel from the processor's
  // performance class, measured anew). Result 1; 0 when params or *params is NULL.
  virtual int32_t VELLUM_METHOD GetDefaultParams(DefaultParams** params, int32_t reserved) = 0;
  // Decodes size bytes of Annex-B data (at least 4); calls the callback for
  // every picture released, before returning. 1 on success, 0 on failure.
  // The callback may call Control, except CTRL_DRAIN; it must not call Decode,
  // Open or Close, nor release the object.
  virtual int32_t VELLUM_METHOD Decode(const uint8_t* data, int32_t size, uint32_t tag,
                                       int32_t reserved) = 0;
  // Reads or writes an option (vellum::CodecControl). 1 if handled; 0 for an
  // id not accepted, or a null value for an id that reads or writes one.
  virtual int32_t VELLUM_METHOD Control(int32_t id, int32_t* value, int32_t reserved) = 0;
};

class XVCodec {
 public:
#if VELLUM_WINDOWS_VTABLE
  // As VCodec::DeletingDestructor.
  virtual void* VELLUM_METHOD DeletingDestructor(unsigned int flags) = 0;

 protected:
  ~XVCodec() = default;

 public:
#else
  virtual ~XVCodec() {}
#endif
  virtual int32_t VELLUM_METHOD Open(OpenParamsX params) = 0;
  virtual int32_t VELLUM_METHOD Close() = 0;
  // Decodes size bytes of Annex-B data (at least 4); for every picture released stores
  // the buffer address in *picture and its byte count in *pictureSize, so
  // they describe the last one. Not written when no picture was released.
  // 1 on success, 0 on failure (also when either out-argument is NULL).
  virtual int32_t VELLUM_METHOD Decode(const uint8_t* data, int32_t size, uint8_t** picture,
                                       int32_t* pictureSize) = 0;
  // CTRL_GET_WIDTH, CTRL_GET_HEIGHT and CTRL_SET_HEADER only.
  virtual int32_t VELLUM_METHOD Control(int32_t id, int32_t* value, int32_t reserved) = 0;
};

// Factories. create/createX store the new, closed object in *codec (unless
// codec is NULL) and return it; on allocation failure they store and return
// NULL. release destroys an object from create, releaseX one from createX,
// open or closed; NULL is ignored.
extern "C" {
VELLUM_API VCodec* VELLUM_CALL create(VCodec** codec) noexcept;
VELLUM_API XVCodec* VELLUM_CALL createX(XVCodec** codec) noexcept;
VELLUM_API void VELLUM_CALL release(VCodec* codec) noexcept;
VELLUM_API void VELLUM_CALL releaseX(XVCodec* codec) noexcept;
}

#endif  // VELLUM_VELLUMCODEC_H_
