/*
 * Runs one SQL statement on a read-only SQLite database and presents its rows as a data set.
 * Opening copies the parameters, opens the database, prepares the statement, reads the first row
 * and then derives the field definitions from both. Only the current row is held, in row_, and
 * GetFieldData converts its values to what each field stores. Moving forward steps the statement;
 * moving back resets it and steps again from the start. Counting and typing run statements of
 * their own, prepared from the same SQL and values, so that the main one keeps its place.
 */
#include "platform/db/sqlite_query.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/db/db_error.h"
#include "platform/db/sqlite_checked_open.h"
#include "platform/db/sqlite_date_time.h"
#include "platform/db/sqlite_field_type.h"
#include "platform/rtl/float_conversion.h"
#include "platform/rtl/format.h"
#include "support/pvarn/regular_file.h"
#include "support/pvarn/system_error.h"

ZERVA_PUBLISHED(TSQLiteQuery,
  Property("DatabaseName", &TSQLiteQuery::DatabaseName, &TSQLiteQuery::SetDatabaseName),
  Property("SQL", &TSQLiteQuery::SQL, &TSQLiteQuery::SetSQL))

namespace {

// The shortest text that reads back to the same double, with ".".
AnsiString float_text(double value) {
  // Large enough for every double: the longest shortest form, such as -2.2250738585072014e-308,
  // takes 24 characters, so the conversion cannot run out of room.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return AnsiString(buffer, result.ptr);
}

const TFormatSettings& sqlite_invariant_settings() {
  static const TFormatSettings settings;
  return settings;
}

bool is_date_type(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

}  // namespace

// With sqlite3_close_v2 a connection that still has statements lives on until the last of them is
// finalized.
void TSQLiteQuery::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void TSQLiteQuery::FinalizeStatement::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

TSQLiteQuery::TSQLiteQuery(TComponent* owner) : TDataSet(owner) {}

TSQLiteQuery::~TSQLiteQuery() = default;

void TSQLiteQuery::SetDatabaseName(const AnsiString& name) {
  CheckInactive();
  database_name_ = name;
}

void TSQLiteQuery::SetSQL(const AnsiString& sql) {
  CheckInactive();
  sql_ = sql;
}

// Creates the parameter when the name is new, so values can be set before the SQL is. The
// parameters are held by pointer, so a returned TParam stays valid while params_ grows. A name the
// SQL does not use is simply never looked up.
TParam* TSQLiteQuery::ParamByName(const AnsiString& name) {
  for (auto& param : params_)
    if (AnsiSameText(param->Name, name)) return param.get();
  params_.push_back(std::make_unique<TParam>(name));
  return params_.back().get();
}

// Returns only if neither cause applies, leaving the caller to raise its own error. The refusal is
// tested first because it names the companion file, while the second message names the database.
void TSQLiteQuery::raise_read_error(sqlite3* db) const {
  // A journal, log or index beside the database that is no regular file is
  // named as every refused read names its file.
  const std::string refusal = CompanionRefusal(db);
  if (!refusal.empty()) DatabaseError(AnsiString(refusal), this);
  // A read of the file that failed names it with the system's reason, as
  // every read of a file does.
  if (db && (sqlite3_extended_errcode(db) & 0xFF) == SQLITE_IOERR && sqlite3_system_errno(db) != 0)
    DatabaseError(
        AnsiString(pvarn::file_error::of_file(pvarn::file_error::step::read,
                                              pvarn::end_of_links(database_name_),
                                              sqlite3_system_errno(db))
                       .what()),
        this);
}

// Does not return. Call it before any other use of db, which could replace the error that SQLite
// keeps for the connection.
void TSQLiteQuery::sqlite_error(sqlite3* db) const {
  raise_read_error(db);
  DatabaseError(Format(SSQLError, {AnsiString(sqlite3_errmsg(db))}), this);
}

TSQLiteQuery::Database TSQLiteQuery::open_database() const {
  if (database_name_.empty()) DatabaseError(SNoDatabaseName, this);
  sqlite3* raw = nullptr;
  int rc;
  if (database_name_ == ":memory:") {
    // A read-only database in memory has no tables, but still serves queries that need none, such
    // as SELECT 1 + 1.
    rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READONLY, nullptr);
  } else {
    // SQLite reads the file that the check opened, never one opened by its
    // name again: it would wait for a FIFO's writer, and read a device as
    // an empty database. Without creating: a missing file is an error.
    int fd = -1;
    try {
      fd = pvarn::open_regular_file(database_name_, O_RDONLY);
    } catch (const pvarn::file_error& e) {
      DatabaseError(AnsiString(e.what()), this);
    }
    rc = OpenCheckedDatabase(database_name_, fd, &raw);
  }
  // Owned before rc is looked at: SQLite usually gives a handle even for a failed open, and it has
  // to be closed after its message is read.
  Database db(raw);
  if (rc != SQLITE_OK) {
    raise_read_error(raw);
    // Without a handle there is no connection to ask, so the text comes from the code alone.
    AnsiString message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    DatabaseError(Format(SCannotOpenDatabase, {database_name_, message}), this);
  }
  return db;
}

// Makes every statement of an opening: the main one, the counter and the probe. The result has all
// its parameters bound and has not been stepped.
TSQLiteQuery::Statement TSQLiteQuery::prepare(sqlite3* db) const {
  if (Trim(sql_).empty()) DatabaseError(SNoSQLStatement, this);
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, sql_.c_str(), -1, &raw, &tail);
  Statement stmt(raw);
  if (rc != SQLITE_OK) sqlite_error(db);
  // A text of nothing but comments compiles without error to no statement at all.
  if (!stmt) DatabaseError(SNoSQLStatement, this);
  // Whatever follows the first statement may only be blanks and comments.
  sqlite3_stmt* more = nullptr;
  // SQLite itself judges the rest: "SELECT 1; -- done" leaves nothing to compile, "SELECT 1;
  // SELECT 2" yields a second statement, and a rest that does not parse is refused as well.
  rc = sqlite3_prepare_v2(db, tail, -1, &more, nullptr);
  Statement more_holder(more);
  if (rc != SQLITE_OK || more) DatabaseError(SMultipleStatements, this);
  // Statements without result columns, such as INSERT or CREATE TABLE, are refused before they are
  // ever stepped.
  if (sqlite3_column_count(raw) == 0) DatabaseError(SNoResultSet, this);

  int count = sqlite3_bind_parameter_count(raw);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(raw, i);
    // Values are found by name, so "?" (which has no name) and "?5" (whose name starts with the
    // question mark) cannot be matched.
    if (!name || name[0] == '?') DatabaseError(Format(SUnnamedParam, {i}), this);
    const TParam* param = nullptr;
    // SQLite keeps the leading ':', '@' or '$' in the name, and name + 1 drops it. The match
    // ignores case although SQLite tells :id from :ID, so both take the same value.
    for (const TParam& p : bound_)
      if (AnsiSameText(p.Name, name + 1)) param = &p;
    // An empty variant means that no value was given and is an error; Null is a value and is bound
    // as NULL.
    if (!param || VarIsEmpty(param->Value)) DatabaseError(Format(SNoParamValue, {AnsiString(name + 1)}), this);
    const Variant& v = param->Value;
    switch (VarType(v)) {
      case varNull: rc = sqlite3_bind_null(raw, i); break;
      case varBoolean:
      case varShortInt:
      case varSmallint:
      case varInteger:
      case varByte:
      case varWord:
      case varLongWord:
      case varInt64: rc = sqlite3_bind_int64(raw, i, v.AsInt64()); break;
      case varSingle:
      case varDouble:
      case varCurrency:
      case varDecimal: rc = sqlite3_bind_double(raw, i, v.AsDouble()); break;
      case varDate: {
        AnsiString text = DateTimeToSQLiteText(v.AsDateTime());
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is gone
        // before the statement is stepped.
        rc = sqlite3_bind_text64(raw, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
      default: {
        AnsiString text = v.AsString();
        rc = sqlite3_bind_text64(raw, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      }
    }
    if (rc != SQLITE_OK) sqlite_error(db);
  }
  return stmt;
}

bool TSQLiteQuery::step(sqlite3* db, sqlite3_stmt* stmt) const {
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite_error(db);
}

// The values are copied because SQLite's text and blob pointers last only until the next step,
// reset or finalize.
void TSQLiteQuery::copy_row() {
  sqlite3_stmt* stmt = stmt_.get();
  for (size_t i = 0; i < row_.size(); ++i) {
    int column = static_cast<int>(i);
    Value& v = row_[i];
    // Asked before any value is fetched, as the type is no longer defined once a fetch has
    // converted the value. Each case then reads the value in its own class.
    v.type = sqlite3_column_type(stmt, column);
    switch (v.type) {
      case SQLITE_INTEGER: v.i = sqlite3_column_int64(stmt, column); break;
      case SQLITE_FLOAT: v.f = sqlite3_column_double(stmt, column); break;
      case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        v.bytes.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
        break;
      }
      case SQLITE_BLOB: {
        // A blob of length zero comes as a null pointer, which is replaced so that assign gets a
        // valid one.
        const char* blob = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        v.bytes.assign(blob ? blob : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
        break;
      }
      // A null leaves the previous row's contents in v, so v.type must be tested before the rest
      // is used.
      default: break;
    }
  }
}

// Needs the first row to have been tried: position_ is then 0, or -1 for an empty result.
void TSQLiteQuery::describe() {
  sqlite3_stmt* stmt = stmt_.get();
  size_t count = row_.size();
  // Storage class of the first non-null value of each column without a
  // declared type (SQLITE_NULL while unknown); -1 for the declared ones.
  std::vector<int> storage(count, -1);
  bool unknown = false;
  for (size_t i = 0; i < count; ++i) {
    const char* declared = sqlite3_column_decltype(stmt, static_cast<int>(i));
    if (declared && *declared) continue;
    // In an empty result the undeclared columns stay SQLITE_NULL and become memos; no probe is
    // run, as there are no rows to find a value in.
    storage[i] = position_ >= 0 ? row_[i].type : SQLITE_NULL;
    unknown = unknown || (position_ >= 0 && storage[i] == SQLITE_NULL);
  }
  if (unknown) {
    // Null in the first row: look further on with a statement of its own.
    Statement probe = prepare(db_.get());
    // Starts again at the first row and stops once every column has a type, so a column that is
    // null throughout costs a pass over the whole result.
    while (std::find(storage.begin(), storage.end(), SQLITE_NULL) != storage.end() &&
           step(db_.get(), probe.get())) {
      for (size_t i = 0; i < count; ++i)
        if (storage[i] == SQLITE_NULL) storage[i] = sqlite3_column_type(probe.get(), static_cast<int>(i));
    }
  }

  TFieldDefs* defs = FieldDefs();
  defs->BeginUpdate();
  defs->Clear();
  for (size_t i = 0; i < count; ++i) {
    int column = static_cast<int>(i);
    const char* column_name = sqlite3_column_name(stmt, column);
    AnsiString base = column_name ? column_name : "";
    AnsiString name = base;
    // Field names must be unique, so repeats get a number: a, a, a become a, a_1, a_2, and a
    // further a_1 becomes a_1_1.
    for (int n = 1; defs->IndexOf(name) >= 0; ++n) name = base + "_" + IntToStr(n);
    TSQLiteColumnType type =
        storage[i] < 0 ? SQLiteDeclaredType(sqlite3_column_decltype(stmt, column)) : SQLiteComputedType(storage[i]);
    defs->Add(name, type.Type, type.Size);
  }
  defs->EndUpdate();
}

void TSQLiteQuery::InternalOpen() {
  // Every statement of this opening (counting, typing) binds the same values.
  bound_.clear();
  // Copies, so that a parameter changed while the data set is open does not reach a count made
  // later.
  for (auto& param : params_) bound_.push_back(*param);
  Database db = open_database();
  Statement stmt = prepare(db.get());
  // The members are set only after both steps have succeeded; if prepare raises, the local handle
  // closes the database.
  db_ = std::move(db);
  stmt_ = std::move(stmt);
  row_.assign(static_cast<size_t>(sqlite3_column_count(stmt_.get())), Value{});
  position_ = -1;
  done_ = false;
  count_ = -1;
  // The first row also types the computed columns.
  InternalMoveTo(0);
  describe();
}

// Also clears up an opening that failed half-way, since resetting an empty handle does nothing.
void TSQLiteQuery::InternalClose() {
  bound_.clear();
  stmt_.reset();
  db_.reset();
  row_.clear();
  position_ = -1;
  done_ = false;
  count_ = -1;
}

// The columns are known only from a prepared statement and perhaps its rows, so the query is
// opened in full and closed again; the definitions that describe filled in remain.
void TSQLiteQuery::InternalInitFieldDefs() {
  try {
    InternalOpen();
  } catch (...) {
    InternalClose();
    throw;
  }
  InternalClose();
}

// Returns the position reached, which falls short of index when the rows run out: with three rows
// a move to 10 returns 2, and an empty result gives -1. A move back is costly, as going from 500
// to 499 steps through 500 rows again.
int TSQLiteQuery::InternalMoveTo(int index) {
  if (index < position_) {
    // A reset keeps the bound values, so the same rows can be read again without binding.
    sqlite3_reset(stmt_.get());
    position_ = -1;
    done_ = false;
  }
  while (position_ < index && !done_) {
    if (step(db_.get(), stmt_.get())) {
      ++position_;
      copy_row();
    } else {
      // row_ still holds the last row here, in keeping with the position returned.
      done_ = true;
      count_ = position_ + 1;
    }
  }
  return position_;
}

// Unless a move has already met the end, this runs the whole query once more. The count is then
// kept until the data set closes.
int TSQLiteQuery::GetRecordCount() {
  if (count_ < 0) {
    Statement counter = prepare(db_.get());
    int64_t n = 0;
    while (step(db_.get(), counter.get())) ++n;
    count_ = static_cast<int>(std::min<int64_t>(n, INT32_MAX));
  }
  return count_;
}

// False means null and leaves data as it was. The conversion goes by the class of this row's
// value, because SQLite lets a column hold values that differ from its declared type.
bool TSQLiteQuery::GetFieldData(const TField* field, TFieldData& data) {
  // FieldNo counts from 1, in the column order in which describe added the definitions.
  const Value& v = row_[static_cast<size_t>(field->FieldNo() - 1)];
  if (v.type == SQLITE_NULL) return false;
  auto refuse = [&](const AnsiString& text) {
    DatabaseError(Format(SFieldValueError, {text, field->FieldName()}), this);
  };
  switch (field->Store()) {
    case TFieldStore::Integer:
      if (v.type == SQLITE_INTEGER) {
        data.Int = v.i;
      } else if (v.type == SQLITE_FLOAT) {
        // Only a whole number fits an integer field; 2^63 itself does not.
        if (!(std::trunc(v.f) == v.f && v.f >= -0x1p63 && v.f < 0x1p63)) refuse(float_text(v.f));
        data.Int = static_cast<int64_t>(v.f);
      } else if (!TryStrToInt64(v.bytes, data.Int)) {
        refuse(v.bytes);
      }
      // Any number but zero is true: 2 and -1 both become 1.
      if (field->DataType() == ftBoolean) data.Int = data.Int != 0;
      break;
    case TFieldStore::Float:
      if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
        double number = v.type == SQLITE_INTEGER ? static_cast<double>(v.i) : v.f;
        // A number in a date column is a Julian day: 2415020 gives 1.5, which is 1899-12-31 12:00.
        data.Float = is_date_type(field->DataType()) ? JulianDayToDateTime(number).Val : number;
        // SQLite can hold infinities, for instance from the literal 9e999.
        if (!std::isfinite(data.Float)) refuse(float_text(number));
      } else if (is_date_type(field->DataType())) {
        TDateTime value;
        if (!SQLiteTextToDateTime(v.bytes.data(), v.bytes.size(), value)) refuse(v.bytes);
        data.Float = value.Val;
      } else if (!TextToFloat(v.bytes, data.Float, sqlite_invariant_settings())) {
        refuse(v.bytes);
      }
      break;
    case TFieldStore::Text:
      if (v.type == SQLITE_INTEGER)
        data.Text = IntToStr(v.i);
      else if (v.type == SQLITE_FLOAT)
        data.Text = float_text(v.f);
      else
        data.Text = v.bytes;
      break;
  }
  // Last, as it needs the converted value: 70000 in a SMALLINT column converts well but is refused
  // here.
  field->CheckValue(data);
  return true;
}
