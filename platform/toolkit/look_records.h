#pragma once
// How items look: appearances, texture file names, and what the Object
// TOOLKIT reports as the visible look of a surface under a component path.

#include <optional>
#include <string>
#include <vector>

namespace standin {
namespace toolkit {

struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
};

// Names and labels at most PRO_NAME_SIZE - 1 characters; an empty name means
// "no appearance" to the plug-in.
struct Appearance {
    std::wstring name;   // the record's first text
    std::wstring label;  // the record's second text
    double ambient = 0;  // the record's first number
    double diffuse = 0;  // the record's second number
    Color color;
};

// A narrow texture file name, at most PRO_PATH_SIZE - 1 characters.
using TextureName = std::string;

// What the look of one surface is, as seen from the top model; each fault
// makes the matching Object TOOLKIT step fail.
struct VisibleLook {
    struct Look {
        double diffuse = 0;
        Color color;
        std::wstring label;
    };
    std::optional<Look> appearance;
    std::vector<std::wstring> textures;  // full file paths
    bool noPathObject = false;
    bool noSurfaceObject = false;
    bool wrongClass = false;
    bool noSelection = false;
};

}  // namespace toolkit
}  // namespace standin
