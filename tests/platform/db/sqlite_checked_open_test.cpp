// A query reads the database file that its check found, never a file put in
// that name's place afterwards: a FIFO swapped in between the check and
// SQLite's open neither blocks the query nor is read, and another database
// swapped in is not read either. SQLite's own files beside the database
// (the write-ahead log and its index) are still found by the database's
// name, and a FIFO in the place of one of them is not waited on.
//
// This program takes SQLite's sqlite3_open_v2 over (the query's only way
// into SQLite's open) so that the swap happens exactly between the two;
// every call passes on to SQLite's own.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "platform/db/db_error.h"
#include "platform/db/sqlite_query.h"

namespace {

// Runs once at the start of the next sqlite3_open_v2, then is cleared.
std::function<void()> before_sqlite_open;

}  // namespace

extern "C" int sqlite3_open_v2(const char* name, sqlite3** db, int flags, const char* vfs) {
  using open_v2 = int (*)(const char*, sqlite3**, int, const char*);
  static const auto sqlite_open_v2 = reinterpret_cast<open_v2>(::dlsym(RTLD_NEXT, "sqlite3_open_v2"));
  if (auto swap = std::exchange(before_sqlite_open, nullptr)) swap();
  return sqlite_open_v2(name, db, flags, vfs);
}

namespace {

namespace fs = std::filesystem;

class SQLiteCheckedOpen : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sqlite_checked_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  // A database at path whose table t holds the one value given; in WAL
  // mode, the value stays in the log (the writer is kept open).
  static sqlite3* make_database(const fs::path& path, int value, bool wal = false) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::string sql = std::string(wal ? "PRAGMA journal_mode=WAL;" : "") +
                            "CREATE TABLE t(v); INSERT INTO t VALUES(" + std::to_string(value) +
                            ");";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    if (wal) return db;
    sqlite3_close(db);
    return nullptr;
  }

  // A database in WAL mode whose value stays in the log, as a writer that
  // ended without closing it leaves it: the log and its index beside it,
  // and no connection in this process.
  static void leave_wal_database(const fs::path& path, int value) {
    const pid_t child = ::fork();
    if (child == 0) {
      make_database(path, value, true);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
  }

  // What a query of path's table reads, or its error, in a child process
  // that a wait for a FIFO's writer would not let end (killed after 20 s).
  static std::string query_in_child(const fs::path& path) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ends[0]);
      ::alarm(20);
      std::string result;
      try {
        TSQLiteQuery query(nullptr);
        query.SetDatabaseName(path.c_str());
        query.SetSQL("SELECT v FROM t");
        query.Open();
        result = std::string(query.FieldByName("v")->AsString());
      } catch (const Exception& e) {
        result = "error: " + std::string(e.Message);
      }
      const bool sent = ::write(ends[1], result.data(), result.size()) ==
                        static_cast<ssize_t>(result.size());
      ::_exit(sent ? 0 : 2);
    }
    ::close(ends[1]);
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
      result.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return result;
  }

  fs::path folder;
};

TEST_F(SQLiteCheckedOpen, AFileSwappedInAfterTheCheckIsNeverOpened) {
  const fs::path data = folder / "data.db";
  const struct {
    const char* name;
    std::function<void()> swap;
  } swaps[] = {
      {"a FIFO", [&] {
         ::mkfifo((folder / "feed").c_str(), 0600);
         fs::rename(folder / "feed", data);
       }},
      {"another database", [&] {
         make_database(folder / "other.db", 2);
         fs::rename(folder / "other.db", data);
       }},
  };
  for (const auto& s : swaps) {
    SCOPED_TRACE(s.name);
    make_database(data, 1);
    before_sqlite_open = s.swap;
    EXPECT_EQ(query_in_child(data), "1");
    before_sqlite_open = nullptr;
    fs::remove(data);
  }
}

// SQLite opens the rollback journal, the write-ahead log or the log's
// shared-memory index beside the database by its name: a FIFO there is
// refused at once, never waited on, and the error names it as every refused
// read does.
TEST_F(SQLiteCheckedOpen, AFifoInTheJournalsPlaceIsRefusedAndNamed) {
  const struct {
    const char* suffix;
    bool wal;
  } companions[] = {{"-journal", false}, {"-wal", true}, {"-shm", true}};
  for (const auto& c : companions) {
    SCOPED_TRACE(c.suffix);
    const fs::path data = folder / "data.db";
    const fs::path companion = folder / ("data.db" + std::string(c.suffix));
    sqlite3_close(make_database(data, 1, c.wal));
    ASSERT_FALSE(fs::exists(companion));
    ::mkfifo(companion.c_str(), 0600);
    EXPECT_EQ(query_in_child(data),
              "error: Cannot open file \"" + companion.string() +
                  "\". It is a FIFO (named pipe); a read takes only a regular file");
    fs::remove_all(folder);
    fs::create_directory(folder);
  }
}

// A journal, log or index whose name is a link is taken at the end of its
// links, as every file read by name is: a link to a regular file is
// followed, one to a FIFO is refused naming the FIFO. SQLite writes a log's
// index through the link, so another user's link in a folder that others
// may write is not followed, as a save does not follow it, and the error
// names the link.
TEST_F(SQLiteCheckedOpen, ALinkInTheJournalsPlaceIsTakenAtTheEndOfItsLinks) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs another user's link: run the tests as root";
  constexpr uid_t kOther = 65534;
  enum class Link { to_file, to_fifo, other_users };
  const std::string refused =
      "\". It is another user's symbolic link in a folder that others may write; a read does not follow it";
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    for (const Link link : {Link::to_file, Link::to_fifo, Link::other_users}) {
      SCOPED_TRACE(std::string(suffix) + " link " + std::to_string(static_cast<int>(link)));
      const bool wal = std::string(suffix) != "-journal";
      const fs::path data = folder / "data.db";
      const fs::path companion = folder / ("data.db" + std::string(suffix));
      const fs::path elsewhere = folder / "elsewhere";
      fs::create_directory(elsewhere);
      const fs::path end = elsewhere / ("end" + std::string(suffix));
      if (wal)
        leave_wal_database(data, 7);
      else
        make_database(data, 7);
      // A journal SQLite opens to see whether it is hot: not empty, and not
      // hot (its first byte zero).
      if (wal)
        fs::rename(companion, end);
      else
        std::ofstream(end.string()).put('\0');
      if (link == Link::to_fifo) {
        fs::remove(end);
        ::mkfifo(end.c_str(), 0600);
      }
      fs::create_symlink(end, companion);
      if (link == Link::other_users) {
        fs::permissions(folder, fs::perms(01777));
        ASSERT_EQ(::lchown(companion.c_str(), kOther, kOther), 0);
      }
      const std::string read = query_in_child(data);
      switch (link) {
        case Link::to_file:
          EXPECT_EQ(read, "7");
          break;
        case Link::to_fifo:
          EXPECT_EQ(read, "error: Cannot open file \"" + end.string() +
                              "\". It is a FIFO (named pipe); a read takes only a regular file");
          break;
        case Link::other_users:
          EXPECT_EQ(read, "error: Cannot open file \"" + companion.string() + refused);
          break;
      }
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
  }
}

TEST_F(SQLiteCheckedOpen, TheWriteAheadLogIsReadBesideTheDatabase) {
  const fs::path data = folder / "data.db";
  sqlite3* writer = make_database(data, 7, true);
  ASSERT_TRUE(fs::exists(folder / "data.db-wal"));
  EXPECT_EQ(query_in_child(data), "7");
  sqlite3_close(writer);
}

}  // namespace
