/*
 * Fills one engine record set from a data set or a text file, driven by a list of the cube's
 * source fields. The constructor copies the cube's dimensions and base facts and gathers the base
 * ones in fields_, whose pointers lead into those copies. Both openings first check that list,
 * then match it with the source and store into records_, which is created by whichever opening
 * first gets that far and is added to afterwards. Engine errors are translated on the way out,
 * while the component's own errors pass unchanged.
 */
#include "components/cube/data_cursor.h"

#include <fcntl.h>

#include <algorithm>

#include "components/cube/cube_text.h"
#include "components/cube/vcl_data_set.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/cube_data_capacity.h"
#include "components/foundation/stopwatch.h"
#include "components/foundation/zerva_data_types.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "engine/csv/csv.h"
#include "platform/classes/strings.h"
#include "platform/db/data_set.h"
#include "platform/rtl/format.h"
#include "support/olap_exception.h"
#include "support/ovt/layout.h"
#include "support/ovt/type_rep.h"
#include "support/pvarn/fd_istream.h"
#include "support/pvarn/regular_file.h"
#include "support/pvarn/system_error.h"

namespace {

// Closes what a data-set reading opened, in every case.
class dataset_reading_t {
 public:
  // was_active_ is taken before anything here can open the data set, so the destructor can tell
  // its own opening from the caller's.
  explicit dataset_reading_t(TDataSet* dataset)
      : dataset_(dataset), going_(dataset), was_active_(dataset->Active()) {
    dataset_->DisableControls();
  }
  // Closing a data set may raise, and noexcept(false) lets that error reach the caller instead of
  // ending the program.
  ~dataset_reading_t() noexcept(false) {
    if (going_.going()) return;
    // A data set that was open before the reading stays open; one opened during it is closed
    // again.
    if (!was_active_ && dataset_->Active()) dataset_->Close();
    // Code its closing called may have freed it.
    if (going_.going()) return;
    dataset_->EnableControls();
  }
  dataset_reading_t(const dataset_reading_t&) = delete;
  dataset_reading_t& operator=(const dataset_reading_t&) = delete;

 private:
  TDataSet* dataset_;
  TGoingFlag going_;
  bool was_active_;
};

// The data-set field name of a cursor field: the value of the first map
// line whose name is the field's (byte-wise), else the name itself.
AnsiString mapped_name(TStrings* map, const AnsiString& name) {
  if (!map) return name;
  // With the line "Sale=Amount" the name "Sale" gives "Amount". Only the first '=' splits, so the
  // value may hold more of them, and a line without one is skipped.
  for (int i = 0; i < map->Count(); ++i) {
    const AnsiString line = map->Strings(i);
    const size_t eq = line.find('=');
    if (eq != std::string::npos && line.compare(0, eq, name) == 0) return line.substr(eq + 1);
  }
  return name;
}

template <class E>
[[noreturn]] void raise_named(int id, const AnsiString& name) {
  // The last argument of the error's constructor is the index of the last element of args, hence 0
  // for one name and 1 where two are passed.
  const TVarRec args[] = {name};
  throw E(id, args, 0);
}

// 79, the fields definition's error, followed by what does not match.
[[noreturn]] void raise_bad_header(const AnsiString& detail) {
  EOLAPComponentError error(ERR_C_INVALID_IMPEXDEF);
  error.Message += " " + detail;
  throw error;
}

// The text file at path, opened for reading; EOLAPRuntimeError 87 naming it
// when it cannot be opened or is not a regular file.
int open_text(const AnsiString& path) {
  try {
    return pvarn::open_regular_file(path, O_RDONLY);
  } catch (const pvarn::file_error& e) {
    EOLAPRuntimeError error(ERR_C_CSVFORMAT);
    // The file error's text replaces the text that belongs to the number, because it is the one
    // that names the file.
    error.Message = e.what();
    throw error;
  }
}

}  // namespace

int TZervaCursor::get_field_index(const AnsiString& name) const {
  for (int i = 0; i < get_field_count(); ++i)
    if (get_field_name(i) == name) return i;
  return -1;
}

void TZervaDataCursor::notify_cursor_t::notify(TObject*, unsigned bits) {
  // Throwing is the refusal itself: the error goes back through the notification to the code that
  // announced the change. Other bits pass silently.
  if (bits == 19) throw OLAPException("You cannot modify dims or facts when TZervaCursor created");
}

TZervaDataCursor::TZervaDataCursor(TZervaCube* cube)
    : cube_(cube),
      dims_(new TCubeDims(nullptr, TFieldsChangeEvent())),
      base_facts_(new TCubeBaseFacts(nullptr, TFieldsChangeEvent())),
      name_(cube->Name()),
      pregrouping_(cube->get_pregrouping()) {
  // The copies have neither a cube nor a change handler, so filling them reports nothing to the
  // cube.
  dims_->Assign(cube->get_dims());
  base_facts_->Assign(cube->get_basefacts());
  auto append = [this](TCubeField* field) {
    if (!field->IsBase()) return;
    const AnsiString source = field->get_sourcename();
    // Dimensions and base facts go through the same check, so a dimension and a fact over one
    // source field are refused just as two dimensions are.
    if (find_field(source)) raise_named<EOLAPFieldError>(ERR_C_BASE_FIELD_DUPLICATE, source);
    fields_.push_back(field);
  };
  // Dimensions come before facts, and this order is also the column order of a text file without a
  // header.
  for (int i = 0; i < dims_->Count(); ++i) append(dims_->Items(i));
  for (int i = 0; i < base_facts_->Count(); ++i) append(base_facts_->Items(i));
  if (fields_.empty()) throw EOLAPStateError(ERR_C_NO_FIELDS);
  // Joining the chain comes last, so a constructor that throws has not yet put its client there.
  cube_->chain().add(client_);
}

// The client leaves the cube's chain as it goes (the cube may have gone
// first, with its chain).
TZervaDataCursor::~TZervaDataCursor() { records_ = nullptr; }

AnsiString TZervaDataCursor::get_field_name(int index) const {
  // A negative index turns into a huge unsigned one, so at() throws for it as it does for an index
  // past the end.
  return fields_.at(static_cast<size_t>(index))->get_sourcename();
}

TOLAPFieldType TZervaDataCursor::get_field_type(int index) const {
  return fields_.at(static_cast<size_t>(index))->get_field_type();
}

int TZervaDataCursor::get_record_count() const {
  return records_ ? records_->count() : 0;
}

PTDirectSmartPtr<KVOLAP::Dataset> TZervaDataCursor::get_dataset() const {
  // Zero records covers both a cursor that was not opened and an opening that found nothing to
  // store.
  if (get_record_count() == 0) throw EOLAPComponentError(ERR_C_EMPTY_CURSOR);
  return records_;
}

TCubeField* TZervaDataCursor::find_field(const AnsiString& name) const {
  for (size_t i = fields_.size(); i-- > 0;)
    if (fields_[i]->get_sourcename() == name) return fields_[i];
  return nullptr;
}

void TZervaDataCursor::open_dataset(TDataSet* dataset, TStrings* field_map) {
  if (!dataset) throw EOLAPStateError(ERR_C_NO_DATASOURCE);
  bool has_dims = false, has_facts = false;
  // The conditional picks which flag the assignment sets. As the constructor refuses an empty
  // list, at least one of the two ends up true.
  for (TCubeField* f : fields_) (dynamic_cast<TCubeDim*>(f) ? has_dims : has_facts) = true;
  if (!has_facts) throw EOLAPStateError(ERR_C_NO_FACTS);
  if (!has_dims) throw EOLAPStateError(ERR_C_NO_DIMS);

  // The data set's handlers may free it (or its sources): the cube's
  // opening then says so and goes no further.
  const TServedFrame served(dataset);
  // Declared after served, so it is destroyed first: the data set is closed while served is still
  // in place.
  dataset_reading_t reading(dataset);
  try {
    // A closed data set that already knows its fields is not opened here, since only the field
    // objects are needed for the matching below.
    if (dataset->FieldCount() == 0) dataset->Open();
    std::vector<KVOLAP::VCLDataSet::field_t> adapter_fields;
    for (TCubeField* f : fields_) {
      const AnsiString name = f->get_sourcename();
      // The lookup uses the mapped name, but errors and the adapter keep the cursor's own name, by
      // which read_records finds the column.
      TField* field = dataset->FindField(mapped_name(field_map, name));
      if (auto* dim = dynamic_cast<TCubeDim*>(f)) {
        if (!field) {
          const TVarRec args[] = {name, dataset->Name()};
          throw EOLAPFieldError(ERR_C_BASE_FIELD_NOT_FOUND, args, 1);
        }
        // The type found in the data set is stored in the cursor's copy of the dimension, and the
        // adapter gets what the dimension then reports.
        dim->set_data_type(OlapFieldType(field->DataType(), true));
        adapter_fields.push_back({field, dim->get_field_type(), false, name});
        continue;
      }
      auto* fact = static_cast<TCubeBaseFact*>(f);
      if (!field) {
        // A count fact without a source field is left out of the adapter instead of failing the
        // opening.
        if (fact->get_source_aggregator() == dsa_COUNT) continue;
        const TVarRec args[] = {name, dataset->Name()};
        throw EOLAPFieldError(ERR_C_BASE_FIELD_NOT_FOUND, args, 1);
      }
      const TOLAPFieldType type = OlapFieldType(field->DataType(), true);
      if (FieldCategory(type) != fc_Numeric) {
        raise_named<EOLAPFieldTypeError>(ERR_FLD_BADTYPE, field->FieldName());
      }
      adapter_fields.push_back({field, type, true, name});
    }
    PTDirectSmartPtr<KVOLAP::VCLDataSet> source(new KVOLAP::VCLDataSet(dataset, adapter_fields));
    read_records(*source);
  } catch (const OLAPException&) {
    // These two handlers must stand before the one for std::exception, so that the errors raised
    // above keep their class and number.
    throw;
  } catch (const Exception&) {
    throw;
  } catch (const std::exception& e) {
    RaiseEngineException(e);
  }
}

void TZervaDataCursor::read_records(QXVDataSet& source) {
  if (!records_) {
    // The facts: base facts whose source field the source has (a count
    // fact may have none).
    std::vector<std::string> facts;
    // ids runs parallel to facts: entry i says how fact i is folded, so both must grow together.
    std::vector<KVOLAP::GroupAggregatorID> ids;
    const ovt::STypeRep& type = source.current().type();
    for (TCubeField* f : fields_) {
      auto* fact = dynamic_cast<TCubeBaseFact*>(f);
      if (!fact) continue;
      const ovt::SFieldRep* column = type.find_field(fact->get_sourcename());
      if (!column || column->desc().scalar_id() == ovt::id_null) continue;
      facts.push_back(fact->get_sourcename());
      const TDatasetAggrID aggregator = fact->get_source_aggregator();
      // Minimum and maximum have codes of their own. Everything else, a count included, gets 0 and
      // is summed.
      ids.push_back(aggregator == dsa_MIN ? 1 : aggregator == dsa_MAX ? 2 : 0);
    }
    // The record set receives a bare pointer without a length, so a closing entry ends the list;
    // ids gets one too, to stay parallel.
    facts.emplace_back();
    ids.push_back(0);
    records_ = new KVOLAP::Dataset(ovt::SType(const_cast<ovt::STypeRep*>(&source.current().type())),
                                   facts.data(), pregrouping_ ? ids.data() : nullptr, nullptr);
  }
  const uint32_t present = static_cast<uint32_t>(records_->count());
  // The process-wide limit goes to this reading, whichever cube it serves,
  // and no limit is left behind for the next one.
  const uint32_t capacity = take_cube_data_capacity();
  // Without this test the unsigned subtraction below would wrap: 100 records present under a limit
  // of 80 would give an enormous room.
  if (present >= capacity) return;
  TStopwatchGuard watch(swe_ReadSource, cube_);
  const uint32_t room = capacity - present;
  // Records already stored count against the limit: with 400 present and a limit of 1000, 600 more
  // may come. A room too large for int is passed as -1.
  KVOLAP::load_records(*records_, source, room > INT32_MAX ? -1 : static_cast<int>(room));
  watch.stop();
}

void TZervaDataCursor::open_textfile(const AnsiString& path, int header) {
  // Only dimensions are demanded here; unlike a data set, a text file may serve a cube without
  // base facts.
  if (std::none_of(fields_.begin(), fields_.end(), [](TCubeField* f) { return dynamic_cast<TCubeDim*>(f); }))
    throw EOLAPStateError(ERR_C_NO_DIMS);
  try {
    pvarn::fd_istream in(open_text(path), path);
    std::vector<AnsiString> columns;
    if (header == 1) {
      std::string line;
      cube_text::read_line(in, line);
      columns = cube_text::split_header(line);
      // The header is checked both ways, first that each column names a field, then that each
      // field has a column. With fields A and B, "A;B;X" fails on X and "A" fails on B.
      for (size_t i = columns.size(); i-- > 0;)
        if (!find_field(columns[i]))
          raise_bad_header(::Format("Column '%s' of the header names no field of the cube.", {columns[i]}));
      for (size_t i = fields_.size(); i-- > 0;) {
        bool found = false;
        for (const AnsiString& c : columns) found = found || c == fields_[i]->get_sourcename();
        if (!found)
          raise_bad_header(
              ::Format("The header has no column for field '%s'.", {fields_[i]->get_sourcename()}));
      }
    } else {
      for (TCubeField* f : fields_) columns.push_back(f->get_sourcename());
    }
    if (!records_) {
      ovt::SLayout layout;
      std::vector<std::string> facts;
      // The record layout follows the order of the file's columns, not that of fields_.
      for (const AnsiString& c : columns) {
        TCubeField* f = find_field(c);
        // find_field cannot return null here, because the columns were either checked against the
        // fields or taken from them.
        const TOLAPFieldType type = f->get_field_type();
        // A text file brings no types, so each field must have one before the opening.
        if (type == oft_None) raise_named<EOLAPFieldTypeError>(ERR_FLD_NONETYPE, c);
        layout.items.emplace_back(EngineDataType(type), type == oft_String ? 255 : 0, 0u, c);
        if (dynamic_cast<TCubeBaseFact*>(f)) facts.push_back(c);
      }
      facts.emplace_back();
      // No aggregator codes are passed, so pre-grouping has no effect on text files.
      records_ =
          new KVOLAP::Dataset(ovt::SType(std::string(), layout), facts.data(), nullptr, nullptr);
    }
    if (header == 1) {
      // The header line has already been taken from the stream, so the import starts with the
      // first record.
      cube_text::after_header_stream rest(in);
      KVOLAP::import_csv(*records_, rest, cube_text::kSeparator);
    } else {
      KVOLAP::import_csv(*records_, in, cube_text::kSeparator);
    }
  } catch (const OLAPException&) {
    throw;
  } catch (const std::exception& e) {
    // A bad line keeps the engine's text, which names the line.
    const auto* engine = dynamic_cast<const KVOLAP::olap_exception*>(&e);
    if (engine && engine->code() == 0x800009) {
      EOLAPRuntimeError error(ERR_C_CSVFORMAT);
      error.Message = e.what();
      throw error;
    }
    RaiseEngineException(e);
  }
}
