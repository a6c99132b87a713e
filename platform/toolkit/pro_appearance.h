#pragma once
// Appearances and textures of surfaces and models, and the search that turns
// a texture file name into a full path.

#include "platform/toolkit/pro_model.h"

PRO_BEGIN_C_DECLS

// The appearance of an item. An empty name means the item has none.
typedef struct {
    double ambient;       // the record's first number
    double diffuse;       // the record's second number
    double color_rgb[3];  // red, green, blue, each nominally 0 to 1
    ProName name;         // first text
    ProName label;        // second text
} ProSurfaceAppearanceProps;

// The texture of an item: its image file name, narrow.
typedef struct {
    ProCharPath texture_name;
} ProSurfaceTextureProps;

// A surface item (type 5), a model's own item (ProMdlToModelitem), or null
// for the appearance Creo gives no item in particular. PRO_TK_E_NOT_FOUND
// when that item has no appearance (no texture).
ProError ProSurfaceAppearancepropsGet(ProModelitem* item, ProSurfaceAppearanceProps* properties);
ProError ProSurfaceTexturepropsGet(ProModelitem* item, ProSurfaceTextureProps* properties);

// The full path of a texture file name: the session's texture search first;
// a name holding a '\\' or '/' is a path already. PRO_TK_E_NOT_FOUND for a
// name that neither finds, or whose path does not fit the buffer.
ProError ProTexturePathGet(wchar_t* name, int search, int* index, ProPath path);

PRO_END_C_DECLS
