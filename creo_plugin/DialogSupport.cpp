/*
 * Shared dialog helpers: the message file name, a grid placement every dialog uses and the
 * fetching of a keyed message into a line or straight onto a component.
 */
#include "creo_plugin/DialogSupport.h"

const wchar_t* const kMessageFile = L"vellora_plugin_msg.txt";

// Each component spans one row and horizontalCells columns, resizes both ways and is attached on
// all four sides.
ProUIGridopts gridAt(int row, int column, int horizontalCells) {
    ProUIGridopts grid;
    grid.row = row;
    grid.column = column;
    grid.horz_cells = horizontalCells;
    grid.vert_cells = 1;
    grid.horz_resize = 1;
    grid.vert_resize = 1;
    grid.attach_top = 1;
    grid.attach_bottom = 1;
    grid.attach_left = 1;
    grid.attach_right = 1;
    grid.top_offset = -1;
    grid.bottom_offset = -1;
    grid.left_offset = -1;
    grid.right_offset = -1;
    return grid;
}

void messageText(const char* key, ProLine line) {
    // Cleared first, so a key that ProMessageToBuffer cannot fill leaves an empty line.
    line[0] = L'\0';
    ProMessageToBuffer(line, kMessageFile, key);
}

void setMessageText(const char* dialog, const char* component,
                    ProError (*set)(const char*, const char*, const wchar_t*), const char* key) {
    ProLine line;
    messageText(key, line);
    set(dialog, component, line);
}
