#include "platform/modules.h"

#include <dlfcn.h>
#include <unistd.h>

namespace huemill::platform {

void* FindModuleEntry(const std::string& file, const char* entry, std::string& whyNot) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
  path = path.substr(0, path.rfind('/') + 1) + file;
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
