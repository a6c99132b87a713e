#pragma once
// The renderer's major version, formatted into command names and the
// settings file name.

constexpr int kVelloraMajorVersion = 9;
