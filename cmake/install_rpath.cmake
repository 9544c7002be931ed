# vellum_install_rpath(TARGET DIR) gives TARGET, installed in DIR (relative to
# the install prefix, or absolute), a run path to the installed library
# relative to its own place ($ORIGIN/...), so that it finds the library in
# any prefix without ldconfig or LD_LIBRARY_PATH, and keeps doing so when the
# prefix is moved. Where the library lands in a directory the dynamic linker
# searches anyway (prefix /usr), no run path is set.
function(vellum_install_rpath target dir)
  set(libdir ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  if(libdir IN_LIST CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES OR
     libdir IN_LIST CMAKE_C_IMPLICIT_LINK_DIRECTORIES)
    return()
  endif()
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir ${CMAKE_INSTALL_PREFIX}/${dir})
  endif()
  file(RELATIVE_PATH relative ${dir} ${libdir})
  string(REGEX REPLACE "/$" "" relative "${relative}")
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${relative}")
endfunction()
