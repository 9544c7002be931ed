# Compiles a probe that includes HEADER with the include directories
# INCLUDES; fails unless the result is EXPECTED (ok or
# fails). Run with cmake -P.
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/probe.cc "#include \"${HEADER}\"\nint main() { return 0; }\n")
set(flags)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${WORK}/probe.cc
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  set(result ok)
else()
  set(result fails)
endif()
if(NOT result STREQUAL EXPECTED)
  message(FATAL_ERROR "#include \"${HEADER}\" with ${flags}: ${result}, expected ${EXPECTED}\n${out}")
endif()
if(result STREQUAL "fails" AND NOT out MATCHES "No such file|not found|cannot open")
  message(FATAL_ERROR "#include \"${HEADER}\" failed for another reason than a missing header:\n${out}")
endif()
