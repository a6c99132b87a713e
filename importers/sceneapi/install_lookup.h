#pragma once
// Finding the renderer's installation in the registry, reading its values,
// starting the renderer, and the small path helpers around them.
//
// An installation is a key "Vellora N" (or the key named by
// "VelloraVersion") below "SOFTWARE\Corvan\" in HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE, whose "BinName" names a file that opens and whose
// "ResourceFolder" is a directory. Nothing is cached: every call looks
// again. Nothing here throws or reports a message.
//
// Out keys: whenever a function hands a key to an out key, a key that the
// out key held before is closed first, so pass null or a key you own.

#include <cstdint>
#include <string>

#include "platform/windows/win_services.h"

// The key below which every installation lives, in both hives.
inline constexpr wchar_t install_base_key[] = L"SOFTWARE\\Corvan\\";

// Result codes of the lookup.
inline constexpr LONG kInstallFound = 0;
inline constexpr LONG kInstallNotFound = ERROR_NOT_FOUND;  // 1168

// Buffer sizes in wide characters of the registry text reads.
inline constexpr size_t kRegistryTextChars = 1024;  // base key values, acceptance test
inline constexpr size_t kInstallValueChars = 260;   // BinFolder, BinName, ResourceFolder
inline constexpr size_t kPortTextChars = 256;       // ports stored as text

// The installation with the highest major version in [min_major,
// max_major] of both hives (HKEY_CURRENT_USER wins a tie). kInstallFound
// with an open key that the caller closes, or kInstallNotFound with both
// outputs untouched.
LONG find_install_key(HKEY& key, int& major, int min_major, int max_major);

// Opens `key_path` below `hive` and accepts it when its "BinName" file
// opens and its "ResourceFolder" is a directory: kInstallFound with the key
// left open in `key`; otherwise kInstallNotFound and `key` null.
LONG check_install_key(const std::wstring& key_path, HKEY hive, HKEY& key);

// Route 1: the version taken from the "VelloraActivePath" text (-1 when it
// holds none); the version is not checked against any range here.
LONG find_key_from_active_path(HKEY hive, HKEY& key, int& major);
// Route 2: the key named by "VelloraVersion"; its version is the number
// after the first blank and must be above 0.
LONG find_key_from_version_value(HKEY hive, HKEY& key, int& major);
// Route 3: "Vellora N" for N from max_major down to min_major; the first
// accepted one.
LONG find_key_by_scan(HKEY hive, int min_major, int max_major, HKEY& key, int& major);

// The installation's values; empty when no installation is found, the value
// is missing, or it does not fit kInstallValueChars - 1 characters.
// read_bin_folder also sets `major` when an installation is found.
std::wstring read_bin_folder(int& major, int min_major, int max_major);
std::wstring read_bin_name(int min_major, int max_major);
std::wstring read_resource_folder(int min_major, int max_major);

// Results of read_live_link_ports.
inline constexpr int kPortsRead = 0;
inline constexpr int kLastPortMissing = -1;
inline constexpr int kFirstPortMissing = -2;
inline constexpr int kNoInstallation = -3;

// The live-link port range "LiveLinkPort".."LiveLinkMaxPort" (inclusive),
// each a DWORD or a decimal text. A port is written only when it was read.
int read_live_link_ports(int& first_port, int& last_port, int min_major, int max_major);

// Starts the installation's "BinName" program and lets it run on its own;
// true when the process was created.
bool launch_renderer(int min_major, int max_major);

// a, one backslash, b (always exactly one inserted).
std::wstring join_path(const std::wstring& a, const std::wstring& b);
// The file opens for reading (a directory does not).
bool file_exists(const std::wstring& path);
bool is_directory(const std::wstring& path);
// The size in bytes; 0 when the file cannot be opened.
uint64_t file_size(const std::wstring& path);
