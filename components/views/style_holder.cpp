/*
 * Manages named styles in holder components and translates between a style and its stored name.
 * Each holder enters a shared registry, kept by the built-in styles object, when constructed and
 * leaves it when destroyed. GetStyleName picks the shortest form that fits the stylesheet and its
 * writing state, and Find takes the two qualified forms apart again. The registry keeps bare
 * pointers in order of entry, and that order decides which of several matching holders Find uses.
 */
#include "components/views/style_holder.h"

#include <algorithm>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/builtin_styles.h"
#include "components/views/zerva_stylesheet.h"
#include "platform/classes/strings.h"

ZERVA_PUBLISHED(TZervaStyleHolder,
                Property("Styles", &TZervaStyleHolder::get_styles, &TZervaStyleHolder::set_styles))

namespace {

bool same_text(const AnsiString& a, const AnsiString& b) { return CompareText(a, b) == 0; }

// Whether owner is context or one of its owners.
bool owned_above(const TComponent* owner, const TComponent* context) {
  // A null owner never matches, as the walk ends at null, so a holder without an owner is above
  // nothing.
  for (const TComponent* c = context; c; c = c->Owner())
    if (c == owner) return true;
  return false;
}

// Written by the metadata writer: its own state says writing, the object
// model's does not.
bool meta_writing(const TZervaComponent* c) {
  return c && c->object_state().Contains(csWriting) && !c->ComponentState().Contains(csWriting);
}

}  // namespace

TZervaStyleHolder::TZervaStyleHolder(TComponent* owner)
    : TZervaComponent(owner), styles_(new TZervaStyles(this)) {
  TZervaBuiltinStyles::Self()->holders().enter(this);
}

TZervaStyleHolder::~TZervaStyleHolder() {
  // Existing() may return null, and then there is no registry to leave. This body runs before the
  // members are destroyed, so the registry drops the holder while its styles are still there.
  if (TZervaBuiltinStyles* self = TZervaBuiltinStyles::Existing()) self->holders().leave(this);
}

void TZervaStyleHolder::set_styles(TZervaStyles* styles) { styles_->Assign(styles); }

TZervaStyle* TZervaStyleHolder::add(const AnsiString& name) {
  return static_cast<TZervaStyle*>(styles_->add(&name));
}

void TZervaStyleHolder::remove(TZervaStyle* style) {
  // Null and styles of other holders are ignored.
  if (owns(style)) style->Free();
}

void TZervaStyleHolder::loaded() {
  TZervaComponent::loaded();
  for (int i = count() - 1; i >= 0; --i) style(i)->FixupReplica();
}

void TZervaStyleHolder::PopulateWithBuiltinStyles() {
  TZervaBuiltinStyles* self = TZervaBuiltinStyles::Self();
  for (int i = 0; i < self->count(); ++i) {
    const AnsiString& name = (*self)[i]->get_title();
    // Styles already present are left alone, so a second call adds nothing.
    if (!find(name)) add(name);
  }
}

void TZervaStyleHolder::PopulateWithStandardStyles(bool overwrite) {
  TZervaBuiltinStyles* self = TZervaBuiltinStyles::Self();
  for (int i = 0; i < self->count(); ++i) {
    TZervaBuiltinStyle* builtin = (*self)[i];
    const AnsiString& name = builtin->get_title();
    // Takes only titles with something after the prefix: "GlobalHeader" becomes "Header", while
    // "Global" alone would leave an empty name. The comparison is case-sensitive.
    if (name.size() <= 6 || name.compare(0, 6, "Global") != 0) continue;
    const AnsiString standard = name.substr(6);
    TZervaStyle* own = find(standard);
    if (!own) add(standard)->Assign(builtin);
    else if (overwrite) own->Assign(builtin);
  }
}

// The registry.

void TStyleHolders::enter(TZervaStyleHolder* holder) {
  // Entering twice keeps the first place and adds no second entry.
  if (std::find(holders_.begin(), holders_.end(), holder) == holders_.end())
    holders_.push_back(holder);
}

void TStyleHolders::leave(TZervaStyleHolder* holder) {
  holders_.erase(std::remove(holders_.begin(), holders_.end(), holder), holders_.end());
}

AnsiString TStyleHolders::GetStyleName(const TZervaStylesheet* stylesheet,
                                       const TZervaStyle* style) const {
  if (!style) return "";
  TZervaStyleHolder* holder = nullptr;
  // A style belongs to one collection, so at most one holder matches.
  for (TZervaStyleHolder* h : holders_)
    if (h->owns(style)) holder = h;
  if (!holder) return style->get_title();  // a style in no holder has no qualified form
  if (stylesheet) {
    // While writing, even a style of the stylesheet's own holder gets a qualified name, because
    // Find returns null for a name without a dot.
    if (!stylesheet->is_writing() && stylesheet->get_styleholder() == holder) return style->get_title();
    // Style Bold in holder Styles1 becomes "Styles1.Bold" here. This short form needs the holder's
    // owner to be the stylesheet's owner or above it, the same test Find applies to two-part
    // names; the metadata writer gets it regardless.
    if (meta_writing(stylesheet) || meta_writing(dynamic_cast<const TZervaComponent*>(stylesheet->Owner())) ||
        owned_above(holder->Owner(), stylesheet->Owner()))
      return holder->Name() + "." + style->get_title();
  }
  // With owner Form1 the full form is "Form1.Styles1.Bold". A holder without an owner leaves that
  // part empty but keeps its dot, so Find still sees three parts.
  const AnsiString owner = holder->Owner() ? holder->Owner()->Name() : AnsiString();
  return owner + "." + holder->Name() + "." + style->get_title();
}

int TStyleHolders::AppendStyleNames(TZervaStyleHolder* holder, const TZervaStylesheet* stylesheet,
                                    TStrings* names) const {
  for (int i = 0; i < holder->count(); ++i) {
    TZervaStyle* style = holder->style(i);
    const AnsiString& title = style->get_title();
    // Titles wrapped in braces are left out of the list, though the returned count includes them.
    if (!title.empty() && title.front() == '{' && title.back() == '}') continue;
    names->AddObject(GetStyleName(stylesheet, style), style);
  }
  return holder->count();
}

int TStyleHolders::EnumStyleNames(const TZervaStylesheet* stylesheet, TStrings* names) const {
  if (!names) RaiseNullArgument();
  names->Clear();
  TZervaStyleHolder* own = stylesheet ? stylesheet->get_styleholder() : nullptr;
  if (own) AppendStyleNames(own, stylesheet, names);
  for (TZervaStyleHolder* h : holders_)
    if (h != own) AppendStyleNames(h, stylesheet, names);
  return names->Count();
}

TZervaStyle* TStyleHolders::Find(TComponent* context, const AnsiString& name) const {
  const AnsiString text = Trim(name);
  const size_t last = text.rfind('.');
  if (last == AnsiString::npos) return nullptr;
  const AnsiString style = text.substr(last + 1);
  // The guard for a dot in first place matters: last - 1 would wrap around and the search would
  // find that same dot again.
  const size_t before = last == 0 ? AnsiString::npos : text.rfind('.', last - 1);
  if (before == AnsiString::npos) {
    const AnsiString holder = text.substr(0, last);
    // The first holder that matches decides, even if it lacks the style; later holders of the same
    // name are not tried. Holder names ignore case, while the style name must match exactly.
    for (TZervaStyleHolder* h : holders_)
      if (owned_above(h->Owner(), context) && same_text(h->Name(), holder)) return h->find(style);
    return nullptr;
  }
  // For "Form1.Styles1.Bold" the dots are at 5 and 13, so the holder is the 7 characters from 6
  // and the owner is the text before 5. Further dots stay in the owner part.
  const AnsiString holder = text.substr(before + 1, last - before - 1);
  const AnsiString owner = text.substr(0, before);
  for (TZervaStyleHolder* h : holders_) {
    const AnsiString owner_name = h->Owner() ? h->Owner()->Name() : AnsiString();
    if (same_text(h->Name(), holder) && same_text(owner_name, owner)) return h->find(style);
  }
  return nullptr;
}
