/*
 * Sorts the fields of a cube's data set into base facts and dimensions, with optional date parts
 * as further dimensions. The checks and the question about recreating come first, so an error or a
 * cancel there leaves both collections as they were. The additions then run inside the update
 * brackets of both collections, whose pending change bits supply the answer.
 */
#include "components/cube/create_fields.h"

#include "components/cube/field_names.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_data_types.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "platform/classes/string_list.h"
#include "platform/db/data_set.h"
#include "platform/db/data_source.h"
#include "platform/db/field_def.h"
#include "platform/rtl/format.h"

bool CreateFieldsFromDS(TZervaCube* cube, unsigned long flags) {
  if (!cube) RaiseNullArgument();
  TDataSource* source = cube->get_datasource();
  TDataSet* dataset = source ? source->DataSet() : nullptr;
  if (!dataset) throw EOLAPStateError(ERR_C_NO_DATASOURCE);
  TOwnedPtr<TStringList> names(new TStringList());
  dataset->GetFieldNames(names.get());
  if (names->Count() == 0) throw EOLAPStateError(ERR_C_NO_DATASET_FIELDS);

  TCubeDims* dims = cube->get_dims();
  TCubeBaseFacts* facts = cube->get_basefacts();
  // Only one collection is passed: the facts stand in when there are no dimensions, so a cube with
  // base facts alone is not presented as empty.
  const int answer = AskRecreateFields(dims->Count() > 0 ? static_cast<TCollection*>(dims) : facts,
                                       static_cast<unsigned>(flags), TXT_C_RECREATE_FIELDS);
  if (answer == idCancelRecreate) return false;
  const bool recreate = answer == idRecreate;

  // The facts' bracket closes inside the dimensions'.
  return FieldsUpdate(dims, [&] {
    return FieldsUpdate(facts, [&] {
      if (recreate) {
        dims->Clear();
        facts->Clear();
      }
      // Looks in both collections, so a numeric field the cube already holds as a dimension is not
      // added again as a fact.
      auto known = [&](const AnsiString& name) { return dims->Find(name) || facts->Find(name); };
      for (int i = 0; i < names->Count(); ++i) {
        const AnsiString name = names->Strings(i);
        const TFieldDef* def = dataset->FieldDefs()->Find(name);
        const TFieldType type = def ? def->DataType() : ftUnknown;
        const int category = FieldCategory(OlapFieldType(type, false));
        if (category == fc_Numeric) {
          if (!(flags & cfd_NoFacts) && (recreate || !known(name))) facts->Add(name, dsa_SUM);
          // Also taken when cfd_NoFacts is set: a numeric field is then left out, not turned into
          // a dimension.
          continue;
        }
        if (flags & cfd_NoDims) continue;
        if (recreate || !known(name)) dims->Add(name, OlapFieldType(type, true));
        // Reached for known fields too, so a date dimension that was kept can still gain its
        // missing parts.
        if (!(flags & cfd_DateSplits) || (category != fc_Date && category != fc_DateTime)) continue;
        for (int m = mt_y_split; m <= mt_d_split; ++m) {
          const auto modifier = static_cast<TDimModifier>(m);
          if (!recreate && dims->Find(name, modifier, false)) continue;
          // For a field "Sold" the year part is named "YEAR_Sold". The 1 passed to Format is the
          // index of the last argument, not their count.
          const TVarRec args[] = {AnsiString(GetDimModifierName(modifier)), name};
          TCubeDim* dim = dims->Add(Format("%s_%s", args, 1), oft_Smallint, name, modifier);
          dim->set_format(GetDimModifierFormat(modifier));
        }
      }
      // Read while both brackets are open; fcc_Bracket is masked out because the open bracket
      // alone would otherwise count as a change.
      return ((dims->pending_bits() | facts->pending_bits()) & ~fcc_Bracket) != 0;
    });
  });
}
