// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The storage of the codec's own GUIDs, which the headers only declare.
#include <initguid.h>

#include "vellum_wic_ids.h"
#include "wic_declarations.h"
