// Registry access for the plug-in and the installer.
//
// The Win32 backend passes these calls to the system registry. The native
// backend keeps a file-backed store: one process-wide file whose path is set
// with SetRegistryFile (the stand-in host puts it in its data folder); without
// a file the store lives in memory only. Keys are paths below a root, written
// with "\" separators ("Software\Norvale\V2\Settings"); a leading "\" is
// ignored. Key and value names compare without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::registry {

enum class Root { kCurrentUser, kLocalMachine, kClassesRoot };

// Reads a DWORD value. Empty when the key or value is missing or not a DWORD.
std::optional<uint32_t> ReadDword(Root root, std::string_view key, std::string_view value);

// Reads a string value ("" names the key's default value). Empty when missing.
std::optional<std::string> ReadString(Root root, std::string_view key, std::string_view value);

// Writes a value, creating the key and its parents. False when the store cannot
// be written (the native file could not be saved); nothing is half-written.
bool WriteDword(Root root, std::string_view key, std::string_view value, uint32_t data);
bool WriteString(Root root, std::string_view key, std::string_view value, std::string_view data);

// Binary data (the system's REG_BINARY): the bytes as they are. Reading gives
// nothing when the key or value is missing or the value is of another type.
bool WriteBinary(Root root, std::string_view key, std::string_view value, std::string_view data);
std::optional<std::string> ReadBinary(Root root, std::string_view key, std::string_view value);

// True when the key exists.
bool KeyExists(Root root, std::string_view key);

// Creates the key and its parents; true when it exists afterwards.
bool CreateKey(Root root, std::string_view key);

// Deletes the key with every key and value below it. True when it is gone.
bool DeleteKeyTree(Root root, std::string_view key);

// Deletes one value; true when it is gone.
bool DeleteValue(Root root, std::string_view key, std::string_view value);

// Names of the direct sub-keys of a key, in stored order.
std::vector<std::string> SubKeys(Root root, std::string_view key);

// Native backend only: the file that backs the store. Loads it when it exists
// (otherwise the store starts empty and the file is written at the first
// change). An empty path returns to an empty in-memory store. Until this is
// first called, the environment variable ORVANE_REGISTRY_FILE names the file.
// No effect in the Win32 backend.
void SetRegistryFile(const std::string& path);

}  // namespace plat::registry
