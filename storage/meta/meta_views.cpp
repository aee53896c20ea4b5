/*
 * Answers for a view which properties are stored and, for a view shown by a client, who owns it,
 * how it is assigned and which children it has. The name list is built from the bound object's
 * class on first request and kept in stored_; the client versions extend the plain view's answers.
 */
#include "storage/meta/meta_views.h"

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"

namespace Zervautils {

namespace {

// Properties a view never stores: its state, its name and its parent.
bool excluded(const AnsiString& name) {
  // The semicolons on both sides let only whole names match: "Slice" is found as ";slice;", but
  // "SliceName" is not.
  return AnsiString(";active;activateonstart;name;slice;").find(";" + LowerCase(name) + ";") != AnsiString::npos;
}

}  // namespace

TStoredPropNames TMetaZervaView::get_stored_prop_names() {
  if (!object) return nullptr;
  if (stored_.empty()) {
    for (const TPropInfo* prop : GetPropList(object->ClassType()))
      if (!excluded(prop->Name)) stored_.push_back(prop->Name);
    // The empty name ends the list for callers, who get only a pointer. It also keeps stored_ from
    // staying empty, so the list is built once.
    stored_.emplace_back();
  }
  return stored_.data();
}

TComponent* TMetaViewClient::Owner() {
  TComponent* client = typed_object()->get_client();
  if (!client) {
    const TVarRec args[] = {get_object_type()};
    throw EOLAPMetadata(ERR_METAOBJ_VIEWOWNER, args, 0);
  }
  return client->Owner();
}

void TMetaViewClient::assign(TObject* source) {
  AssignSimpleProps(source, get_stored_prop_names());
  typed_object()->set_stylesheet(static_cast<TZervaView*>(source)->get_stylesheet());
}

int TMetaViewClient::get_child_count() const {
  return TMetaZervaView::get_child_count() + 1;
}

TObject* TMetaViewClient::get_child(int index) const {
  if (index == 0) return typed_object()->get_client();
  return TMetaZervaView::get_child(index - 1);
}

TMetaObjectPtr TMetaViewClient::GetMetaObject(const AnsiString& type_name) {
  TComponent* client = typed_object()->get_client();
  if (!client || type_name != client->ClassName()) return nullptr;
  return TZervaMetaObject::GetMetaObject(version, client);
}

}  // namespace Zervautils
