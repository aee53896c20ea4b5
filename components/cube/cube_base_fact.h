// TCubeBaseFact and TCubeBaseFacts: the measure columns a cube reads from
// its source. A base fact reads the source column SrcName (empty: its own
// FieldName) and combines records by SourceAggregator when the cube
// pre-groups its source; at most one base fact is the record-count column
// (dsa_COUNT), which the source may lack.
//
// Change codes: SrcName 1, SourceAggregator 16, a move 24.
#pragma once

#include "components/cube/cube_field.h"
#include "components/cube/cube_site.h"
#include "components/foundation/zerva_enums.h"

class TCubeBaseFact : public TFactField {
  ZERVA_CLASS(TCubeBaseFact, TFactField)

  explicit TCubeBaseFact(TCollection* collection);

  bool IsBase() const override { return true; }
  // SrcName, or FieldName when that is empty.
  AnsiString get_sourcename() const override;
  const AnsiString& stored_sourcename() const { return src_name_; }
  // Trimmed, not checked; when it differs: announces 1, stores, reports 1.
  void set_sourcename(const AnsiString& name);
  bool store_srcname() const { return get_sourcename() != FieldName(); }

  TDatasetAggrID get_source_aggregator() const { return source_aggregator_; }
  // EOLAPOutOfRange 24 outside dsa_SUM..dsa_COUNT, before anything changes.
  // When it differs: announces 16; making this the count fact turns the
  // collection's former count fact into dsa_SUM (without a report); stores,
  // reports 16.
  void set_source_aggregator(TDatasetAggrID aggregator);
  bool store_source_aggregator() const { return source_aggregator_ != dsa_SUM; }

  // A move to another index: announces 24, moves inside a bracket, reports 24.
  void SetIndex(int index) override;
  // Cube-field assign; from a base fact its source aggregator and its
  // stored source name.
  void assign(TPersistent* source) override;

 private:
  AnsiString src_name_;
  TDatasetAggrID source_aggregator_ = dsa_SUM;
};

using TCubeBaseFactsBase = TOLAPCubeFieldsBase<TCubeBaseFact, TCubeSite>;

class TCubeBaseFacts : public TCubeBaseFactsBase {
  ZERVA_CLASS(TCubeBaseFacts, TCubeBaseFactsBase)

  TCubeBaseFacts(TCubeSite* cube, const TFieldsChangeEvent& callback)
      : TCubeBaseFactsBase(cube, "FACT%.03d", callback) {}
  // Inside one bracket: a new base fact of that name and its aggregator.
  TCubeBaseFact* Add(const AnsiString& name, TDatasetAggrID aggregator);
  // The last base fact with dsa_COUNT, or null.
  TCubeBaseFact* get_count_fact() const;
  // A rename needs the cube closed: the cube opened meanwhile ends it.
  void serve_site(TServedOperation& op) const override;
};
