// TDataSet: the base of every data set: a table of records read through a
// current record, with fields, navigation and the data sources that follow
// it. Concrete data sets (TMemDataSet, TSQLiteQuery) supply the records.
//
// Opening creates one TField per field definition; the data set owns them
// and frees them when it closes. Navigation: after Open and First the first
// record is current and Bof is true; Next at the last record stays there and
// sets Eof (Prior at the first sets Bof); an empty data set is at Bof and
// Eof at once. Every navigation call and RecordCount need an open data set
// (EDatabaseError "Cannot perform this operation on a closed dataset").
//
// Data sources (data_source.h) register themselves and hear every change of
// State. A data set is freed with Free(), which closes it first.
#pragma once

#include <vector>

#include "platform/classes/component.h"
#include "platform/db/field.h"
#include "platform/db/field_def.h"

class TDataSource;
class TStrings;

class TDataSet : public TComponent {
  ZERVA_CLASS(TDataSet, TComponent)

  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;
  void BeforeDestruction() override;

  bool Active() const { return state_ != dsInactive; }
  // While the data set is being loaded from a stored form the value is kept
  // and applied by Loaded.
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }

  TFieldDefs* FieldDefs() const { return field_defs_.get(); }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // EListError outside 0..FieldCount()-1.
  TField* Fields(int index) const;
  // By name, case-insensitively; null when absent.
  TField* FindField(const AnsiString& name) const;
  // The same; EDatabaseError "Field '<name>' not found" when absent.
  TField* FieldByName(const AnsiString& name) const;
  // The field names, or, before the fields exist, the names of the field
  // definitions (a closed data set is asked to describe its fields).
  void GetFieldNames(TStrings* list);

  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to distance records (backwards when negative) and answers how
  // many it moved; running into the end sets Eof, into the start Bof.
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return current_ < 0; }
  // 1-based number of the current record; 0 when there is none.
  int RecNo() const { return current_ + 1; }
  int RecordCount();

  // Nesting brackets around bulk reads; ControlsDisabled tells whether one is open.
  void DisableControls() { ++disable_count_; }
  void EnableControls() {
    if (disable_count_ > 0) --disable_count_;
  }
  bool ControlsDisabled() const { return disable_count_ > 0; }

  // Converts the NUL-terminated text src from (to_oem false) or to the data
  // set's character set into dst (which may be src) and answers its length.
  // The base copies it unchanged.
  virtual int Translate(const char* src, char* dst, bool to_oem);

  void Loaded() override;

 protected:
  // Opens the source; afterwards FieldDefs describe its fields.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  // Fills FieldDefs while the data set is closed.
  virtual void InternalInitFieldDefs() = 0;
  // Makes the record nearest to index (0-based, clamped to the records
  // there are) current and answers its index; -1 when there are no records.
  virtual int InternalMoveTo(int index) = 0;
  virtual int GetRecordCount() = 0;
  // The current record's value of field; false when null. Called only while
  // a record is current.
  virtual bool GetFieldData(const TField* field, TFieldData& data) = 0;

  void CheckActive() const;
  void CheckInactive() const;
  // Makes the record of index current, as a move among the records does
  // (Bof and Eof cleared).
  void SetCurrent(int index) {
    current_ = index;
    bof_ = eof_ = false;
  }
  int Current() const { return current_; }

 private:
  friend class TField;
  friend class TFieldDefs;
  friend class TDataSource;

  bool read_field(const TField* field, TFieldData& data);
  void remove_field(TField* field);
  int index_of_field(const TField* field) const;
  void update_field_defs();
  void open_cursor();
  void close_cursor();
  void create_fields();
  // Frees the fields; false once this data set went with one of them.
  bool destroy_fields();
  void set_state(TDataSetState state);
  void add_data_source(TDataSource* source);
  void remove_data_source(TDataSource* source);

  TOwnedPtr<TFieldDefs> field_defs_;
  std::vector<TField*> fields_;
  std::vector<TDataSource*> data_sources_;
  TDataSetState state_ = dsInactive;
  int current_ = -1;
  bool bof_ = true;
  bool eof_ = true;
  bool streamed_active_ = false;
  int disable_count_ = 0;
};
