#pragma once
// Result codes, text buffers and the opaque handles shared by every area of
// the TOOLKIT surface.

#include <wchar.h>

// The TOOLKIT is a C library: its calls have C linkage in C++ code too, so a
// module binds them by their plain names.
#ifdef __cplusplus
#define PRO_BEGIN_C_DECLS extern "C" {
#define PRO_END_C_DECLS }
#else
#define PRO_BEGIN_C_DECLS
#define PRO_END_C_DECLS
#endif

typedef int ProError;

enum {
    PRO_TK_NO_ERROR = 0,
    PRO_TK_GENERAL_ERROR = -1,
    PRO_TK_BAD_INPUTS = -2,
    PRO_TK_USER_ABORT = -3,
    PRO_TK_E_NOT_FOUND = -4,
    PRO_TK_CONTINUE = -7,
    PRO_TK_BAD_CONTEXT = -8,
    PRO_TK_OUT_OF_MEMORY = -10,
};

typedef int ProBoolean;
#define PRO_B_FALSE 0
#define PRO_B_TRUE 1

// Sizes include the terminator. Wide text is wchar_t: one element per
// character, whatever the width of wchar_t.
#define PRO_NAME_SIZE 32
#define PRO_LINE_SIZE 81
#define PRO_PATH_SIZE 260

typedef wchar_t ProName[PRO_NAME_SIZE];
typedef wchar_t ProLine[PRO_LINE_SIZE];
typedef wchar_t ProPath[PRO_PATH_SIZE];
typedef char ProCharName[PRO_NAME_SIZE];
typedef char ProCharLine[PRO_LINE_SIZE];
typedef char ProCharPath[PRO_PATH_SIZE];

// Handles point at records the session owns; they stay valid until the
// session is reset.
typedef struct pro_model* ProMdl;
typedef ProMdl ProSolid;
typedef ProMdl ProAssembly;
typedef struct pro_verstamp* ProVerstamp;
typedef struct pro_selection* ProSelection;
typedef struct ui_cmd_command* uiCmdCmdId;

typedef double ProMatrix[4][4];
