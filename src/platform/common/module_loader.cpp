// The window and the HTTP client of the program, taken from their modules when first needed.
#include <dlfcn.h>

#include <iostream>
#include <string>
#include <string_view>

#include "platform/common/curl_http_client.h"
#include "platform/common/game_run.h"
#include "version.h"

namespace zintaro::platform {
namespace {

// Beside the program in a build folder, else where an install puts the modules. A module loads
// its libraries without handing their symbols to anything else.
void* LoadModule(const char* name, std::string& error) {
  const std::string folder = ExecutableFolder();
  for (const std::string& path : {folder + "/" + name,
                                  folder + "/" + build::kModulesFromProgram + "/" + name}) {
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    const char* why = dlerror();
    if (error.empty() && why != nullptr) error = why;
  }
  return nullptr;
}

template <typename Entry>
Entry FindEntry(const char* module, const char* entry, std::string& error) {
  void* handle = LoadModule(module, error);
  if (handle == nullptr) return nullptr;
  // The module stays loaded until the program ends: what it made may live as long.
  void* symbol = dlsym(handle, entry);
  if (symbol == nullptr) error = std::string(module) + " has no " + entry;
  return reinterpret_cast<Entry>(symbol);
}

// Stands in when the HTTP module cannot be loaded: the exchange fails as on a dead network.
class NoHttpClient : public HttpClient {
 public:
  bool OpenServer(std::string_view, uint16_t) override { return false; }
  bool Request(std::string_view) override { return false; }
  std::string_view Reply() const override { return {}; }
  void Cancel() override {}
  void CloseHandles() override {}
};

}  // namespace

int RunDesktop(const CommandLine& line, const GameFolders& folders) {
  std::string error;
  const auto entry = FindEntry<DesktopEntry>(kDesktopModule, kDesktopEntry, error);
  if (entry == nullptr) {
    std::cerr << "zintaro: cannot open a window: " << error << "\n";
    return 1;
  }
  return entry(&line, &folders);
}

std::unique_ptr<HttpClient> CreateHttpClient(const HttpOptions& options) {
  static std::string error;
  static const HttpEntry entry = FindEntry<HttpEntry>(kHttpModule, kHttpEntry, error);
  if (entry == nullptr) {
    std::cerr << "zintaro: no HTTP client: " << error << "\n";
    return std::make_unique<NoHttpClient>();
  }
  return std::unique_ptr<HttpClient>(entry(&options));
}

}  // namespace zintaro::platform
