#pragma once
/* The look an assembly gives a surface of one of its components, read
   through Object TOOLKIT behind a C interface. Object TOOLKIT is C++, bound
   by the C++ ABI of the compiler that built it; so in the plug-in as it
   ships the reading lives in a module of its own, built with that compiler
   and loaded at run time, and only C types cross: the record below, filled
   in place, and a result code. Nothing is thrown across. Elsewhere the
   reading is linked into the plug-in. */

#include <wchar.h>

#include "platform/toolkit/pro_asmcomp.h"
#include "platform/toolkit/pro_model.h"

/* Bytes of the label, terminator included: room for Creo's names of 31
   characters in any code page. */
#define VELLORA_LOOK_LABEL_BYTES 260
/* Characters of the texture path, terminator included: Creo's paths. */
#define VELLORA_LOOK_PATH_CHARS PRO_PATH_SIZE

typedef struct {
    double red;
    double green;
    double blue;
    double diffuse;
    /* The label in the ANSI code page as Object TOOLKIT gives it; one too
       long loses whole characters at its end. */
    char label[VELLORA_LOOK_LABEL_BYTES];
    /* The last texture shown that names an image; empty: none. A path too
       long for the buffer is passed over, since a cut one names another
       file. */
    wchar_t texturePath[VELLORA_LOOK_PATH_CHARS];
} VelloraAssemblyLook;

/* 1: an appearance is shown; colour, diffuse, label and texture path are
   written. 0: none is shown; only the texture path is written. -1: Object
   TOOLKIT failed; the record is not to be read. */
typedef int (*VelloraAssemblyLookRead)(const ProGeomitem* surface, const ProAsmcomppath* path,
                                       VelloraAssemblyLook* look);

/* The module beside the plug-in's DLL, and its one entry. */
#define VELLORA_LOOK_MODULE_NAME L"vellora_assembly_look.dll"
#define VELLORA_LOOK_ENTRY_NAME "vellora_read_assembly_look"

#if defined(_WIN32) && defined(VELLORA_LOOK_MODULE)
#define VELLORA_LOOK_ENTRY __declspec(dllexport)
#else
#define VELLORA_LOOK_ENTRY
#endif

PRO_BEGIN_C_DECLS

VELLORA_LOOK_ENTRY int vellora_read_assembly_look(const ProGeomitem* surface, const ProAsmcomppath* path,
                                                  VelloraAssemblyLook* look);

PRO_END_C_DECLS
