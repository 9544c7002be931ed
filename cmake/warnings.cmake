# Warning flags for the project's own code; third-party headers are SYSTEM.
# VELLUM_WERROR turns them into errors.
add_library(vellum_warnings INTERFACE)
target_compile_options(vellum_warnings INTERFACE
  -Wall -Wextra -Wundef -Wvla
  $<$<BOOL:${VELLUM_WERROR}>:-Werror>
  $<$<COMPILE_LANGUAGE:CXX>:-Wmissing-declarations>
  $<$<COMPILE_LANGUAGE:C>:-Wmissing-prototypes>)
# vellum_area(NAME SOURCES...) declares one object library of the decoder.
function(vellum_area name)
  set(sources ${ARGN})
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cc)
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/api)
  target_compile_definitions(${name} PUBLIC VELLUM_HAVE_SSE2=${VELLUM_HAVE_SSE2}
                             PRIVATE VELLUM_BUILDING_LIBRARY=1)
  target_link_libraries(${name} PRIVATE vellum_warnings)
endfunction()

# vellum_area_glob(NAME) declares the area's object library from the .cc
# files of the calling directory.
function(vellum_area_glob name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  vellum_area(${name} ${sources})
endfunction()
