/*
 * Runs the query class against a real database file in the temporary folder. The helper keeps its
 * own writable connection, with which tests create tables and rows, while the query opens the same
 * file by name and can only read it. A test sets the SQL text and parameters while the query is
 * closed, opens it, and then moves through the records as in any other data set. Field types come
 * from the declared column types or, for columns without one, from the values found. Failures
 * surface as EDatabaseError, either at Open or when a value is read.
 */
#include "platform/db/sqlite_query.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/classes/string_list.h"
#include "platform/db/db_error.h"
#include "platform/db/sqlite_field_type.h"

namespace {

// A database file in the temporary folder, removed afterwards.
class TempDatabase {
 public:
  // mkstemp creates the file to claim a unique name, and the descriptor is closed at once because
  // only the name is needed. SQLite takes a file of zero bytes as an empty database, so opening it
  // works without the flag that creates files.
  TempDatabase() {
    std::string path = (std::filesystem::temp_directory_path() / "zerva_db_XXXXXX").string();
    int fd = mkstemp(path.data());
    if (fd >= 0) close(fd);
    path_ = path;
    sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  }
  ~TempDatabase() {
    sqlite3_close(db_);
    std::remove(path_.c_str());
  }
  // A failing statement is reported as a test failure with SQLite's message. SQLite allocates that
  // message, so it has to be released with sqlite3_free.
  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << error;
      sqlite3_free(error);
    }
  }
  const std::string& path() const { return path_; }

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
};

class SQLiteQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The columns cover the declared types, and the last has none. The second row stores its day
    // as a Julian day number and its time with a "T" and no seconds, so one column mixes storage
    // forms; the third row is mostly null.
    db.exec(
        "CREATE TABLE sales(id INTEGER, region VARCHAR(6), amount REAL, qty SMALLINT, day DATE, at DATETIME,"
        " note TEXT, flag BOOLEAN, price DECIMAL(10,2), code NCHAR(4), raw BLOB, odd);"
        "INSERT INTO sales VALUES(1, 'North', 10.5, 3, '2024-02-29', '2024-02-29 13:45:30.250', 'first', 1,"
        " 9.99, 'ab', x'0001', 5);"
        "INSERT INTO sales VALUES(2, 'South', 20, NULL, 2460369.5, '2024-03-01T08:00', NULL, 0, 1, NULL, NULL, 'x');"
        "INSERT INTO sales VALUES(3, 'East', NULL, -4, NULL, NULL, 'third', NULL, NULL, NULL, NULL, NULL);");
    q->SetDatabaseName(db.path());
  }
  void open(const char* sql) {
    q->SetSQL(sql);
    q->Open();
  }
  TField* f(const char* name) const { return q->FieldByName(name); }
  // Returns the message of a failing Open, or "no error". It closes the query first, because the
  // SQL text cannot be changed while it is open. After a failure the query must be inactive; after
  // a success it stays open, so the caller can go on to read the records.
  AnsiString error_of(const char* sql) {
    q->Close();
    q->SetSQL(sql);
    try {
      q->Open();
    } catch (const EDatabaseError& e) {
      EXPECT_FALSE(q->Active());
      return e.Message;
    }
    return "no error";
  }

  // Members are destroyed in reverse order, so the query goes before the database it reads is
  // closed and its file removed. Swapping the two would turn that round.
  TempDatabase db;
  TOwnedPtr<TSQLiteQuery> q{new TSQLiteQuery(nullptr)};
};

TEST_F(SQLiteQueryTest, FieldsFollowDeclaredTypes) {
  open("SELECT * FROM sales");
  struct Case {
    const char* name;
    TFieldType type;
    int size;
  };
  // Only the sized text types carry a size; the precision in DECIMAL(10,2) is not passed on. The
  // column "odd" has no declared type and becomes ftLargeint from its first value, the integer 5.
  const Case cases[] = {{"id", ftInteger, 0},  {"region", ftString, 6}, {"amount", ftFloat, 0},
                        {"qty", ftSmallint, 0}, {"day", ftDate, 0},      {"at", ftDateTime, 0},
                        {"note", ftMemo, 0},    {"flag", ftBoolean, 0},  {"price", ftBCD, 0},
                        {"code", ftWideString, 4}, {"raw", ftBlob, 0},   {"odd", ftLargeint, 0}};
  ASSERT_EQ(q->FieldCount(), 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f(c.name)->DataType(), c.type);
    EXPECT_EQ(q->FieldDefs()->Find(c.name)->Size(), c.size);
  }
}

TEST_F(SQLiteQueryTest, ReadsValuesAndNulls) {
  open("SELECT * FROM sales ORDER BY id");
  EXPECT_EQ(f("region")->AsString(), "North");
  EXPECT_EQ(f("amount")->AsFloat(), 10.5);
  EXPECT_EQ(f("qty")->AsInteger(), 3);
  EXPECT_EQ(f("day")->AsDateTime().Val, EncodeDate(2024, 2, 29).Val);
  EXPECT_EQ(f("at")->AsDateTime().Val, EncodeDate(2024, 2, 29).Val + EncodeTime(13, 45, 30, 250).Val);
  EXPECT_TRUE(f("flag")->AsBoolean());
  EXPECT_EQ(f("price")->AsCurrency(), Currency::FromRaw(99900));
  EXPECT_EQ(f("code")->AsString(), "ab");
  EXPECT_EQ(f("raw")->AsString(), AnsiString("\0\1", 2));
  // Six characters, the declared length, and the terminator.
  char region[7];
  ASSERT_TRUE(f("region")->GetData(region));
  EXPECT_STREQ(region, "North");

  q->Next();
  EXPECT_TRUE(f("qty")->IsNull());
  // The buffer is merely a place to point at, since a null value is reported by the result and not
  // written.
  EXPECT_FALSE(f("qty")->GetData(region));
  EXPECT_EQ(f("amount")->AsFloat(), 20.0);                           // an integer in a REAL column
  EXPECT_EQ(f("day")->AsDateTime().Val, EncodeDate(2024, 2, 29).Val);  // a Julian day number
  EXPECT_EQ(f("at")->AsDateTime().Val, EncodeDate(2024, 3, 1).Val + 8.0 / 24);
  EXPECT_FALSE(f("flag")->AsBoolean());
  EXPECT_TRUE(f("note")->IsNull());

  q->Next();
  EXPECT_TRUE(f("amount")->IsNull());
  EXPECT_EQ(f("amount")->AsFloat(), 0.0);
  EXPECT_TRUE(VarIsNull(f("day")->AsVariant()));
  EXPECT_EQ(f("qty")->AsInteger(), -4);
}

TEST_F(SQLiteQueryTest, MovesBackwardsAndCounts) {
  open("SELECT id FROM sales ORDER BY id");
  EXPECT_EQ(q->RecordCount(), 3);  // counted before the end was reached
  q->Next();
  q->Next();
  // Going back has to work although SQLite itself steps through results only forwards.
  q->Prior();
  EXPECT_EQ(f("id")->AsInteger(), 2);
  EXPECT_EQ(q->RecNo(), 2);
  q->Last();
  EXPECT_EQ(f("id")->AsInteger(), 3);
  EXPECT_TRUE(q->Eof());
  q->Next();
  EXPECT_EQ(f("id")->AsInteger(), 3);  // the last record stays readable at the end
  q->First();
  EXPECT_EQ(f("id")->AsInteger(), 1);
  EXPECT_TRUE(q->Bof());
  EXPECT_EQ(q->MoveBy(2), 2);
  EXPECT_EQ(q->MoveBy(-1), -1);
  EXPECT_EQ(f("id")->AsInteger(), 2);

  // The helper below sets new SQL text, which an open query refuses.
  q->Close();
  open("SELECT id FROM sales WHERE id > 99");
  EXPECT_TRUE(q->IsEmpty());
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->RecordCount(), 0);
}

TEST_F(SQLiteQueryTest, ParametersAreBoundNotPasted) {
  // The prefixes :, @ and $ all mark a named parameter. The name is looked up without its prefix
  // and ignoring case, so "ID" finds @id.
  q->SetSQL("SELECT id FROM sales WHERE region = :region OR id = @id ORDER BY id");
  q->ParamByName("region")->Value = "South";
  q->ParamByName("ID")->Value = 3;
  q->Open();
  q->ParamByName("region")->Value = "West";  // applies at the next Open only
  EXPECT_EQ(q->RecordCount(), 2);
  EXPECT_EQ(f("id")->AsInteger(), 2);
  q->Close();

  // Bound as a value, this text is merely compared with the regions and matches none; pasted into
  // the statement, it would make the condition true for every row. The null id adds no rows
  // either, since a comparison with NULL is never true in SQL.
  q->ParamByName("region")->Value = "x' OR '1'='1";
  q->ParamByName("id")->Value = Null();
  q->Open();
  EXPECT_TRUE(q->IsEmpty());
  q->Close();

  // A date binds as the text SQLite's date columns hold.
  q->SetSQL("SELECT id FROM sales WHERE day = $day AND at >= :from AND amount > :min");
  // Matches the first row only: the second holds the same day as a Julian day number, and SQLite
  // never finds a number equal to a text.
  q->ParamByName("day")->Value = EncodeDate(2024, 2, 29);
  q->ParamByName("from")->Value = EncodeDate(2024, 2, 29).Val + EncodeTime(13, 45, 30, 0).Val;
  q->ParamByName("min")->Value = 10.25;
  // The helper closes the query and sets the same text again, so this also shows that parameter
  // values survive both.
  EXPECT_EQ(error_of(q->SQL().c_str()), "no error");
  EXPECT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(f("id")->AsInteger(), 1);

  // A parameter that was never given a value is an error, unlike one set to Null.
  EXPECT_EQ(error_of("SELECT id FROM sales WHERE id = :missing"), "No value for parameter 'missing'");
  EXPECT_EQ(error_of("SELECT id FROM sales WHERE id = ?"), "Parameter 1 has no name; use :name parameters");
}

TEST_F(SQLiteQueryTest, ReportsSQLiteErrorsClearly) {
  EXPECT_EQ(error_of("SELECT * FROM nope"), "SQL error: no such table: nope");
  EXPECT_EQ(error_of("SELEC 1"), "SQL error: near \"SELEC\": syntax error");
  EXPECT_EQ(error_of("SELECT 1; SELECT 2"), "Only one SQL statement can be opened at a time");
  EXPECT_EQ(error_of("CREATE TABLE other(a)"), "The SQL statement returns no records");
  EXPECT_EQ(error_of("  -- nothing\n"), "No SQL statement available");
  // Whatever follows the semicolon counts as a second statement only if it holds SQL, so a comment
  // is accepted here. A text of nothing but comments, as above, counts as no statement at all.
  EXPECT_EQ(error_of("SELECT 1;  -- trailing comment"), "no error");
  // RETURNING gives this INSERT result columns, so it is not turned away as a statement without
  // records. It is the read-only connection that stops it, when the statement runs.
  EXPECT_EQ(error_of("INSERT INTO sales(id) VALUES(9) RETURNING id"),
            "SQL error: attempt to write a readonly database");

  q->SetName("Orders");
  EXPECT_EQ(error_of(""), "Orders: No SQL statement available");

  q->Close();
  open("SELECT 1");
  EXPECT_THROW(q->SetSQL("SELECT 2"), EDatabaseError);
}

TEST_F(SQLiteQueryTest, MissingOrForeignFileFailsWithoutCreatingOne) {
  std::string missing = db.path() + ".missing";
  q->SetDatabaseName(missing);
  AnsiString message = error_of("SELECT 1");
  EXPECT_EQ(message, "Cannot open file \"" + missing + "\". No such file or directory");
  // SQLite can create a missing file when it opens one, so a mistyped name could otherwise leave
  // an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(missing));

  std::string text_file = db.path() + ".txt";
  std::FILE* file = std::fopen(text_file.c_str(), "w");
  // The file must have contents: SQLite would take an empty one as a database without tables and
  // complain about the missing table instead.
  std::fputs("this is no database, only some text that is long enough to fill a header", file);
  std::fclose(file);
  q->SetDatabaseName(text_file);
  EXPECT_EQ(error_of("SELECT * FROM sales"), "SQL error: file is not a database");
  std::remove(text_file.c_str());

  q->SetDatabaseName("");
  EXPECT_EQ(error_of("SELECT 1"), "No database file name given");
}

TEST_F(SQLiteQueryTest, RefusesValuesTheFieldCannotHold) {
  // SQLite does not enforce declared types or lengths, so a table can hold values that the fields
  // made from its declarations cannot. Open still succeeds on such rows, and the error comes when
  // the field is read, leaving the other fields and records usable.
  db.exec("CREATE TABLE bad(n INTEGER, s SMALLINT, v VARCHAR(3), d DATE);"
          "INSERT INTO bad VALUES('abc', 70000, 'toolong', '29/02/2024');"
          "INSERT INTO bad VALUES(2.5, 1e300, 'ok', 'x');"
          "INSERT INTO bad VALUES('42', ' 7', 'ok', '2024-02-30');");
  open("SELECT * FROM bad");
  struct Case {
    const char* field;
    const char* message;
  };
  const Case first[] = {{"n", "'abc' is not a valid value for field 'n'"},
                        {"s", "70000 is not a valid value for field 's'. The allowed range is -32768 to 32767"},
                        {"v", "Value of field 'v' is longer than its size 3"},
                        {"d", "'29/02/2024' is not a valid value for field 'd'"}};
  for (const Case& c : first) {
    SCOPED_TRACE(c.field);
    try {
      f(c.field)->AsString();
      ADD_FAILURE();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message, c.message);
    }
  }
  q->Next();
  EXPECT_THROW(f("n")->AsInteger(), EDatabaseError);  // a fraction does not fit
  EXPECT_THROW(f("s")->AsInteger(), EDatabaseError);
  q->Next();
  EXPECT_EQ(f("n")->AsInteger(), 42);  // numeric text converts
  EXPECT_EQ(f("s")->AsInteger(), 7);
  EXPECT_THROW(f("d")->AsDateTime(), EDatabaseError);
}

TEST_F(SQLiteQueryTest, ComputedColumnsTakeTheTypeOfTheirFirstValue) {
  // Expressions have no declared type, so the query looks ahead for the first value that is not
  // null. The first group, East, has a null total, and the 10.5 of North makes the field ftFloat.
  // Column z never has a value and falls back to ftMemo, while region keeps its declared type.
  open("SELECT region, SUM(amount) AS total, COUNT(*) AS n, region || '!' AS r, NULL AS z, id, id"
       " FROM sales GROUP BY region ORDER BY region");
  EXPECT_EQ(f("region")->DataType(), ftString);
  EXPECT_EQ(f("total")->DataType(), ftFloat);  // null in the first row, 10.5 in the next
  EXPECT_EQ(f("n")->DataType(), ftLargeint);
  EXPECT_EQ(f("r")->DataType(), ftMemo);
  EXPECT_EQ(f("z")->DataType(), ftMemo);
  EXPECT_EQ(q->Fields(6)->FieldName(), "id_1");  // repeated names are made unique
  EXPECT_EQ(f("r")->AsString(), "East!");
  EXPECT_TRUE(f("total")->IsNull());
  q->Next();
  EXPECT_EQ(f("total")->AsFloat(), 10.5);
  EXPECT_EQ(f("n")->AsInteger(), 1);
}

TEST_F(SQLiteQueryTest, ClosedQueryDescribesItsFields) {
  // Asking a closed query for its names describes the statement without leaving the query open.
  // The alias gives the field its name, but the type still comes from the declaration of the
  // column behind it.
  q->SetSQL("SELECT id, region AS area FROM sales");
  TStringList names;
  q->GetFieldNames(&names);
  EXPECT_EQ(names.Text(), "id\r\narea\r\n");
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->FieldDefs()->Items(1)->DataType(), ftString);
}

TEST_F(SQLiteQueryTest, StreamsAMillionRows) {
  db.exec("CREATE TABLE big(i INTEGER, g INTEGER);"
          "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000000)"
          " INSERT INTO big SELECT i, i % 7 FROM c;");
  open("SELECT i, g FROM big");
  // The field is looked up once and belongs to the query, not to a record, so it shows the current
  // row after each Next.
  TField* i = f("i");
  int64_t sum = 0;
  int rows = 0;
  for (q->First(); !q->Eof(); q->Next()) {
    sum += i->AsInteger();
    ++rows;
  }
  EXPECT_EQ(rows, 1000000);
  // The sum of 1 to n is n(n + 1) / 2, here 500000500000, far beyond 32 bits, which is why the
  // total is an int64_t.
  EXPECT_EQ(sum, int64_t{500000500000});
  EXPECT_EQ(q->RecordCount(), 1000000);
  // Running past the end leaves the cursor on the last record, so its number equals the count.
  EXPECT_EQ(q->RecNo(), 1000000);
}

TEST(SQLiteFieldType, DeclaredNamesAndAffinity) {
  struct Case {
    const char* declared;
    TFieldType type;
    int size;
  };
  // Known names are matched ignoring case, and the rest follow SQLite's affinity rules, which look
  // for parts of the name in a fixed order. "FLOATING POINT" is an integer type because the INT in
  // "POINT" is tested before FLOA, and "STRINGY" contains none of the parts and ends as numeric,
  // here ftBCD. A VARCHAR with no length, or with one as large as 100000, becomes a memo.
  const Case cases[] = {
      {"INTEGER", ftInteger, 0},          {"int", ftInteger, 0},
      {"TINYINT", ftSmallint, 0},         {"bigint", ftLargeint, 0},
      {"UNSIGNED BIG INT", ftLargeint, 0}, {"Boolean", ftBoolean, 0},
      {"DOUBLE PRECISION", ftFloat, 0},   {"MONEY", ftCurrency, 0},
      {"DECIMAL(10,2)", ftBCD, 0},        {"date", ftDate, 0},
      {"TIME", ftTime, 0},                {"TIMESTAMP", ftDateTime, 0},
      {"varchar(40)", ftString, 40},      {"CHARACTER ( 8 )", ftString, 8},
      {"VARCHAR", ftMemo, 0},             {"VARCHAR(100000)", ftMemo, 0},
      {"NVARCHAR(12)", ftWideString, 12}, {"CLOB", ftMemo, 0},
      {"BLOB", ftBlob, 0},                {"MYINTEGER", ftLargeint, 0},
      {"FLOATING POINT", ftLargeint, 0},  {"STRINGY", ftBCD, 0},
      {"LONGTEXT", ftMemo, 0},            {"REALLY", ftFloat, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared);
    TSQLiteColumnType t = SQLiteDeclaredType(c.declared);
    EXPECT_EQ(t.Type, c.type);
    EXPECT_EQ(t.Size, c.size);
  }
  EXPECT_EQ(SQLiteComputedType(SQLITE_INTEGER).Type, ftLargeint);
  EXPECT_EQ(SQLiteComputedType(SQLITE_FLOAT).Type, ftFloat);
  EXPECT_EQ(SQLiteComputedType(SQLITE_BLOB).Type, ftBlob);
  EXPECT_EQ(SQLiteComputedType(SQLITE_NULL).Type, ftMemo);
}

}  // namespace
