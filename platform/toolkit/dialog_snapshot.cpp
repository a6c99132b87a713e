/*
 * Renders a dialog as plain text for tests. A header line gives the dialog's source and whether it
 * can be resized. Then each component follows in build order, numbered from 1, with one indented
 * line for each property that has been set. Optional properties print only when present and flags
 * only when set, so the text shows what was configured rather than defaults. The quoting and
 * number helpers here are also used for the dialog engine's reports.
 */
#include "platform/toolkit/dialog_snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {

namespace {

template <typename Text>
std::string listText(const std::vector<Text>& entries) {
    std::string shown;
    // Entries are joined with ", " after the first, so the entries a and b give "a", "b", each in
    // quotes.
    for (const Text& entry : entries) shown += (shown.empty() ? "" : ", ") + quotedText(entry);
    return shown;
}

class Lines {
public:
    void add(const std::string& line) { out_ << "   " << line << "\n"; }
    template <typename Value, typename Show>
    void add(const std::string& label, const std::optional<Value>& value, Show show) {
        if (value) add(label + " " + show(*value));
    }
    std::ostringstream& out() { return out_; }

private:
    std::ostringstream out_;
};

std::string showInt(int value) { return std::to_string(value); }
std::string showDouble(double value) { return shortestText(value); }

void describeComponent(Lines& lines, const Component& c, std::size_t index) {
    lines.out() << index << ". " << kindName(c.kind) << " " << quotedText(c.name) << " in "
                << (c.layout.empty() ? std::string("the dialog") : "layout " + quotedText(c.layout)) << "\n";
    lines.add("grid " + placementText(c.grid));
    lines.add("text", c.text, [](const std::wstring& t) { return quotedText(t); });
    lines.add("help text", c.helpText, [](const std::wstring& t) { return quotedText(t); });
    if (c.unattachedLeft) lines.add("left side unattached");
    if (c.unattachedRight) lines.add("right side unattached");
    if (!c.enabled) lines.add("disabled");
    lines.add("input type", c.inputType, showInt);
    lines.add("digits", c.digits, showInt);
    lines.add("value", c.doubleValue, showDouble);
    lines.add("increment", c.increment, showDouble);
    lines.add("fast increment", c.fastIncrement, showDouble);
    lines.add("minimum", c.minDouble, showDouble);
    lines.add("maximum", c.maxDouble, showDouble);
    lines.add("length", c.length, showInt);
    // Slider bounds share the labels "minimum" and "maximum" with the spin box; the component's
    // heading line tells them apart.
    lines.add("minimum", c.minInteger, showInt);
    lines.add("maximum", c.maxInteger, showInt);
    lines.add("value", c.integerValue, showInt);
    lines.add("orientation", c.orientation, showInt);
    if (c.tracking) lines.add("tracking");
    if (c.checked) lines.add("set");
    lines.add("names", c.names, [](const std::vector<std::string>& n) { return listText(n); });
    lines.add("labels", c.labels, [](const std::vector<std::wstring>& l) { return listText(l); });
    if (!c.selectedNames.empty()) lines.add("selected " + listText(c.selectedNames));
    lines.add("maximum length", c.maxLength, showInt);
    // An input panel always shows its value, even when empty, because the value is not optional.
    if (c.kind == ComponentKind::InputPanel) lines.add("value " + quotedText(c.value));
    if (c.action.function != nullptr) {
        // One field holds either kind of action, so the label follows the component's kind.
        const char* which = c.kind == ComponentKind::PushButton ? "activate action" : "update action";
        lines.add(std::string(which) + (c.action.appData != nullptr ? " with app data" : " without app data"));
    }
}

}  // namespace

std::string snapshotDialog(const Dialog& dialog) {
    Lines lines;
    lines.out() << "dialog " << quotedText(dialog.name) << ": "
                << (dialog.resourceFile.empty() ? std::string("built in code") : "from " + quotedText(dialog.resourceFile))
                << (dialog.resizingDisabled ? ", resizing disabled" : ", resizable") << "\n";
    std::size_t index = 0;
    // The pre-increment numbers the components from 1.
    for (const Component& component : dialog.components) describeComponent(lines, component, ++index);
    return lines.out().str();
}

std::string quotedText(const std::string& text) { return "\"" + text + "\""; }

// Wide text is turned into narrow text by the session's describe before quoting.
std::string quotedText(const std::wstring& text) { return quotedText(describe(text.c_str())); }

std::string placementText(const ProUIGridopts& grid) {
    // Fourteen numbers, always in this order and separated by spaces, so two snapshots compare
    // field by field.
    const int numbers[] = {grid.row,         grid.column,        grid.horz_cells,  grid.vert_cells, grid.horz_resize,
                           grid.vert_resize, grid.attach_top,    grid.attach_bottom, grid.attach_left,
                           grid.attach_right, grid.top_offset,   grid.bottom_offset, grid.left_offset,
                           grid.right_offset};
    std::string shown;
    for (int number : numbers) shown += (shown.empty() ? "" : " ") + std::to_string(number);
    return shown;
}

std::string shortestText(double value) {
    char text[40];
    // Tries 1 to 17 significant digits and keeps the first text that reads back as the same
    // double. For 2.5, one digit gives "2", so it stops at "2.5". A NaN never compares equal and
    // ends with the 17-digit text.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

}  // namespace toolkit
}  // namespace standin
