// The meta objects of views and of the components that show them.
//
// A view stores every published property of its class except Active,
// ActivateOnStart, Name and Slice; its children are its child nodes and its
// parent is its slice. A plain view is not stored at all; an external view
// ("TExternalView") is stored as itself. A view shown by a client component
// (a grid, a chart) is stored as "TZervaView" + client type + "Client": the
// client is made first and the view it shows is the object; the client is
// stored as the view's first child and read into the client already made.
#pragma once

#include <vector>

#include "components/views/zerva_view.h"
#include "storage/meta/meta_templates.h"

namespace Zervautils {

class TMetaZervaView : public TMetaNodeComponent<TZervaView> {
 public:
  // Computed on first request once bound; null while unbound.
  TStoredPropNames get_stored_prop_names() override;

 private:
  std::vector<AnsiString> stored_;
};

class TMetaExternalView : public TMetaZervaView {
 public:
  TObject* create_object(TComponent* owner) override { return TExternalView::StaticClass()->CreateInstance(owner); }
  AnsiString get_object_type() const override { return "TExternalView"; }
};

class TMetaViewClient : public TMetaZervaView {
 public:
  virtual AnsiString get_client_type() const = 0;
  // Makes the client component; the view it shows is the result.
  virtual TObject* create_viewclient_object(TComponent* owner) = 0;

  AnsiString get_object_type() const override { return "TZervaView" + get_client_type() + "Client"; }
  // The owner of the view's client; EOLAPMetadata 185 without a client.
  TComponent* Owner() override;
  // The stored properties, then the source view's stylesheet.
  void assign(TObject* source) override;
  TObject* create_object(TComponent* owner) override { return create_viewclient_object(owner); }
  // The client first, then the child nodes.
  int get_child_count() const override;
  TObject* get_child(int index) const override;
  // The registry's meta object for the view's client when type_name is the
  // client's class name.
  TMetaObjectPtr GetMetaObject(const AnsiString& type_name) override;
};

// create_viewclient_object for client class C, whose CreateView gives the
// view it shows.
template <class M, class C>
class MetaViewClientT : public TMetaViewClient {
 public:
  TObject* create_viewclient_object(TComponent* owner) override {
    auto* client = new C(owner);
    return client->CreateView();
  }
};

}  // namespace Zervautils
