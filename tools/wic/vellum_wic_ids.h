/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * The identities of the VELLUM WIC codec: its container format, decoder class
 * and vendor, and the names WIC and the shell know it by. C and C++. */
#ifndef VELLUM_TOOLS_WIC_VELLUM_WIC_IDS_H_
#define VELLUM_TOOLS_WIC_VELLUM_WIC_IDS_H_

#include <guiddef.h>

/* {63C499BF-045E-43F6-868A-EBA85B72CAD0} */
DEFINE_GUID(GUID_ContainerFormatVellum, 0x63c499bf, 0x045e, 0x43f6, 0x86, 0x8a, 0xeb, 0xa8, 0x5b,
            0x72, 0xca, 0xd0);
/* {F31CB16A-8AC2-4FD0-AFFA-FCB313E0FE62} */
DEFINE_GUID(CLSID_VellumWicDecoder, 0xf31cb16a, 0x8ac2, 0x4fd0, 0xaf, 0xfa, 0xfc, 0xb3, 0x13, 0xe0,
            0xfe, 0x62);
/* {E5C1BDAD-0354-47C0-8C5A-E85F1732AE64} */
DEFINE_GUID(GUID_VendorVellum, 0xe5c1bdad, 0x0354, 0x47c0, 0x8c, 0x5a, 0xe8, 0x5f, 0x17, 0x32, 0xae,
            0x64);

#define VELLUM_WIC_DECODER_CLSID L"{F31CB16A-8AC2-4FD0-AFFA-FCB313E0FE62}"
#define VELLUM_WIC_CONTAINER_FORMAT L"{63C499BF-045E-43F6-868A-EBA85B72CAD0}"
#define VELLUM_WIC_VENDOR L"{E5C1BDAD-0354-47C0-8C5A-E85F1732AE64}"
#define VELLUM_WIC_FRIENDLY_NAME L"VELLUM Decoder"
#define VELLUM_WIC_EXTENSION L".vlm"
#define VELLUM_WIC_MIME_TYPE L"image/x-vellum"
/* The file type's class name, under which the shell finds its description. */
#define VELLUM_WIC_PROGID L"vellum.image"

#endif /* VELLUM_TOOLS_WIC_VELLUM_WIC_IDS_H_ */
