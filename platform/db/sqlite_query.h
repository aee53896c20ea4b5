// TSQLiteQuery: a read-only data set over the result of one SQL statement
// on an SQLite database file.
//
//   TSQLiteQuery* q = new TSQLiteQuery(owner);
//   q->SetDatabaseName("/data/sales.db");
//   q->SetSQL("SELECT region, amount FROM sales WHERE year = :year");
//   q->ParamByName("year")->Value = 2024;
//   q->Open();
//
// The file is opened read-only and never created: a missing file fails to
// open, and so does a folder, FIFO, socket or device (":memory:" names
// SQLite's in-memory database). SQLite reads the file that this check
// opened and never opens it by name again (sqlite_checked_open.h); a read
// of it that fails is an EDatabaseError naming the file with the system's
// reason. Parameters (:name, @name or $name) are
// bound through SQLite's binding calls, never pasted into the text; every
// parameter of the statement needs a value (Null binds NULL; a date binds
// as the text DateTimeToSQLiteText gives). Field types come from the
// columns' declared types, and for computed columns from their first
// non-null value (sqlite_field_type.h). Errors arrive as EDatabaseError
// carrying SQLite's own message.
//
// Records are read as the statement steps: only the current one is held,
// so a result of any size takes the same memory. Moving backwards runs the
// statement again up to the wanted record; RecordCount runs it once more to
// count unless the end has been reached already, and so does typing a
// computed column whose first value is null. The statement and the database
// stay open while the data set is.
#pragma once

#include <memory>
#include <vector>

#include "platform/db/data_set.h"

struct sqlite3;
struct sqlite3_stmt;

class TParam {
 public:
  explicit TParam(const AnsiString& name) : Name(name) {}
  const AnsiString Name;
  // Unassigned until set.
  Variant Value;
};

class TSQLiteQuery : public TDataSet {
  ZERVA_CLASS(TSQLiteQuery, TDataSet)

  explicit TSQLiteQuery(TComponent* owner);
  ~TSQLiteQuery() override;

  const AnsiString& DatabaseName() const { return database_name_; }
  // REQUIRES: closed (EDatabaseError otherwise), as for SetSQL.
  void SetDatabaseName(const AnsiString& name);
  const AnsiString& SQL() const { return sql_; }
  void SetSQL(const AnsiString& sql);
  // The parameter of that name (case-insensitive, without its prefix),
  // created on first use. Open takes the values as they are then; later
  // changes apply at the next Open.
  TParam* ParamByName(const AnsiString& name);

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  int InternalMoveTo(int index) override;
  int GetRecordCount() override;
  bool GetFieldData(const TField* field, TFieldData& data) override;

 private:
  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using Database = std::unique_ptr<sqlite3, CloseDatabase>;
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
  // One column of the current record, as SQLite gave it.
  struct Value {
    int type = 0;  // SQLite storage class
    int64_t i = 0;
    double f = 0;
    AnsiString bytes;
  };

  Database open_database() const;
  Statement prepare(sqlite3* db) const;
  // Steps stmt; false at the end. EDatabaseError on an error.
  bool step(sqlite3* db, sqlite3_stmt* stmt) const;
  void copy_row();
  void describe();
  [[noreturn]] void sqlite_error(sqlite3* db) const;
  // EDatabaseError naming the file when the database's journal or log was
  // refused for not being a regular file, or 'Cannot read file "..."' with
  // the system's reason when db's last error is a failed read of the file;
  // else nothing.
  void raise_read_error(sqlite3* db) const;

  AnsiString database_name_;
  AnsiString sql_;
  std::vector<std::unique_ptr<TParam>> params_;
  std::vector<TParam> bound_;  // the values the open statement was given
  Database db_;
  Statement stmt_;
  std::vector<Value> row_;
  int position_ = -1;  // index of the record in row_, -1 before the first
  bool done_ = false;  // the statement has reached its end
  int count_ = -1;     // known record count, -1 until counted
};
