# Third-party libraries. libavcodec and libavutil come with pkg-config files;
# libyuv on Debian has none, so its header and library are found directly.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec)
pkg_check_modules(AVUTIL REQUIRED IMPORTED_TARGET libavutil)

find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY NAMES yuv REQUIRED)
add_library(vellum_libyuv INTERFACE)
target_include_directories(vellum_libyuv SYSTEM INTERFACE ${LIBYUV_INCLUDE_DIR})
target_link_libraries(vellum_libyuv INTERFACE ${LIBYUV_LIBRARY})
