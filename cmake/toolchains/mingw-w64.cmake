# The part of the mingw-w64 toolchain files that both Windows targets share;
# the including file sets VELLUM_TARGET_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
# The posix thread variant of the compilers: the win32 variant cannot compile
# std::mutex. The tests run under wine (tests/win32/wine-run.sh).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VELLUM_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELLUM_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELLUM_TARGET_TRIPLE}-windres)
set(CMAKE_AR ${VELLUM_TARGET_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VELLUM_TARGET_TRIPLE}-ranlib CACHE FILEPATH "")

# Programs and the DLLs carry the C and C++ runtimes and winpthread, so they
# need no DLLs beyond the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# Libraries and headers of the target only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VELLUM_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
