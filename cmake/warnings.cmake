# Warning flags for the project's own code; third-party headers are SYSTEM.
# VELLUM_WERROR turns them into errors.
add_library(vellum_warnings INTERFACE)
target_compile_options(vellum_warnings INTERFACE
  -Wall -Wextra -Wundef -Wvla
  $<$<BOOL:${VELLUM_WERROR}>:-Werror>
  $<$<COMPILE_LANGUAGE:CXX>:-Wmissing-declarations>
  $<$<COMPILE_LANGUAGE:C>:-Wmissing-prototypes>)
