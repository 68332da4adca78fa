// The per-user store of device settings, kept in a small text file (or only in memory).
#pragma once

#include <map>
#include <string>

#include "machine/registry.h"

namespace zintaro::platform {

class RegistryFile : public Registry {
 public:
  // An empty path keeps the values in memory for the run only. The file is read afresh by every
  // operation and rewritten whole by every change, so two programs sharing it lose nothing of
  // each other's.
  explicit RegistryFile(std::string file);

  bool OpenKey(const std::string& key) override;
  bool CreateKey(const std::string& key) override;
  bool QueryValue(const std::string& key, const std::string& name, std::string& value) override;
  bool SetValue(const std::string& key, const std::string& name, const std::string& value) override;
  void BroadcastChange() override {}

  const std::string& Path() const { return path; }

 private:
  using Keys = std::map<std::string, std::map<std::string, std::string>>;

  void Read();
  bool Write() const;

  std::string path;
  Keys keys;
};

}  // namespace zintaro::platform
