#include "platform/classes/tobject.h"

#include "platform/rtl/sys_const.h"

TMetaClass::TMetaClass(const char* name, TMetaClass* parent, TFactory factory, std::vector<TPropInfo> properties)
    : name_(name), parent_(parent), factory_(factory), own_(std::move(properties)) {
  if (parent_) all_ = parent_->all_;
  for (const TPropInfo& p : own_) {
    if (p.Withdrawn) {
      std::erase_if(all_, [&p](const TPropInfo* inherited) { return SameText(inherited->Name, p.Name); });
      continue;
    }
    bool redeclared = false;
    for (const TPropInfo*& inherited : all_)
      if (SameText(inherited->Name, p.Name)) {
        inherited = &p;
        redeclared = true;
      }
    if (!redeclared) all_.push_back(&p);
  }
  info_.Kind = tkClass;
  info_.Name = name_;
  info_.ClassType = this;
}

bool TMetaClass::InheritsFrom(const TMetaClass* ancestor) const {
  for (const TMetaClass* c = this; c; c = c->parent_)
    if (c == ancestor) return true;
  return false;
}

const TPropInfo* TMetaClass::FindProperty(const AnsiString& name) const {
  for (const TPropInfo* p : all_)
    if (SameText(p->Name, name)) return p;
  return nullptr;
}

TObject* TMetaClass::CreateInstance(TObject* arg) const {
  if (!factory_) throw EInvalidOperation(SAbstractClass, {name_});
  TObject* made = factory_(arg);
  made->AfterConstruction();
  return made;
}

TMetaClass* TObject::StaticClass() {
  static TMetaClass* meta = new TMetaClass("TObject", nullptr, TMetaClass::FactoryOf<TObject>(), {});
  return meta;
}

void TObject::Free() {
  BeforeDestruction();
  delete this;
}
