// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
#include "registration.h"

#include <cwchar>

#include "vellum_wic_ids.h"

namespace vellum::wic {

namespace {

#define CATID_DECODERS L"{7ED96837-96F0-4812-B211-F13C24117ED3}"
// Adjacent string literals join at compile time, so the VELLUM_WIC_ names used this way must be
// macros for wide literals, not variables.
#define DECODER_KEY L"CLSID\\" VELLUM_WIC_DECODER_CLSID
#define KINDMAP_KEY L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\KindMap"
#define MIME_KEY L"MIME\\Database\\Content Type\\" VELLUM_WIC_MIME_TYPE
// The shell's thumbnail handler slot, and its photo thumbnail provider, which thumbnails
// through WIC.
#define THUMBNAIL_HANDLER L"{E357FCCD-A995-4576-B01F-234630154E96}"
#define PHOTO_THUMBNAIL_PROVIDER L"{C7657C4A-9F68-40FA-A4DF-96BC08EB3551}"

// kModulePath stands for a string known only at registration: WriteEntry puts in the DLL's path,
// and the table needs no change at run time.
enum class Kind { kString, kDword, kBinary, kModulePath };
// Names a root without fixing its handle; RootKey looks it up in the RegistryRoots that the caller
// passes.
enum class Root { kClasses, kMachine };

// One registry value, or one bare key. kind decides which fields count: text for kString, number
// for kDword, bytes and size for kBinary; kModulePath uses none of them.
struct Entry {
  Root root;
  const wchar_t* key;
  const wchar_t* name;  // null: the key's default value
  Kind kind;
  const wchar_t* text;
  DWORD number;
  const BYTE* bytes;
  DWORD size;
};

const BYTE kPattern[] = {'V', 'E', 'L', 'L', 'U', 'M'};
// One mask byte for each pattern byte; 0xFF makes all of its bits count in the comparison. Both
// arrays must keep the same length, because the table records a single Length, taken from
// kPattern.
const BYTE kMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

Entry Text(Root root, const wchar_t* key, const wchar_t* name, const wchar_t* text) {
  return {root, key, name, Kind::kString, text, 0, nullptr, 0};
}
Entry Number(const wchar_t* key, const wchar_t* name, DWORD number) {
  return {Root::kClasses, key, name, Kind::kDword, nullptr, number, nullptr, 0};
}
Entry Bytes(const wchar_t* key, const wchar_t* name, const BYTE* bytes, DWORD size) {
  return {Root::kClasses, key, name, Kind::kBinary, nullptr, 0, bytes, size};
}
// The null text makes WriteEntry create the key and set no value in it, so the empty name is not
// used.
Entry Key(const wchar_t* key) { return Text(Root::kClasses, key, L"", nullptr); }

// Written from top to bottom. Each kClasses key here is one of kOwnedKeys or lies beneath one; a
// key added elsewhere must be listed there too, or RemoveRegistration leaves it behind. The single
// kMachine value is removed separately by name.
const Entry kEntries[] = {
    // The decoder in WIC's decoder category.
    Text(Root::kClasses, L"CLSID\\" CATID_DECODERS L"\\Instance\\" VELLUM_WIC_DECODER_CLSID,
         L"CLSID", VELLUM_WIC_DECODER_CLSID),
    Text(Root::kClasses, L"CLSID\\" CATID_DECODERS L"\\Instance\\" VELLUM_WIC_DECODER_CLSID,
         L"FriendlyName", VELLUM_WIC_FRIENDLY_NAME),
    // The decoder's class: its server, its component info and what it reads.
    Text(Root::kClasses, DECODER_KEY, nullptr, VELLUM_WIC_FRIENDLY_NAME),
    Text(Root::kClasses, DECODER_KEY, L"FriendlyName", VELLUM_WIC_FRIENDLY_NAME),
    Text(Root::kClasses, DECODER_KEY, L"Author", L"the vellumDecoder developers"),
    Text(Root::kClasses, DECODER_KEY, L"Vendor", VELLUM_WIC_VENDOR),
    Text(Root::kClasses, DECODER_KEY, L"Version", L"40.0.0"),
    Text(Root::kClasses, DECODER_KEY, L"ContainerFormat", VELLUM_WIC_CONTAINER_FORMAT),
    Text(Root::kClasses, DECODER_KEY, L"FileExtensions", VELLUM_WIC_EXTENSION),
    Text(Root::kClasses, DECODER_KEY, L"MimeTypes", VELLUM_WIC_MIME_TYPE),
    Number(DECODER_KEY, L"SupportAnimation", 1),
    Number(DECODER_KEY, L"SupportChromakey", 0),
    Number(DECODER_KEY, L"SupportLossless", 0),
    Number(DECODER_KEY, L"SupportMultiframe", 1),
    {Root::kClasses, DECODER_KEY L"\\InprocServer32", nullptr, Kind::kModulePath, nullptr, 0,
     nullptr, 0},
    Text(Root::kClasses, DECODER_KEY L"\\InprocServer32", L"ThreadingModel", L"Both"),
    // The pixel formats of its frames: 32bppBGRA and 24bppBGR.
    Key(DECODER_KEY L"\\Formats\\{6FDDC324-4E03-4BFE-B185-3D77768DC90F}"),
    Key(DECODER_KEY L"\\Formats\\{6FDDC324-4E03-4BFE-B185-3D77768DC90C}"),
    // The signature by which WIC picks it: "VELLUM" at offset 0.
    Number(DECODER_KEY L"\\Patterns\\0", L"Position", 0),
    Number(DECODER_KEY L"\\Patterns\\0", L"Length", sizeof kPattern),
    Bytes(DECODER_KEY L"\\Patterns\\0", L"Pattern", kPattern, sizeof kPattern),
    Bytes(DECODER_KEY L"\\Patterns\\0", L"Mask", kMask, sizeof kMask),
    // The file type: a picture, with thumbnails from the photo thumbnail provider.
    Text(Root::kClasses, VELLUM_WIC_EXTENSION, nullptr, VELLUM_WIC_PROGID),
    Text(Root::kClasses, VELLUM_WIC_EXTENSION, L"Content Type", VELLUM_WIC_MIME_TYPE),
    Text(Root::kClasses, VELLUM_WIC_EXTENSION, L"PerceivedType", L"image"),
    Text(Root::kClasses, VELLUM_WIC_EXTENSION L"\\ShellEx\\" THUMBNAIL_HANDLER, nullptr,
         PHOTO_THUMBNAIL_PROVIDER),
    Text(Root::kClasses, VELLUM_WIC_PROGID, nullptr, L"VELLUM image"),
    Text(Root::kClasses, MIME_KEY, L"Extension", VELLUM_WIC_EXTENSION),
    Text(Root::kMachine, KINDMAP_KEY, VELLUM_WIC_EXTENSION, L"picture"),
};

// The keys that belong to the codec alone, removed whole.
const wchar_t* const kOwnedKeys[] = {
    L"CLSID\\" CATID_DECODERS L"\\Instance\\" VELLUM_WIC_DECODER_CLSID,
    DECODER_KEY,
    VELLUM_WIC_EXTENSION,
    VELLUM_WIC_PROGID,
    MIME_KEY,
};

HKEY RootKey(const RegistryRoots& roots, Root root) {
  return root == Root::kClasses ? roots.classes : roots.machine;
}

DWORD WriteEntry(const RegistryRoots& roots, const Entry& entry, const wchar_t* modulePath) {
  HKEY key = nullptr;
  // Opens the key if it exists and otherwise creates it with any missing parents, so the table
  // need not list parent keys, and registering again simply overwrites the values.
  DWORD status = RegCreateKeyExW(RootKey(roots, entry.root), entry.key, 0, nullptr, 0,
                                 KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  switch (entry.kind) {
    case Kind::kString:
    case Kind::kModulePath: {
      const wchar_t* text = entry.kind == Kind::kModulePath ? modulePath : entry.text;
      if (!text) break;  // the key alone
      // The registry wants the size in bytes with the terminator: "image" takes (5 + 1) * 2 = 12.
      const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
      status = RegSetValueExW(key, entry.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                              static_cast<DWORD>(bytes));
      break;
    }
    case Kind::kDword:
      status = RegSetValueExW(key, entry.name, 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&entry.number), sizeof entry.number);
      break;
    case Kind::kBinary:
      status = RegSetValueExW(key, entry.name, 0, REG_BINARY, entry.bytes, entry.size);
      break;
  }
  // Reached from every case, including the bare key, so the handle is closed whether or not the
  // value was written.
  RegCloseKey(key);
  return status;
}

// A key or value that is already missing counts as removed. This lets unregistering succeed twice
// in a row, and lets the clean-up after a partial registration pass over what was never written.
bool Absent(LSTATUS status) {
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ||
         status == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// Stops at the first entry that fails and reports that entry's error; the result of the clean-up
// is dropped.
HRESULT WriteRegistration(const RegistryRoots& roots, const wchar_t* modulePath) {
  if (!modulePath) return E_INVALIDARG;
  for (const Entry& entry : kEntries) {
    const DWORD status = WriteEntry(roots, entry, modulePath);
    if (status != ERROR_SUCCESS) {
      // This removes all of the codec's keys, not just those written by this call, so a failed
      // repeat registration also takes away the earlier one.
      RemoveRegistration(roots);
      return HRESULT_FROM_WIN32(status);
    }
  }
  return S_OK;
}

// Carries on after a failure so that as much as possible is removed, and returns the first real
// error.
HRESULT RemoveRegistration(const RegistryRoots& roots) {
  LSTATUS first = ERROR_SUCCESS;
  for (const wchar_t* key : kOwnedKeys) {
    // Deletes the key with everything below it: for DECODER_KEY that includes InprocServer32,
    // Formats and Patterns.
    const LSTATUS status = RegDeleteTreeW(roots.classes, key);
    if (!Absent(status) && first == ERROR_SUCCESS) first = status;
  }
  // The kind map is the shell's key: only the codec's value goes.
  HKEY kindMap = nullptr;
  LSTATUS status = RegOpenKeyExW(roots.machine, KINDMAP_KEY, 0, KEY_SET_VALUE, &kindMap);
  if (status == ERROR_SUCCESS) {
    status = RegDeleteValueW(kindMap, VELLUM_WIC_EXTENSION);
    RegCloseKey(kindMap);
  }
  // status is the result of the delete or, if the key could not be opened, of the opening. Access
  // denied, 5, is returned as 0x80070005 unless an earlier error is already kept; a missing kind
  // map is no error.
  if (!Absent(status) && first == ERROR_SUCCESS) first = status;
  return first == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(first);
}

}  // namespace vellum::wic
