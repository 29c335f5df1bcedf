// Native backend: modules through the dynamic loader.
#include "platform/module.h"

#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"

namespace plat {

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  // dladdr returns 0 when the address lies in no loaded object; a null address gets the same empty
  // answer without asking.
  if (!address || dladdr(address, &info) == 0) return {};
  const char* name = info.dli_fname;
  // The loader names the main program by the text it was started with.
  if (!name || !*name || std::strcmp(name, program_invocation_name) == 0) {
    // /proc/self/exe links to the running executable; readlink writes no NUL, so the string is
    // built from the returned length.
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) return std::string(buffer, static_cast<std::size_t>(length));
    // When readlink fails, an empty name or the invocation name still goes on to FullPath; only a
    // null name gives up.
    if (!name) return {};
  }
  return FullPath(name);
}

void* FindInMainProgram(std::string_view name) {
  // Opened once, on the first call; the handle of the null path makes dlsym search the main
  // program and the objects in its global scope.
  static void* program = dlopen(nullptr, RTLD_NOW);
  if (!program) return nullptr;
  return dlsym(program, std::string(name).c_str());
}

Library::~Library() { Unload(); }

bool Library::Load(const std::string& path, std::string& error) {
  // The old handle is released first, so after a failed load the object holds none.
  Unload();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* text = dlerror();
    error = text ? text : "cannot load " + path;
    return false;
  }
  return true;
}

void* Library::Find(std::string_view name) const {
  if (!handle_) return nullptr;
  return dlsym(handle_, std::string(name).c_str());
}

void Library::Unload() {
  if (handle_) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

std::map<std::string, std::string> ReadVersionResource(const std::string& modulePath) {
  std::map<std::string, std::string> entries;
  // The library stays loaded only while `module` lives; the entries are copied into strings before
  // it unloads at return.
  Library module;
  std::string error;
  if (!module.Load(modulePath, error)) return entries;
  const char* text = static_cast<const char*>(module.Find("OrvaneVersionResource"));
  if (!text) return entries;
  // "path=value" texts, each ending with a NUL; an empty text ends the list.
  for (std::size_t length; (length = std::strlen(text)) != 0; text += length + 1) {
    std::string_view item(text, length);
    auto equals = item.find('=');
    if (equals == std::string_view::npos) continue;
    entries.insert_or_assign(std::string(item.substr(0, equals)),
                             std::string(item.substr(equals + 1)));
  }
  return entries;
}

}  // namespace plat
