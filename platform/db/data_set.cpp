/*
 * Opens and closes a data set, keeps its fields and current record, and tells its data sources
 * when the state changes. Opening runs InternalOpen, makes the fields from their definitions and
 * moves to the first record; closing frees the fields before InternalClose. current_ is the
 * record's index, -1 for none, and bof_ and eof_ are set by moves to or past an end, so both are
 * true when there is no record. Handlers and field owners may free the data set midway, which is
 * why opening, closing and telling watch for its destruction.
 */
#include "platform/db/data_set.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/classes/held.h"
#include "platform/classes/strings.h"
#include "platform/db/data_source.h"
#include "platform/db/db_error.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TDataSet,
  Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false))

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), field_defs_(new TFieldDefs(this)) {}

TDataSet::~TDataSet() {
  // Without Free no virtual call is possible here: just cut the links.
  for (TField* field : fields_) field->data_set_ = nullptr;
  for (TDataSource* source : data_sources_) source->data_set_ = nullptr;
}

void TDataSet::BeforeDestruction() {
  // Closing belongs here, while InternalClose still reaches the derived class; by the base
  // destructor that part is gone. The loop below ends only because SetDataSet(nullptr) takes the
  // source off the list.
  Close();
  while (!data_sources_.empty()) data_sources_.back()->SetDataSet(nullptr);
  inherited::BeforeDestruction();
}

void TDataSet::SetActive(bool value) {
  if (ComponentState().Contains(csLoading)) {
    streamed_active_ = value;
    return;
  }
  if (value == Active()) return;
  // What the sources' handlers do may free this data set: the opening or
  // closing then goes no further.
  const TServedFrame served(this);
  if (value)
    open_cursor();
  else
    close_cursor();
}

void TDataSet::Loaded() {
  inherited::Loaded();
  // inherited::Loaded has to come first: while csLoading is set, SetActive would only store the
  // value again.
  if (streamed_active_) {
    streamed_active_ = false;
    SetActive(true);
  }
}

void TDataSet::open_cursor() {
  const TGoingFlag self(this);
  try {
    InternalOpen();
    create_fields();
    state_ = dsBrowse;  // First needs it; the sources hear of it below
    First();
  } catch (...) {
    // Once destruction has begun the members are left alone. Otherwise the failed opening is
    // undone, and no source hears of it.
    if (self.going()) throw;
    state_ = dsInactive;
    if (!destroy_fields()) throw;
    InternalClose();
    current_ = -1;
    bof_ = eof_ = true;
    throw;
  }
  // Back to inactive so that set_state sees a change; with dsBrowse already in place it would
  // return without telling the sources.
  state_ = dsInactive;
  set_state(dsBrowse);
}

void TDataSet::close_cursor() {
  // Once a field's going freed this data set, the closing ends there: the
  // code serving it takes the ending.
  if (!destroy_fields()) {
    TCallOutCheckpoint::Ask();
    return;
  }
  InternalClose();
  current_ = -1;
  bof_ = eof_ = true;
  set_state(dsInactive);
}

void TDataSet::create_fields() {
  for (int i = 0; i < field_defs_->Count(); ++i) {
    const TFieldDef* def = field_defs_->Items(i);
    TField* field = def->CreateField(this);
    field->data_set_ = this;
    field->field_no_ = def->FieldNo();
    fields_.push_back(field);
  }
}

bool TDataSet::destroy_fields() {
  // Code told of a field's going (its owner's Notification) may free this
  // data set.
  const TGoingFlag self(this);
  while (!fields_.empty()) {
    TField* field = fields_.back();
    fields_.pop_back();
    // The field is off the list and unlinked before Free, so code run by its going no longer finds
    // it here.
    field->data_set_ = nullptr;
    field->Free();
    if (self.destroyed()) return false;
  }
  return true;
}

void TDataSet::remove_field(TField* field) { std::erase(fields_, field); }

int TDataSet::index_of_field(const TField* field) const {
  auto it = std::find(fields_.begin(), fields_.end(), field);
  return it == fields_.end() ? -1 : static_cast<int>(it - fields_.begin());
}

void TDataSet::set_state(TDataSetState state) {
  if (state == state_) return;
  // Stored before the telling, so handlers already see the new state.
  state_ = state;
  // A source's handler may free another source, or this data set. A source
  // freed by its own handler ends only its own telling.
  const THeld<TDataSet> self(this);
  for (TDataSource* source : Living(data_sources_)) {
    if (!self) return;
    HandleFor(source, [source] { source->update_state(); });
  }
}

void TDataSet::add_data_source(TDataSource* source) { data_sources_.push_back(source); }
void TDataSet::remove_data_source(TDataSource* source) { std::erase(data_sources_, source); }

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) throw EListError(SListIndexError, {index});
  return fields_[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(const AnsiString& name) const {
  // Case is ignored; of duplicate names the first wins.
  for (TField* field : fields_)
    if (AnsiSameText(field->FieldName(), name)) return field;
  return nullptr;
}

TField* TDataSet::FieldByName(const AnsiString& name) const {
  TField* field = FindField(name);
  if (!field) DatabaseError(Format(SFieldNotFound, {name}), this);
  return field;
}

void TDataSet::GetFieldNames(TStrings* list) {
  list->BeginUpdate();
  try {
    list->Clear();
    if (FieldCount() > 0) {
      for (TField* field : fields_) list->Add(field->FieldName());
    } else {
      update_field_defs();
      for (int i = 0; i < field_defs_->Count(); ++i) list->Add(field_defs_->Items(i)->Name());
    }
  } catch (...) {
    list->EndUpdate();
    throw;
  }
  list->EndUpdate();
}

void TDataSet::update_field_defs() {
  if (!Active()) InternalInitFieldDefs();
}

void TDataSet::First() {
  CheckActive();
  current_ = InternalMoveTo(0);
  bof_ = true;
  // An empty set answers a negative index, leaving both flags true.
  eof_ = current_ < 0;
}

void TDataSet::Last() {
  CheckActive();
  current_ = InternalMoveTo(INT_MAX);
  eof_ = true;
  bof_ = current_ < 0;
}

int TDataSet::MoveBy(int distance) {
  CheckActive();
  if (distance == 0 || current_ < 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  bof_ = eof_ = false;
  int from = current_;
  // 64 bits keep a large distance from overflowing. From record 1, MoveBy(-3) wants -2 and asks
  // for 0; reaching 0, which is above -2, sets bof_ and answers -1. Landing exactly on an end
  // record sets neither flag.
  int64_t wanted = int64_t{from} + distance;
  int reached = InternalMoveTo(static_cast<int>(std::clamp<int64_t>(wanted, 0, INT_MAX)));
  if (reached < 0) {  // the records are gone
    current_ = -1;
    bof_ = eof_ = true;
    return 0;
  }
  current_ = reached;
  if (distance > 0 && reached < wanted) eof_ = true;
  if (distance < 0 && reached > wanted) bof_ = true;
  return reached - from;
}

int TDataSet::RecordCount() {
  CheckActive();
  return GetRecordCount();
}

bool TDataSet::read_field(const TField* field, TFieldData& data) {
  CheckActive();
  // Without a current record GetFieldData is not asked.
  return current_ >= 0 && GetFieldData(field, data);
}

int TDataSet::Translate(const char* src, char* dst, bool) {
  size_t n = std::strlen(src);
  // Buffers may overlap, and the terminator is copied but not counted: "abc" moves 4 bytes and
  // answers 3.
  if (dst != src) std::memmove(dst, src, n + 1);
  return static_cast<int>(n);
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(SDataSetOpen, this);
}
