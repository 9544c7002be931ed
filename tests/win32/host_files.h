/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * File helpers and failure reporting shared by the Windows test hosts. */
#ifndef VELLUM_TESTS_WIN32_HOST_FILES_H_
#define VELLUM_TESTS_WIN32_HOST_FILES_H_

#include <stddef.h>
#include <stdint.h>

/* Reads a whole file into memory from malloc; exits the host when it cannot. */
uint8_t* ReadWholeFile(const char* path, int32_t* size);

/* Writes bytes to a file; exits the host when it cannot. */
void WriteWholeFile(const char* path, const uint8_t* bytes, size_t size);

/* Counts a failed check and reports it with its line; HostFailures gives the count. */
#define CHECK(condition) CheckAt((condition) != 0, #condition, __FILE__, __LINE__)
void CheckAt(int ok, const char* what, const char* file, int line);
int HostFailures(void);

#endif /* VELLUM_TESTS_WIN32_HOST_FILES_H_ */
