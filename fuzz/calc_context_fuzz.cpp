// libFuzzer target: loads arbitrary bytes as a cube's calculation-context
// text, compiles what it read, saves it and loads the saved text into a
// second cube, which must read it back and save the same text. The same
// bytes, cut at each LF, are then the items of a form's "CalculateContext"
// list (the current form, or the older INI-like one; a CR left in an item is
// a line break inside it), which must read back the same way once saved.
// Loading must either succeed or raise a library error; anything else
// (another exception, a sanitizer report, a hang, a text that does not read
// back) is a fault. Built with -DZERVA_FUZZ=ON under clang; see "Fuzzing"
// in README.md.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "components/cube/zerva_cube.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/rtl/exception.h"

namespace {

std::string saved_calc_context(const TZervaCube& cube) {
  TMemoryStream out;
  cube.get_calc_context()->Save(&out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

[[noreturn]] void fault(const char* what, const char* detail = "") {
  std::fprintf(stderr, "%s%s\n", what, detail);
  std::abort();
}

// The stream form: the current form only.
void through_stream(const std::uint8_t* data, std::size_t size) {
  TMemoryStream in;
  in.Write(data, static_cast<std::int32_t>(size));
  in.SetPosition(0);
  TZervaCube cube(nullptr);
  try {
    cube.get_calc_context()->Load(&in);
  } catch (const Exception&) {
    return;
  }
  (void)cube.get_calc_context()->compile_check(false);
  const std::string saved = saved_calc_context(cube);
  TMemoryStream again;
  again.Write(saved.data(), static_cast<std::int32_t>(saved.size()));
  again.SetPosition(0);
  TZervaCube copy(nullptr);
  try {
    copy.get_calc_context()->Load(&again);
  } catch (const Exception& e) {
    fault("a saved calculation context is refused: ", e.Message.c_str());
  }
  if (saved_calc_context(copy) != saved) fault("a saved calculation context reads back differently");
}

// The form's list: items cut at LF, read in either form.
void through_form_list(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TMemoryStream list;
  {
    TWriter writer(&list, 4096);
    writer.WriteListBegin();
    for (std::size_t start = 0; start <= bytes.size();) {
      std::size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      writer.WriteString(bytes.substr(start, end - start));
      start = end + 1;
    }
    writer.WriteListEnd();
  }
  list.SetPosition(0);
  TZervaCube cube(nullptr);
  try {
    TReader reader(&list, 4096);
    cube.get_calc_context()->Load(&reader);
  } catch (const Exception&) {
    return;
  }
  (void)cube.get_calc_context()->compile_check(false);
  TMemoryStream saved;
  {
    TWriter writer(&saved, 4096);
    cube.get_calc_context()->Save(&writer);
  }
  saved.SetPosition(0);
  TZervaCube copy(nullptr);
  try {
    TReader reader(&saved, 4096);
    copy.get_calc_context()->Load(&reader);
  } catch (const Exception& e) {
    fault("a saved calculation-context list is refused: ", e.Message.c_str());
  }
  if (saved_calc_context(copy) != saved_calc_context(cube)) fault("a saved calculation-context list reads back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  through_stream(data, size);
  through_form_list(data, size);
  return 0;
}
