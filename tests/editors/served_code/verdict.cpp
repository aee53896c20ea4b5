/*
 * Judges how an operation may end after a component was freed in the middle of it. The constructor
 * lists what the operation rests on while those objects still live, and copies each one's name,
 * activation and possible errors. freed() compares the copies with the state after the free and
 * gathers the names and errors that became acceptable; judge() matches the exception that ended
 * the operation against them. The calls must come in that order, since an object that went can no
 * longer be asked for its kind or name.
 */
#include "verdict.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "components/cube/olap_fields.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "platform/db/data_set.h"
#include "platform/db/data_source.h"
#include "handlers.h"
#include "platform/rtl/call_out.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

namespace served_code {
namespace {

// The errors the README gives for what went or closed, by kind.
std::set<int> errors_of(const TObject* object) {
  // The casts accept derived classes too; null or any other kind gives the empty set, so such an
  // object adds no library error.
  if (dynamic_cast<const TZervaCube*>(object))
    return {ERR_FLD_UNBOUND, ERR_C_INACTIVE, ERR_S_NO_CUBE, ERR_S_INACTIVE};
  if (dynamic_cast<const TZervaSlice*>(object)) return {ERR_S_INACTIVE, ERR_V_NO_SLICE};
  if (dynamic_cast<const TZervaView*>(object)) return {ERR_V_INACTIVE};
  if (dynamic_cast<const TOLAPFieldItem*>(object) || dynamic_cast<const TOLAPFields*>(object))
    return {ERR_FLD_UNBOUND};
  // A cube opened on a data set or source that went has none to open from.
  if (dynamic_cast<const TDataSet*>(object) || dynamic_cast<const TDataSource*>(object))
    return {ERR_C_NO_DATASOURCE};
  return {};
}

// A kind without an activation gives 0 before and after, so freed() can find it broken only by its
// going.
unsigned long activation_of(const TObject* object) {
  if (auto* cube = dynamic_cast<const TZervaCube*>(object)) return cube->activation();
  if (auto* slice = dynamic_cast<const TZervaSlice*>(object)) return slice->activation();
  if (auto* view = dynamic_cast<const TZervaView*>(object)) return view->activation();
  return 0;
}

// The class a call out's ending names, when ending is one ("": it is not).
std::string named_by_ending(const std::string& message) {
  const std::string format = SFreedByCalledCode;
  const size_t hole = format.find("%s");
  const std::string before = format.substr(0, hole), after = format.substr(hole + 2);
  // The length test comes first: it keeps prefix and suffix from sharing characters and refuses an
  // empty name, so "" can only mean no match. With a format "A %s B", the message "A TFoo B" gives
  // "TFoo".
  if (message.size() <= before.size() + after.size() ||
      message.compare(0, before.size(), before) != 0 ||
      message.compare(message.size() - after.size(), after.size(), after) != 0)
    return "";
  return message.substr(before.size(), message.size() - before.size() - after.size());
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

std::string joined(const std::set<int>& numbers) {
  std::string out;
  for (int n : numbers) out += (out.empty() ? "" : ", ") + std::to_string(n);
  return out;
}

}  // namespace

std::string EndingName(const TObject* object) {
  const char* mangled = typeid(*object).name();
  int status = 0;
  // __cxa_demangle returns memory from malloc, so it is released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  const std::string full = status == 0 && name ? std::string(name.get()) : std::string(mangled);
  // A template's name stays whole, because its last "::" may stand inside the arguments: "a::TFoo"
  // becomes "TFoo", but "a::TBox<b::TItem>" is kept.
  const size_t scope = full.find('<') == std::string::npos ? full.rfind("::") : std::string::npos;
  return scope == std::string::npos ? full : full.substr(scope + 2);
}

TFreedForOperation::TFreedForOperation(const TObject* target,
                                       const std::vector<const TObject*>& serves) {
  if (auto* component = dynamic_cast<const TComponent*>(target))
    for (TComponent* gone : TreesOf({const_cast<TComponent*>(component)}))
      gone_names_.insert(EndingName(gone));
  // Covers a target that is no TComponent.
  gone_names_.insert(EndingName(target));
  std::vector<const TObject*> listed;
  TRestsOn rests(listed);
  for (const TObject* object : serves)
    if (object) object->RestsOn(rests);
  // RestsOn may append to listed, so the loop goes by index and reads the size anew; growth would
  // invalidate iterators. This way indirect dependencies are reached too.
  for (size_t i = 0; i < listed.size(); ++i) listed[i]->RestsOn(rests);
  for (const TObject* object : listed)
    served_.push_back(
        {object, TGoingFlag(object), EndingName(object), activation_of(object), errors_of(object)});
}

void TFreedForOperation::freed() {
  names_ = gone_names_;
  for (served& s : served_) {
    const bool went = s.going.going();
    // going() decides first, because activation_of must not read an object that went.
    if (!went && activation_of(s.object) == s.activation) continue;
    broke_ += (broke_.empty() ? "" : ", ") + s.name + (went ? " went" : " closed or opened again");
    // Only what went can be named by the call out's ending; what merely closed adds just its
    // errors.
    if (went) names_.insert(s.name);
    errors_.insert(s.errors.begin(), s.errors.end());
  }
  // Nothing is asked of them from here on: their memory goes back.
  served_.clear();
}

std::string TFreedForOperation::judge(std::exception_ptr ending) const {
  if (broke_.empty())
    return "the operation goes on: nothing it serves went with " + joined(gone_names_);
  try {
    std::rethrow_exception(ending);
  } catch (const OLAPException& e) {
    if (errors_.count(e.ErrorCode)) return "";
    return "error " + std::to_string(e.ErrorCode) + " is not the ending for what broke (" + broke_ +
           "): that is one of " + joined(errors_) + " or the call out's ending naming one of " +
           joined(names_);
  } catch (const Exception& e) {
    const std::string named = named_by_ending(e.Message.c_str());
    if (!named.empty() && names_.count(named)) return "";
  } catch (...) {
  }
  return "not the ending for what broke (" + broke_ + "): the call out's ending naming one of " +
         joined(names_) + (errors_.empty() ? std::string() : " or error " + joined(errors_));
}

}  // namespace served_code
