/*
 * Builds and owns one shared set of built-in styles, plus a stylesheet whose rules pair them with
 * conditions. Self creates the object on first use and has populate fill it through enter;
 * Shutdown deletes it, after which Self would build a new one. File-level pointers track that
 * object and the current base style, while g_alive makes destroying the stylesheet fatal from the
 * end of a successful Self until Shutdown.
 */
#include "components/views/builtin_styles.h"

#include <cstdio>
#include <cstdlib>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/views/style_holder.h"
#include "platform/classes/class_registry.h"

ZERVA_PUBLISHED(TZervaBuiltinStyle)
ZERVA_PUBLISHED(TZervaBaseStyle)
ZERVA_PUBLISHED(TZervaBuiltinStylesheet)

namespace {

TZervaBuiltinStyles* g_self = nullptr;
// Raised while the built-in objects are alive.
bool g_alive = false;
TZervaBaseStyle* g_base_style = nullptr;

[[noreturn]] void RaiseBuiltin(const char* class_name) {
  TVarRec args[] = {class_name};
  throw EOLAPStateError(ERR_C_BUILTIN_OBJECT, args, 0);
}

}  // namespace

// Styles.

TZervaBuiltinStyle::TZervaBuiltinStyle(const AnsiString& name, TStyledProperties fixed)
    : fixed_name_(name), fixed_(fixed) {
  set_title(name);
  set_enabled_properties(fixed);
}

// The general check runs first; after it, only the name given at construction passes and any other
// raises EOLAPStateError.
void TZervaBuiltinStyle::validate_name(const AnsiString& name) const {
  TZervaStyle::validate_name(name);
  if (name != fixed_name_) RaiseBuiltin("TZervaBuiltinStyle");
}

void TZervaBuiltinStyle::set_enabled_properties(TStyledProperties props) {
  // The * is set intersection, so props must contain every fixed property but may add others. With
  // AllStyledProperties fixed nothing can be dropped; with an empty fixed set any value passes.
  if ((props * fixed_) != fixed_) RaiseBuiltin("TZervaBuiltinStyle");
  TZervaStyle::set_enabled_properties(props);
}

TZervaBaseStyle::TZervaBaseStyle() : TZervaBuiltinStyle("GlobalDefault", AllStyledProperties) {
  // A constructor that throws never reaches its own destructor, so a refused second instance
  // leaves g_base_style pointing at the first.
  if (g_base_style) throw EAssertionFailed("Attempt to create the second instance of TZervaBaseStyle");
  g_base_style = this;
  get_bkcolor().set_value(clWindow);
  TZervaFontStyle& font = get_font();
  font.set_name("MS Sans Serif");
  font.SetCharset(DEFAULT_CHARSET);
  font.set_color(clWindowText);
  font.set_pitch(fpDefault);
  font.set_size(8);
  font.set_color(clWindowText);
  get_format().set_value("###,###,###,##0.00");
}

TZervaBaseStyle::~TZervaBaseStyle() {
  if (g_base_style == this) g_base_style = nullptr;
}

TZervaBaseStyle* TZervaBaseStyle::instance() { return g_base_style; }

// The built-in stylesheet.

TZervaBuiltinStylesheet::TZervaBuiltinStylesheet() : TZervaStylesheet(nullptr, nullptr, false) {
  SetName("BuiltinStylesheet");
}

namespace {
// Aborts rather than throws because it also runs inside a destructor, which must not let an
// exception escape.
void check_builtin_destruction() {
  if (!g_alive) return;
  std::perror("Attempt to delete the builtin TZervaStylesheet object.");
  std::abort();
}
}  // namespace

void TZervaBuiltinStylesheet::BeforeDestruction() {
  check_builtin_destruction();
  TZervaStylesheet::BeforeDestruction();
}

TZervaBuiltinStylesheet::~TZervaBuiltinStylesheet() { check_builtin_destruction(); }

void TZervaBuiltinStylesheet::set_parent_node(TNodeComponent* parent) {
  if (parent) RaiseBuiltin("TZervaBuiltinStylesheet");
}

// The process-wide object.

TMetaClass* const* TZervaBuiltinStyles::GetConditionClasses() {
  static TMetaClass* const classes[] = {
      TTrueCondition::StaticClass(),       TFalseCondition::StaticClass(),
      TRankCondition::StaticClass(),       TCellTypeCondition::StaticClass(),
      TComparatorCondition::StaticClass(), TRangeCondition::StaticClass(),
      TFormulaCondition::StaticClass(),    nullptr};
  return classes;
}

TZervaBuiltinStyles* TZervaBuiltinStyles::Self() {
  if (!g_self) {
    // Published before it is filled: the styles and rules made below reach
    // back to it (replica look-ups, the built-in stylesheet).
    g_self = new TZervaBuiltinStyles();
    try {
      g_self->populate();
    } catch (...) {
      // g_alive is still false here, so deleting the partly filled object does not trip the
      // stylesheet's abort. Clearing g_self lets the next call start afresh.
      delete g_self;
      g_self = nullptr;
      throw;
    }
    g_alive = true;
  }
  return g_self;
}

TZervaBuiltinStyles* TZervaBuiltinStyles::Existing() { return g_self; }

void TZervaBuiltinStyles::Shutdown() {
  // Has to precede the delete, or destroying the stylesheet would abort the process.
  g_alive = false;
  delete g_self;
  g_self = nullptr;
}

TZervaBuiltinStyles::TZervaBuiltinStyles() : stylesheet_(new TZervaBuiltinStylesheet()) {}

void TZervaBuiltinStyles::populate() {
  for (TMetaClass* const* cls = GetConditionClasses(); *cls; ++cls) RegisterClass(*cls);

  enter(std::make_unique<TZervaBaseStyle>(), std::make_unique<TTrueCondition>());

  auto total = [](const char* name, TColor color) {
    // The empty fixed set leaves every property of a total style open to being switched off,
    // unlike the base and error styles.
    auto style = std::make_unique<TZervaBuiltinStyle>(name, TStyledProperties{});
    style->get_bkcolor().set_value(color);
    return style;
  };
  enter(total("GlobalGrandtotal", clInfoBk), std::make_unique<TCellTypeCondition>(dpcRoot));
  enter(total("GlobalTotal", clMoneyGreen), std::make_unique<TCellTypeCondition>(dpcTop));
  enter(total("GlobalSubtotal", clCream), std::make_unique<TCellTypeCondition>(dpcNode));

  auto rank = std::make_unique<TZervaBuiltinStyle>("GlobalRank", TStyledProperties{});
  rank->get_format().set_value("##0");
  enter(std::move(rank), std::make_unique<TRankCondition>(true, true));

  auto error = std::make_unique<TZervaBuiltinStyle>("{StyleError}", AllStyledProperties);
  error->get_bkcolor().set_value(clBlack);
  error->get_format().set_value("'#STY'");
  error->get_font().set_color(clYellow);
  error->get_font().set_style(TFontStyles{fsBold});
  // With a null rule the style is stored for look-up by index or name, but the stylesheet gets no
  // entry for it.
  enter(std::move(error), nullptr);

  holders_ = std::make_unique<TStyleHolders>();
}

void TZervaBuiltinStyles::enter(std::unique_ptr<TZervaBuiltinStyle> style,
                                std::unique_ptr<TZervaCondition> rule) {
  // Taken before the move, which empties style; the rule needs the address of the stored object.
  TZervaBuiltinStyle* entered = style.get();
  bool replaced = false;
  for (auto& slot : styles_) {
    if (slot->get_title() == style->get_title()) {
      // Destroys the earlier style of the same title and gives the new one its index.
      slot = std::move(style);
      replaced = true;
      break;
    }
  }
  if (!replaced) styles_.push_back(std::move(style));
  if (rule) stylesheet_->get_rules().Add(entered, std::move(rule));
}

TZervaBuiltinStyles::~TZervaBuiltinStyles() {
  // The stylesheet's rules were given raw pointers to the styles, so it goes before styles_ is
  // cleared.
  holders_.reset();
  stylesheet_.reset();
  styles_.clear();
  spare_base_.reset();
}

TZervaBaseStyle* TZervaBuiltinStyles::make_base_style() {
  // The new object is constructed before the old spare is released, so this throws while any base
  // style is alive and spare_base_ stays unchanged. The caller's pointer remains owned here.
  spare_base_ = std::make_unique<TZervaBaseStyle>();
  return spare_base_.get();
}

TZervaBuiltinStyle* TZervaBuiltinStyles::operator[](int index) const {
  // Styles keep the order populate entered them: 0 is GlobalDefault and 5 is {StyleError}.
  if (index < 0 || index >= count())
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return styles_[index].get();
}

TZervaBuiltinStyle* TZervaBuiltinStyles::find(const AnsiString& name) const {
  for (auto& style : styles_)
    if (style->get_title() == name) return style.get();
  return nullptr;
}

// Raises EOLAPFieldError for an unknown title; find returns null instead, for callers that can
// accept a missing style.
TZervaBuiltinStyle* TZervaBuiltinStyles::operator[](const AnsiString& name) const {
  TZervaBuiltinStyle* style = find(name);
  if (!style) {
    TVarRec args[] = {name};
    throw EOLAPFieldError(ERR_STYLE_NOT_FOUND, args, 0);
  }
  return style;
}
