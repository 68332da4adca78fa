// The score server's static files: which paths are served from the web folder, with what type
// and headers, and that nothing outside the folder is ever reached.
#include "static_files.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "loopback_server.h"

namespace zintaro::server {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Builds a small web folder on disk and asks for paths in it, first from StaticFiles directly and
// then through a running server. Write makes each file together with its parent folders. The
// folder holds pages, a hidden file and links that lead outside, and a secret file lies next to
// it, so a path that escaped would have something to find. Each test gets its own copy in a
// temporary folder.
void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A web folder beside a secret file, with a link out of the folder and a hidden file in it.
class WebFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    web = dir.File("web");
    Write(web + "/index.html", "<!doctype html>page");
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end and leave the file empty.
    Write(web + "/zintaro.wasm", std::string("\0asm", 4));
    Write(web + "/sub/index.html", "sub page");
    Write(web + "/.hidden", "hidden");
    Write(dir.File("secret.txt"), "secret");
    // One link leads to the secret file itself and the next to a folder that holds it, so links
    // are tried both as the last part of a path and in its middle.
    fs::create_symlink(dir.File("secret.txt"), web + "/out.txt");
    fs::create_symlink(dir.File(""), web + "/up");
  }

  TempDir dir;
  std::string web;
};

TEST_F(WebFolder, ServesFilesAndFolderIndexesWithTheirTypes) {
  const StaticFiles files(web);
  ASSERT_TRUE(files.Valid());
  struct Case {
    const char* path;
    const char* body;
    const char* type;
  };
  // A folder answers with its index whether or not the path ends in a slash, and a doubled slash
  // counts as one.
  const Case cases[] = {
      {"/", "<!doctype html>page", "text/html; charset=utf-8"},
      {"/index.html", "<!doctype html>page", "text/html; charset=utf-8"},
      {"//index.html", "<!doctype html>page", "text/html; charset=utf-8"},
      {"/sub", "sub page", "text/html; charset=utf-8"},
      {"/sub/", "sub page", "text/html; charset=utf-8"},
  };
  for (const Case& c : cases) {
    const HttpResponse response = files.Get(c.path);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.body, c.body) << c.path;
    EXPECT_EQ(response.contentType, c.type) << c.path;
  }
  const HttpResponse wasm = files.Get("/zintaro.wasm");
  EXPECT_EQ(wasm.body, std::string("\0asm", 4));
  EXPECT_EQ(wasm.contentType, "application/wasm");
  // The header tells browsers to keep to the given type and not guess another from the content.
  EXPECT_NE(std::find(wasm.headers.begin(), wasm.headers.end(),
                      std::pair<std::string, std::string>("X-Content-Type-Options", "nosniff")),
            wasm.headers.end());
}

TEST_F(WebFolder, NothingOutsideTheFolderNorHiddenIsFound) {
  const StaticFiles files(web);
  // Some of these would stay inside the folder if resolved, such as "/./index.html", but dot parts
  // are refused wherever they lead. A path without a leading slash is refused too, as is the empty
  // one.
  for (const char* path : {"/../secret.txt", "/sub/../../secret.txt", "/./index.html",
                           "/out.txt", "/up/secret.txt", "/.hidden", "/missing.js",
                           "/sub\\..\\..\\secret.txt", "index.html", ""}) {
    const HttpResponse response = files.Get(path);
    EXPECT_EQ(response.status, 404) << path;
    // The word is both the secret file's text and part of some paths, so a reply that repeated the
    // path would fail here as well.
    EXPECT_EQ(response.body.find("secret"), std::string::npos) << path;
  }
  // The 15 characters are "/index.html", a zero byte and ".js". Cut off at the zero byte, the path
  // would name a file that exists.
  EXPECT_EQ(files.Get(std::string_view("/index.html\0.js", 15)).status, 404);
  // A missing folder makes the object invalid, and so does a path that is a file.
  EXPECT_FALSE(StaticFiles(dir.File("missing")).Valid());
  EXPECT_FALSE(StaticFiles(dir.File("secret.txt")).Valid());
}

TEST(ContentTypes, FollowTheNamesEnding) {
  EXPECT_EQ(ContentTypeOf("zintaro.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(ContentTypeOf("zintaro.data"), "application/octet-stream");
  EXPECT_EQ(ContentTypeOf("notes"), "application/octet-stream");
  // Only the last ending counts, so the "wasm" in the middle has no effect. Unknown endings and
  // names without one get the general binary type.
  EXPECT_EQ(ContentTypeOf("x.wasm.txt"), "text/plain; charset=utf-8");
}

TEST_F(WebFolder, TheServerGivesThePageAndTheScriptOnOneOrigin) {
  ServerSettings settings = testing::TestSettings();
  settings.webFolder = web;
  // The score database lies beside the web folder, not in it.
  testing::LoopbackServer server(dir.File("scores.db"), settings);
  ASSERT_TRUE(server.Ready());
  httplib::Client client("127.0.0.1", server.Port());
  client.set_read_timeout(5);
  const httplib::Result page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<!doctype html>page");
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  // With no-cache a browser may keep the page but must ask the server again before using it.
  EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");
  // A path the server decodes first still cannot climb out.
  const httplib::Result climb = client.Get("/%2e%2e/secret.txt");
  ASSERT_TRUE(climb);
  // "%2e%2e" decodes to "..", so the check has to hold for the decoded path, not just for the text
  // as sent.
  EXPECT_EQ(climb->status, 404);
  // The web folder must not hide the score script, which still answers on the same port.
  EXPECT_EQ(testing::Post(server.Port(), testing::FetchTarget()).status, 200);
  // Without a web folder nothing but the script is there.
  testing::LoopbackServer plain(dir.File("plain.db"));
  ASSERT_TRUE(plain.Ready());
  httplib::Client other("127.0.0.1", plain.Port());
  const httplib::Result none = other.Get("/");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
}

}  // namespace
}  // namespace zintaro::server
