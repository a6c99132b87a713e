#include "creo_plugin/TexturePath.h"

#include <vector>

bool searchTexturePath(const std::wstring& name, ProPath resolved) {
    // The search takes the name as writable text.
    std::vector<wchar_t> copy(name.begin(), name.end());
    copy.push_back(L'\0');
    int index = 0;
    if (ProTexturePathGet(copy.data(), 1, &index, resolved) != PRO_TK_NO_ERROR) return false;
    resolved[PRO_PATH_SIZE - 1] = L'\0';
    return true;
}
