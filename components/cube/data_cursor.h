// The data cursor: the cube's intake. It knows the source fields the cube
// needs (its base dimensions, then its base facts, by source name), reads
// the records of a data set or of a ';'-separated cube source text file into
// an engine record set, and hands that record set to the cube.
//
// TZervaCursor is the cursor interface, TInternalCursor a cursor with an
// engine record set (the only kind a cube opens), TZervaDataCursor the
// cursor of a cube. A cursor works on copies of the cube's dimensions and
// base facts, made when it is created; while it exists it refuses the cube
// changes that would invalidate them. One cursor serves one opening; opening
// again appends records.
//
// Data sets: a field map (lines "name=value") renames source fields; with
// pre-grouping, records with equal dimension values are folded while they
// are stored (sum, minimum, maximum by each base fact's source aggregator;
// the count fact sums); the data capacity bounds the records one opening
// stores. Text files: one record per line, fields separated by ';', a
// header line naming the columns when asked for; see cube_text.h.
#pragma once

#include <memory>
#include <vector>

#include "components/cube/cube_base_fact.h"
#include "components/cube/cube_dim.h"
#include "components/foundation/notify_chain.h"
#include "engine/data/dataset.h"
#include "support/pvarn/smart_ptr.h"

class TDataSet;
class TStrings;
class TZervaCube;

class TZervaCursor {
 public:
  virtual ~TZervaCursor() = default;
  // Reads the records of the data set; field_map may be null.
  virtual void open_dataset(TDataSet* dataset, TStrings* field_map) = 0;
  // Reads the records of the text file; header 1: its first line names the
  // columns.
  virtual void open_textfile(const AnsiString& path, int header) = 0;
  virtual int get_field_count() const = 0;
  virtual AnsiString get_field_name(int index) const = 0;
  virtual TOLAPFieldType get_field_type(int index) const = 0;
  virtual int get_record_count() const = 0;
  // The first field of that name (byte-wise), or -1.
  int get_field_index(const AnsiString& name) const;
};

class TInternalCursor : public TZervaCursor {
 public:
  // The engine record set holding the records read.
  virtual PTDirectSmartPtr<KVOLAP::Dataset> get_dataset() const = 0;
};

class TZervaDataCursor : public TInternalCursor {
 public:
  // EOLAPStateError 61 when the cube has no base field; EOLAPFieldError 69
  // when two base fields read one source field.
  explicit TZervaDataCursor(TZervaCube* cube);
  ~TZervaDataCursor() override;
  TZervaDataCursor(const TZervaDataCursor&) = delete;
  TZervaDataCursor& operator=(const TZervaDataCursor&) = delete;

  // EOLAPStateError 70 (no data set), 62 (no base facts), 63 (no base
  // dimensions); EOLAPFieldError 68 for a source field the data set lacks
  // (a count fact may lack it), 37 for an unsupported field type;
  // EOLAPFieldTypeError 35 for a base fact over a field that is no number.
  void open_dataset(TDataSet* dataset, TStrings* field_map) override;
  // EOLAPStateError 63 when the cube has no base dimension;
  // EOLAPComponentError 79 for a header that does not name exactly the
  // cursor's fields; EOLAPFieldTypeError 36 for a field without a type;
  // EOLAPRuntimeError 87 (naming the line) for a bad line. The file is read
  // whole; a file that is missing or not a regular file (a folder, FIFO,
  // socket or device) is EOLAPRuntimeError 87 as well, naming it, and a
  // failed read EReadError naming it.
  void open_textfile(const AnsiString& path, int header) override;
  int get_field_count() const override { return static_cast<int>(fields_.size()); }
  AnsiString get_field_name(int index) const override;
  TOLAPFieldType get_field_type(int index) const override;
  int get_record_count() const override;
  // EOLAPComponentError 72 when no record was read.
  PTDirectSmartPtr<KVOLAP::Dataset> get_dataset() const override;

 private:
  // Refuses the cube's changes of dimensions or facts while the cursor lives.
  class notify_cursor_t : public notify_item_t {
   public:
    void notify(TObject* sender, unsigned bits) override;
  };

  // The cursor field of that name, searching from the last one.
  TCubeField* find_field(const AnsiString& name) const;
  // Reads records of source into the record set (created on first use).
  void read_records(QXVDataSet& source);

  TZervaCube* cube_;
  std::unique_ptr<TCubeDims> dims_;
  std::unique_ptr<TCubeBaseFacts> base_facts_;
  std::vector<TCubeField*> fields_;
  AnsiString name_;
  notify_cursor_t client_;
  PTDirectSmartPtr<KVOLAP::Dataset> records_;
  bool pregrouping_;
};
