// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The exception guard around single instructions: a vectored exception handler that resumes a
// faulting guarded instruction at its routine's failure exit.
//
// mingw has no __try. Each guarded instruction sits in a small assembly routine at a known
// address (its "site"); the routine returns 1 when the instruction completes. When the
// instruction raises an exception, the handler sees the site as the faulting address and
// continues at the routine's failure exit, which returns 0. Exceptions anywhere else are left
// to the other handlers.
#include "platform/guarded_instruction_win32.h"

#include <windows.h>

#include <cstdint>

#if defined(__i386__)

extern "C" {
int vellumGuardedCpuid();
int vellumGuardedUd2();
extern const char vellumGuardedCpuidSite[];
extern const char vellumGuardedCpuidFailed[];
extern const char vellumGuardedUd2Site[];
extern const char vellumGuardedUd2Failed[];
}

// cdecl routines; EBX is callee-saved and CPUID writes it.
asm(R"(
  .text
  .p2align 4
_vellumGuardedCpuid:
  pushl %ebx
  xorl %eax, %eax
  xorl %ecx, %ecx
_vellumGuardedCpuidSite:
  cpuid
  movl $1, %eax
  popl %ebx
  ret
_vellumGuardedCpuidFailed:
  xorl %eax, %eax
  popl %ebx
  ret

  .p2align 4
_vellumGuardedUd2:
  pushl %ebx
_vellumGuardedUd2Site:
  ud2
  movl $1, %eax
  popl %ebx
  ret
_vellumGuardedUd2Failed:
  xorl %eax, %eax
  popl %ebx
  ret
)");

namespace vellum::platform {

namespace {

LONG CALLBACK ResumeGuardedFault(EXCEPTION_POINTERS* info) {
  CONTEXT* context = info->ContextRecord;
  const uintptr_t at = context->Eip;
  if (at == reinterpret_cast<uintptr_t>(vellumGuardedCpuidSite)) {
    context->Eip = reinterpret_cast<uintptr_t>(vellumGuardedCpuidFailed);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  if (at == reinterpret_cast<uintptr_t>(vellumGuardedUd2Site)) {
    context->Eip = reinterpret_cast<uintptr_t>(vellumGuardedUd2Failed);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool ExecutesWithoutFault(GuardedInstruction instruction) noexcept {
  void* handler = AddVectoredExceptionHandler(1, ResumeGuardedFault);
  // Without the guard a fault would end the process: report the instruction as unusable.
  if (!handler) return false;
  const int completed =
      instruction == GuardedInstruction::kCpuidLeaf0 ? vellumGuardedCpuid() : vellumGuardedUd2();
  RemoveVectoredExceptionHandler(handler);
  return completed == 1;
}

}  // namespace vellum::platform

#else  // 64-bit Windows: CPUID exists on every such processor.

namespace vellum::platform {

bool ExecutesWithoutFault(GuardedInstruction instruction) noexcept {
  return instruction == GuardedInstruction::kCpuidLeaf0;
}

}  // namespace vellum::platform

#endif
