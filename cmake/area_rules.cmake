# The areas of the library (src/AREA) and the include arrows between them,
# enforced by the build; the object libraries of the areas are declared with
# the functions below. Needs cmake/warnings.cmake (vellum_warnings).
# Each area of the decoder sees only its own directory and the areas it may
# use, through an include tree of its own under the build directory: one
# link per visible directory (src/AREA as AREA/) and per visible public
# header (include/vellum/H as vellum/H). An include of any other area's
# header does not resolve, so the arrows between the areas are the build's.
#   base       base, vellum/vellumDecoder.h (the shared records)
#   platform   platform, base
#   cpu        cpu, platform, base
#   container  container, base
#   codec      codec, cpu, platform, base, vellum/vellumCodec.h
#   output     output, cpu, platform, base
#   api        every area and both public headers
set(VELLUM_AREA_USES_base "")
set(VELLUM_AREA_USES_platform base)
set(VELLUM_AREA_USES_cpu platform base)
set(VELLUM_AREA_USES_container base)
set(VELLUM_AREA_USES_codec cpu platform base)
set(VELLUM_AREA_USES_output cpu platform base)
set(VELLUM_AREA_USES_api base platform cpu container codec output)
set(VELLUM_AREA_HEADERS_codec vellumCodec.h)
set(VELLUM_AREA_HEADERS_api vellumCodec.h)

# vellum_area_include_dir(AREA OUT): makes AREA's include tree, sets OUT to it.
function(vellum_area_include_dir area out)
  set(root ${PROJECT_BINARY_DIR}/area-include/${area})
  file(MAKE_DIRECTORY ${root}/vellum)
  foreach(dir ${area} ${VELLUM_AREA_USES_${area}})
    if(NOT EXISTS ${root}/${dir})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${dir} ${root}/${dir} SYMBOLIC)
    endif()
  endforeach()
  foreach(header vellumDecoder.h ${VELLUM_AREA_HEADERS_${area}})
    if(NOT EXISTS ${root}/vellum/${header})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/include/vellum/${header} ${root}/vellum/${header}
           SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# vellum_area(NAME AREA SOURCES...) declares one object library of AREA.
function(vellum_area name area)
  set(sources ${ARGN})
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cc)
  endif()
  add_library(${name} OBJECT ${sources})
  vellum_area_include_dir(${area} include_dir)
  target_include_directories(${name} PRIVATE ${include_dir})
  target_compile_definitions(${name} PUBLIC VELLUM_HAVE_SSE2=${VELLUM_HAVE_SSE2}
                             VELLUM_HAVE_AVX2=${VELLUM_HAVE_AVX2}
                             PRIVATE VELLUM_BUILDING_LIBRARY=1)
  target_link_libraries(${name} PRIVATE vellum_warnings)
endfunction()

# vellum_area_test_hooks(NAME AREA SEAMS <files...> HOOKS <files...>): the
# SEAMS are the area's files that consult a test hook. They are compiled
# twice: plainly into NAME_seams, for the shipped library, and with
# VELLUM_TEST_HOOKS=1 together with the HOOKS (the hooks' own state) into
# NAME_test_hooks, which the test and fuzz programs link instead. The shipped
# library thus holds no hook. Object libraries that list only NAME get
# NAME_test_hooks through vellum_test_objects.
function(vellum_area_test_hooks name area)
  cmake_parse_arguments(H "" "" "SEAMS;HOOKS" ${ARGN})
  vellum_area(${name}_seams ${area} ${H_SEAMS})
  vellum_area(${name}_test_hooks ${area} ${H_SEAMS} ${H_HOOKS})
  target_compile_definitions(${name}_test_hooks PUBLIC VELLUM_TEST_HOOKS=1)
  set_property(GLOBAL APPEND PROPERTY VELLUM_SEAM_LIBS ${name}_seams)
endfunction()

# vellum_area_glob(NAME AREA) declares the area's object library from the .cc
# files of the calling directory.
function(vellum_area_glob name area)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  vellum_area(${name} ${area} ${sources})
endfunction()
