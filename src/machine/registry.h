// The per-user store of device settings as the game sees it: named texts filed under keys.
#pragma once

#include <string>

namespace zintaro::platform {

// Named text values filed under keys such as "ControlPanel\Sounds\Keypress", kept per user
// across runs.
class Registry {
 public:
  virtual ~Registry() = default;

  // True when the key exists.
  virtual bool OpenKey(const std::string& key) = 0;
  // Makes the key exist; false when it cannot.
  virtual bool CreateKey(const std::string& key) = 0;
  // False when the key or the value does not exist.
  virtual bool QueryValue(const std::string& key, const std::string& name, std::string& value) = 0;
  // False when the key does not exist or the store cannot be written.
  virtual bool SetValue(const std::string& key, const std::string& name,
                        const std::string& value) = 0;
  // Tells the rest of the device that settings changed.
  virtual void BroadcastChange() = 0;
};

}  // namespace zintaro::platform
