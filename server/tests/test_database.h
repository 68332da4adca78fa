// Test helpers: a fresh score database of either kind for one test, and PostgreSQL clusters.
//
// CTest starts one throwaway cluster for the whole run (postgres_cluster.sh up) and names its
// socket folder in a file; each test makes a database of its own on it, so tests run side by
// side. A test that stops and starts the database makes a private cluster instead.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "loopback_server.h"

namespace zintaro::server::testing {

enum class StoreKind { Sqlite, Postgres };

inline void PrintTo(StoreKind kind, std::ostream* out) {
  *out << (kind == StoreKind::Sqlite ? "SQLite" : "PostgreSQL");
}

inline std::string KindName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

inline std::string PostgresUri(const std::string& socketFolder, const std::string& database) {
  return "postgresql:///" + database + "?host=" + socketFolder + "&user=zintaro";
}

// Runs a fixed statement on a database; true when it succeeded.
inline bool RunSql(const std::string& uri, const std::string& sql) {
  PGconn* connection = PQconnectdb(uri.c_str());
  bool ok = PQstatus(connection) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    PQclear(result);
  }
  PQfinish(connection);
  return ok;
}

// The first column of every row a fixed query answers; empty on failure.
inline std::vector<std::string> QueryColumn(const std::string& uri, const std::string& sql) {
  std::vector<std::string> column;
  PGconn* connection = PQconnectdb(uri.c_str());
  if (PQstatus(connection) == CONNECTION_OK) {
    PGresult* result = PQexec(connection, sql.c_str());
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
      for (int row = 0; row < PQntuples(result); ++row) {
        column.push_back(PQgetvalue(result, row, 0));
      }
    }
    PQclear(result);
  }
  PQfinish(connection);
  return column;
}

// The socket folder of the run's cluster; empty when there is none.
inline std::string SharedCluster() {
  std::ifstream file(ZINTARO_POSTGRES_CLUSTER_FILE);
  std::string folder;
  std::getline(file, folder);
  return folder;
}

// An empty database on the run's cluster, dropped when the test ends.
class PostgresDatabase {
 public:
  PostgresDatabase() : folder(SharedCluster()) {
    static std::atomic<int> made{0};
    name = "test_" + std::to_string(getpid()) + "_" + std::to_string(made++);
    if (folder.empty() || !RunSql(Maintenance(), "CREATE DATABASE " + name)) folder.clear();
  }
  ~PostgresDatabase() {
    if (!folder.empty()) RunSql(Maintenance(), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  }
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  bool Made() const { return !folder.empty(); }
  std::string Uri() const { return PostgresUri(folder, name); }

 private:
  std::string Maintenance() const { return PostgresUri(folder, "postgres"); }

  std::string folder;
  std::string name;
};

inline constexpr const char* kNoCluster =
    "no PostgreSQL test cluster (PostgreSQL not installed, or the test run outside CTest)";

// An empty score database of the kind: a file in a scratch folder, or a PostgreSQL database.
class TestDatabase {
 public:
  explicit TestDatabase(StoreKind kindValue) : kind(kindValue) {
    if (kind == StoreKind::Postgres) postgres = std::make_unique<PostgresDatabase>();
  }

  bool Available() const { return kind == StoreKind::Sqlite || postgres->Made(); }
  // What --db takes.
  std::string Name() const {
    return kind == StoreKind::Sqlite ? dir.File("scores.db") : postgres->Uri();
  }

 private:
  StoreKind kind;
  TempDir dir;
  std::unique_ptr<PostgresDatabase> postgres;
};

// Tests run once for each store; the PostgreSQL run is skipped when there is no cluster.
class StoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (!database.Available()) GTEST_SKIP() << kNoCluster;
  }
  TestDatabase database{GetParam()};
};

// A cluster of the test's own in a scratch folder, for a test that stops and starts it.
class PrivateCluster {
 public:
  PrivateCluster() {
    std::string pattern = "/tmp/zintaro-pg-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    if (!Script("create")) folder.clear();
  }
  ~PrivateCluster() {
    if (!folder.empty()) Script("destroy");
  }
  PrivateCluster(const PrivateCluster&) = delete;
  PrivateCluster& operator=(const PrivateCluster&) = delete;

  bool Running() const { return !folder.empty(); }
  std::string Uri() const { return PostgresUri(folder, "postgres"); }
  bool Stop() { return Script("stop"); }
  bool Start() { return Script("start"); }

 private:
  bool Script(const std::string& verb) {
    const std::string command =
        std::string(ZINTARO_POSTGRES_CLUSTER_SCRIPT) + " " + verb + " " + folder;
    return std::system(command.c_str()) == 0;
  }

  std::string folder;
};

}  // namespace zintaro::server::testing
