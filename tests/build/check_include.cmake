# Compiles a probe that includes HEADER with the include directories
# INCLUDES; fails unless the result is EXPECTED (ok or fails). A header
# reached only outside the source tree SOURCE_DIR (an installed copy of the
# project's headers in a system directory) counts as not found. Run with
# cmake -P.
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/probe.cc "#include \"${HEADER}\"\nint main() { return 0; }\n")
set(flags)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
# -H lists every header read, one dot per level: the single-dot line is the
# file that the probe's include resolved to.
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -H ${flags} ${WORK}/probe.cc
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX MATCH "(^|\n)\\. ([^\n]+)" line "${out}")
set(resolved "${CMAKE_MATCH_2}")
if(rc EQUAL 0)
  set(result ok)
  file(REAL_PATH "${resolved}" resolved)
  file(REAL_PATH "${SOURCE_DIR}" tree)
  string(FIND "${resolved}" "${tree}/" inside)
  if(NOT inside EQUAL 0)
    set(result fails)
    set(out "No such file in the tree: \"${HEADER}\" was found only at ${resolved}")
  endif()
else()
  set(result fails)
endif()
if(NOT result STREQUAL EXPECTED)
  message(FATAL_ERROR "#include \"${HEADER}\" with ${flags}: ${result}, expected ${EXPECTED}\n${out}")
endif()
if(result STREQUAL "fails" AND NOT out MATCHES "No such file|not found|cannot open")
  message(FATAL_ERROR "#include \"${HEADER}\" failed for another reason than a missing header:\n${out}")
endif()
