# Fails when a source file under SOURCE_DIR uses what only one file or area
# may: libavcodec's headers (codec/hevc_handle.cc), libyuv's (the scaling
# file, output/scale_picture.cc), /proc, sysfs and the CPUID instruction
# (platform/). Run with cmake -P.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cc)
set(rules
  "#include <libav|codec/hevc_handle.cc"
  "#include <libyuv|output/scale_picture.cc"
  "\"/proc/|platform/"
  "\"/sys/|platform/"
  "<cpuid.h>|platform/"
  "__cpuid|platform/")
set(faults)
foreach(source ${sources})
  file(READ ${SOURCE_DIR}/${source} text)
  foreach(rule ${rules})
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 needle)
    list(GET parts 1 allowed)
    string(FIND "${text}" "${needle}" at)
    string(FIND "${source}" "${allowed}" inside)
    if(NOT at EQUAL -1 AND NOT inside EQUAL 0)
      list(APPEND faults "${source}: ${needle} (only ${allowed})")
    endif()
  endforeach()
endforeach()
if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "uses outside their place:\n  ${faults}")
endif()
