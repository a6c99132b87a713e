#pragma once
// A dialog as readable text: its name and form, then every component in
// build order with its place and every property the plug-in set. Tests
// compare it with golden files; the host prints it so a person sees what the
// user would see.

#include <string>

#include "platform/toolkit/dialog_engine.h"

namespace standin {
namespace toolkit {

std::string snapshotDialog(const Dialog& dialog);

// The fourteen numbers of a grid place, in record order.
std::string placementText(const ProUIGridopts& grid);
// A name or text between double quotes, wide text as UTF-8.
std::string quotedText(const std::string& text);
std::string quotedText(const std::wstring& text);
// The shortest decimal text that reads back as the same double.
std::string shortestText(double value);

}  // namespace toolkit
}  // namespace standin
