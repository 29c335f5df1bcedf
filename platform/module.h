// Loadable modules: finding a module's own path, binding functions by name,
// and the version resource.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace plat {

// Full path of the module (shared library or program) that contains
// `address` (pass the address of a function of that module).
std::string ModulePathOf(const void* address);

// The address of an exported function of the process's main program, or null.
void* FindInMainProgram(std::string_view name);

// A loaded library; unloads on destruction.
class Library {
 public:
  Library() = default;
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Loads the library at `path`; false with an error text on failure.
  bool Load(const std::string& path, std::string& error);
  void* Find(std::string_view name) const;
  bool IsLoaded() const { return handle_ != nullptr; }
  void Unload();

 private:
  void* handle_ = nullptr;
};

// The version resource of a module file, as its query paths give it:
// "\VarFileInfo\Translation" -> "040C04E4" (language and code page, eight
// upper-case hex digits), "\StringFileInfo\040C04E4\ProductName" -> text,
// and so on. Empty when the file has no version resource.
//
// Win32 backend: the file's real version resource. Native backend: the
// module's exported symbol "OrvaneVersionResource" (a NUL-separated list of
// "path=value" texts ending with an empty text) read by loading the module.
std::map<std::string, std::string> ReadVersionResource(const std::string& modulePath);

}  // namespace plat
