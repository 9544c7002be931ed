// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Sanitizer builds only: libx265 3.5 loses one x265_param in every
// x265_encoder_open / x265_encoder_close pair (a plain open and close of the
// library's own shows it), and the copies of a "pools" setting it makes in
// x265_param_parse and x265_copy_params (x265_param_free does not free
// them), which LeakSanitizer would report at every encode; and libnuma,
// when two encoders set up their thread pools at once, loses the CPU mask
// that numa_node_to_cpus caches for a node (seen with `encode --each -j 2`,
// about one run in ten). Those
// allocations are left out of the leak report; everything else is checked
// as before.
// The sanitizer runtime looks the function up by name, so it is exported.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:x265_malloc\nleak:x265_param_parse\nleak:x265_copy_params\n"
         "leak:numa_node_to_cpus\n";
}
