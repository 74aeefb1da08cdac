/*
 * Locates a module file relative to the running executable, then loads it with the dynamic loader
 * to fetch one entry symbol. When any step fails, it reports the reason in words.
 */
#include "platform/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string_view>

namespace huemill::platform {
namespace {

// Where a module may lie, relative to the program's folder.
constexpr std::string_view kModulePlaces[] = {"", "../lib/huemill/"};

// The module's path; empty when it is in none of the places.
std::string FindModule(const std::string& file) {
  // readlink does not terminate the name, so its length bounds the view. A program path with no
  // '/' gives an empty folder, since npos + 1 is 0.
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  const std::string_view program(self, static_cast<std::size_t>(length));
  const std::string folder(program.substr(0, program.rfind('/') + 1));
  for (const std::string_view place : kModulePlaces) {
    std::string path = folder;
    path.append(place).append(file);
    if (::access(path.c_str(), R_OK) == 0) return path;
  }
  return {};
}

}  // namespace

void* FindModuleEntry(const std::string& file, const char* entry, std::string& whyNot) {
  const std::string path = FindModule(file);
  if (path.empty()) {
    whyNot = file + " is neither beside the program nor in ../lib/huemill/";
    return nullptr;
  }
  // RTLD_NOW resolves every symbol at load, so a module that lacks one of its libraries fails here
  // with dlerror's reason rather than later at a call. The handle is never closed.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    whyNot = ::dlerror();
    return nullptr;
  }
  void* symbol = ::dlsym(handle, entry);
  if (symbol == nullptr) whyNot = path + " is not one of this program's modules";
  return symbol;
}

}  // namespace huemill::platform
