#pragma once
// Creo's search for a texture image by its name.

#include <string>

#include "platform/toolkit/toolkit.h"

// The path Creo's texture search finds for `name`, terminated in `resolved`;
// false, with `resolved` not to be read, when the search finds nothing.
bool searchTexturePath(const std::wstring& name, ProPath resolved);
