# Third-party libraries.
#
# libavcodec and libavutil: by default (VELLUM_LIBAVCODEC=lean) a static,
# position-independent build holding only the HEVC decoder and parser, made
# at configure time from Debian's ffmpeg source package by
# scripts/build-libavcodec.sh and cached per target under VELLUM_DEPS_DIR, so
# the build trees of one target share it. VELLUM_LIBAVCODEC=system uses the
# installed shared libraries through pkg-config instead.
find_package(PkgConfig REQUIRED)

set(VELLUM_LIBAVCODEC lean CACHE STRING
    "libavcodec to decode with: lean (static, HEVC only, built from Debian's source) or system")
set_property(CACHE VELLUM_LIBAVCODEC PROPERTY STRINGS lean system)
set(VELLUM_DEPS_DIR ${PROJECT_SOURCE_DIR}/build/deps CACHE PATH
    "Where libraries built from Debian source packages are cached, one directory per target")

# The target name the dependency scripts take.
if(NOT VELLUM_DEPS_TARGET)
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(target x86_64-w64-mingw32)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(target i686-w64-mingw32)
  elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(target i686-linux-gnu)
  else()
    set(target x86_64-linux-gnu)
  endif()
  set(VELLUM_DEPS_TARGET ${target} CACHE STRING
      "Target name for scripts/build-libavcodec.sh (x86_64-linux-gnu, i686-linux-gnu, i686-w64-mingw32, x86_64-w64-mingw32)")
endif()

# vellum_source_dependency(SCRIPT PREFIX) runs scripts/SCRIPT for this target
# into PREFIX; the script does nothing when PREFIX already holds its build.
# CMake configures again when the script or its patches change.
function(vellum_source_dependency script prefix)
  message(STATUS "Checking ${script} build in ${prefix}")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/${script} ${VELLUM_DEPS_TARGET} ${prefix}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "scripts/${script} ${VELLUM_DEPS_TARGET} ${prefix} failed (${rc})")
  endif()
  file(GLOB patches CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/*-patches/*.patch)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/scripts/${script} ${patches})
endfunction()

if(VELLUM_LIBAVCODEC STREQUAL "lean")
  set(prefix ${VELLUM_DEPS_DIR}/${VELLUM_DEPS_TARGET}/ffmpeg)
  vellum_source_dependency(build-libavcodec.sh ${prefix})
  # The static archives by path, then the system libraries their .pc files
  # name (threads, libm, libatomic; Windows system libraries for mingw).
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${prefix}/lib/pkgconfig
                          PKG_CONFIG_PATH= ${PKG_CONFIG_EXECUTABLE} --libs libavcodec
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config found no libavcodec.pc in ${prefix}/lib/pkgconfig")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-L|^-lav(codec|util)$")
  list(REMOVE_DUPLICATES flags)
  add_library(vellum_lean_avutil STATIC IMPORTED)
  set_target_properties(vellum_lean_avutil PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/libavutil.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_LINK_LIBRARIES "${flags}")
  add_library(vellum_lean_avcodec STATIC IMPORTED)
  set_target_properties(vellum_lean_avcodec PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/libavcodec.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_LINK_LIBRARIES "vellum_lean_avutil;${flags}")
  add_library(vellum_avcodec INTERFACE)
  target_link_libraries(vellum_avcodec INTERFACE vellum_lean_avcodec)
  set(VELLUM_AVCODEC_HEADERS ${prefix}/include)
  # The lean libavcodec is private to the library and patched
  # (scripts/ffmpeg-patches): incomplete pictures are flagged, and its log
  # callback is ours to set.
  target_compile_definitions(vellum_avcodec INTERFACE VELLUM_LEAN_LIBAVCODEC=1)
  # FFmpeg's 32-bit x86 assembly (and its inline assembly) addresses tables
  # absolutely, so on i386 the code takes text relocations, as in Debian's own
  # i386 libavcodec; say so rather than have the linker warn at every link.
  if(VELLUM_DEPS_TARGET STREQUAL "i686-linux-gnu")
    target_link_options(vellum_avcodec INTERFACE -Wl,-z,notext)
  endif()
elseif(VELLUM_LIBAVCODEC STREQUAL "system")
  pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec)
  pkg_check_modules(AVUTIL REQUIRED IMPORTED_TARGET libavutil)
  add_library(vellum_avcodec INTERFACE)
  target_link_libraries(vellum_avcodec INTERFACE PkgConfig::AVCODEC PkgConfig::AVUTIL)
  set(VELLUM_AVCODEC_HEADERS ${AVCODEC_INCLUDE_DIRS})
  target_compile_definitions(vellum_avcodec INTERFACE VELLUM_LEAN_LIBAVCODEC=0)
else()
  message(FATAL_ERROR "VELLUM_LIBAVCODEC must be lean or system, not '${VELLUM_LIBAVCODEC}'")
endif()

# libyuv: Debian's shared library (VELLUM_LIBYUV=system, the default on
# 64-bit Linux), or a static build from Debian's source package by
# scripts/build-libyuv.sh (VELLUM_LIBYUV=source, the default on 32-bit x86,
# whose Debian libyuv is compiled without any of its x86 rows, and on Windows,
# which has no Debian libyuv).
if(CMAKE_SIZEOF_VOID_P EQUAL 4 OR WIN32)
  set(default source)
else()
  set(default system)
endif()
set(VELLUM_LIBYUV ${default} CACHE STRING
    "libyuv to scale with: system or source (static, built from Debian's source with SSE2)")
set_property(CACHE VELLUM_LIBYUV PROPERTY STRINGS system source)
add_library(vellum_libyuv INTERFACE)
if(VELLUM_LIBYUV STREQUAL "source")
  set(prefix ${VELLUM_DEPS_DIR}/${VELLUM_DEPS_TARGET}/libyuv)
  vellum_source_dependency(build-libyuv.sh ${prefix})
  add_library(vellum_source_libyuv STATIC IMPORTED)
  set_target_properties(vellum_source_libyuv PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/libyuv.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include)
  target_link_libraries(vellum_libyuv INTERFACE vellum_source_libyuv)
  set(VELLUM_LIBYUV_HEADERS ${prefix}/include)
elseif(VELLUM_LIBYUV STREQUAL "system")
  # Debian's libyuv has no pkg-config file; its header and library are found
  # directly.
  find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
  find_library(LIBYUV_LIBRARY NAMES yuv REQUIRED)
  target_include_directories(vellum_libyuv SYSTEM INTERFACE ${LIBYUV_INCLUDE_DIR})
  target_link_libraries(vellum_libyuv INTERFACE ${LIBYUV_LIBRARY})
  set(VELLUM_LIBYUV_HEADERS ${LIBYUV_INCLUDE_DIR})
else()
  message(FATAL_ERROR "VELLUM_LIBYUV must be system or source, not '${VELLUM_LIBYUV}'")
endif()

# Header-only views of the two libraries, for code outside the library that
# reports their versions (the vellum tool's --version) without linking them.
add_library(vellum_dependency_versions INTERFACE)
target_include_directories(vellum_dependency_versions SYSTEM INTERFACE
                           ${VELLUM_AVCODEC_HEADERS} ${VELLUM_LIBYUV_HEADERS})
