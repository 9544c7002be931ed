// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Stack realignment on entry from a host.
#ifndef VELLUM_PLATFORM_STACK_REALIGN_H_
#define VELLUM_PLATFORM_STACK_REALIGN_H_

// Marks a function that a host calls directly: an export or a codec operation. On 32-bit
// Windows a host built with a Windows compiler guarantees only 4-byte stack alignment, while
// our code (SSE2 rows, libavcodec) keeps 16-byte slots on the stack; such a function realigns
// the stack in its prologue. Elsewhere the ABI already guarantees 16 bytes.
#if defined(_WIN32) && defined(__i386__) && defined(__GNUC__)
#define VELLUM_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define VELLUM_REALIGN_STACK
#endif

#endif  // VELLUM_PLATFORM_STACK_REALIGN_H_
