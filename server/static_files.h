// The files of one folder served as they are: the game's web build, beside the score script.
#pragma once

#include <string>
#include <string_view>

#include "http_request.h"

namespace zintaro::server {

class StaticFiles {
 public:
  // `folder` must exist; Valid() says whether it does. Its real path is taken once, so a file
  // can be told apart from one that only seems to lie inside it.
  explicit StaticFiles(const std::string& folder);

  bool Valid() const { return !root.empty(); }

  // The answer to a GET of `path` (percent-decoded, from '/'): the file with its content type,
  // or a folder's index.html. A path with a "." or ".." part, a hidden name, a backslash or a
  // zero byte, and anything whose real path leaves the folder (a link out of it), is not found.
  HttpResponse Get(std::string_view path) const;

 private:
  std::string root;  // the folder's real path
};

// The content type of a served file by its name's ending; application/octet-stream for others.
std::string_view ContentTypeOf(std::string_view name);

}  // namespace zintaro::server
