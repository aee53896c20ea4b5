// The text form of a calculation context: its writer and its two readers.
// Numbers are written as the shortest text that reads back to the same
// double and read with "." as decimal separator, whatever the locale.
#include <charconv>
#include <memory>
#include <new>

#include "components/cube/calc_context.h"
#include "components/cube/sibling_file.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "platform/classes/file_stream.h"
#include "platform/classes/reader.h"
#include "platform/classes/string_list.h"
#include "platform/classes/writer.h"
#include "platform/rtl/float_conversion.h"
#include "platform/rtl/format.h"
#include "platform/rtl/format_settings.h"

namespace {

constexpr const char* kModeLine = "# -*- mode: zcfl -*-";

bool is_identifier_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_identifier_char(char c) {
  return is_identifier_start(c) || (c >= '0' && c <= '9');
}

bool is_identifier(const AnsiString& name) {
  if (name.empty() || !is_identifier_start(name[0])) return false;
  for (char c : name)
    if (!is_identifier_char(c)) return false;
  return true;
}

AnsiString number_text(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? AnsiString(buffer, static_cast<size_t>(end - buffer))
                              : AnsiString("0");
}

double text_number(const AnsiString& text) {
  TFormatSettings settings = FormatSettings();
  settings.DecimalSeparator = '.';
  settings.ThousandSeparator = ',';
  return StrToFloat(text, settings);
}

// "^ *#"
bool is_comment(const AnsiString& line) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  return i < line.size() && line[i] == '#';
}

// "^ *(([{]([^{}]+)[}])|([A-Za-z_][A-Za-z0-9_]*)) *= *([^# \t]+) *$"
bool match_constant(const AnsiString& line, AnsiString& name, AnsiString& value) {
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && line[i] == ' ') ++i;
  size_t start = i;
  if (i < n && line[i] == '{') {
    start = ++i;
    while (i < n && line[i] != '{' && line[i] != '}') ++i;
    if (i == start || i >= n || line[i] != '}') return false;
    name = line.substr(start, i - start);
    ++i;
  } else {
    if (i >= n || !is_identifier_start(line[i])) return false;
    while (i < n && is_identifier_char(line[i])) ++i;
    name = line.substr(start, i - start);
  }
  while (i < n && line[i] == ' ') ++i;
  if (i >= n || line[i] != '=') return false;
  ++i;
  while (i < n && line[i] == ' ') ++i;
  start = i;
  while (i < n && line[i] != '#' && line[i] != ' ' && line[i] != '\t') ++i;
  if (i == start) return false;
  value = line.substr(start, i - start);
  while (i < n && line[i] == ' ') ++i;
  return i == n;
}

// EOLAPCubeRead 148 naming the line (counted from 0) that cannot be read.
[[noreturn]] void refuse_line(int index, const AnsiString& line) {
  EOLAPCubeRead error(ERR_MICRO_CALCCONTEXT);
  error.Message += Format(" (line %d: '%s')", {index + 1, line});
  throw error;
}

// Lines split at CR, LF and CR LF.
void split_lines(const std::string& text, TStrings* lines) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines->Add(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines->Add(text.substr(start));
}

// The lines with each one that holds a line break split there, as the saved
// text will read back.
void split_breaks(TStrings* given, TStrings* lines) {
  for (int i = 0; i < given->Count(); ++i) {
    const AnsiString& line = given->Strings(i);
    if (line.find_first_of("\r\n") == AnsiString::npos)
      lines->Add(line);
    else
      split_lines(line, lines);
  }
}

}  // namespace

void TCalcContext::save(TStrings* lines) const {
  lines->Clear();
  if (constants_->Count() == 0 && functions_->Count() == 0) return;
  lines->Add(kModeLine);
  if (constants_->Count() > 0) {
    for (const char* line : {"", "#", "# Constants", "#"}) lines->Add(line);
    for (int i = 0; i < constants_->Count(); ++i) {
      const TCalcConstant* constant = constants_->Items(i);
      const AnsiString& name = constant->get_name();
      lines->Add((is_identifier(name) ? name : AnsiString("{" + name + "}")) + " = " +
                 number_text(constant->get_value()));
    }
  }
  if (functions_->Count() > 0) {
    for (const char* line : {"", "#", "# Functions", "#"}) lines->Add(line);
    for (int i = 0; i < functions_->Count(); ++i) {
      const AnsiString& text = functions_->Items(i)->get_text();
      size_t start = 0;
      for (size_t lf = text.find('\n'); lf != AnsiString::npos; lf = text.find('\n', start)) {
        lines->Add(text.substr(start, lf - start) + "\\");
        start = lf + 1;
      }
      lines->Add(text.substr(start));
      lines->Add("");
    }
  }
}

void TCalcContext::Save(TStream* stream) const {
  if (!stream) RaiseNullArgument();
  TStringList lines;
  save(&lines);
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) text += lines.Strings(i) + "\r\n";
  stream->WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
}

void TCalcContext::Save(const AnsiString& file_name) const {
  TStringList lines;
  save(&lines);
  sibling_file file(file_name);
  for (int i = 0; i < lines.Count(); ++i) file.stream() << lines.Strings(i) << "\r\n";
  file.commit();
}

void TCalcContext::Save(TWriter* writer) const {
  TStringList lines;
  save(&lines);
  writer->WriteListBegin();
  for (int i = 0; i < lines.Count(); ++i) writer->WriteString(lines.Strings(i));
  writer->WriteListEnd();
}

void TCalcContext::Load(TReader* reader) {
  // The items are the lines of a text: one holding a line break is as many
  // lines, as the saved text will be.
  TStringList items;
  reader->ReadListBegin();
  while (!reader->EndOfList()) items.Add(reader->ReadString());
  reader->ReadListEnd();
  TStringList lines;
  split_breaks(&items, &lines);
  reset();
  if (lines.Count() == 0) return;
  if (!lines.Strings(0).empty() && lines.Strings(0)[0] == '#')
    load_contemporary(&lines);
  else
    load_obsolete(&lines);
}

void TCalcContext::Load(TStream* stream) {
  if (!stream) RaiseNullArgument();
  TStringList lines;
  try {
    std::string text;
    char buffer[4096];
    for (int32_t got; (got = stream->Read(buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(got));
    split_lines(text, &lines);
  } catch (const std::bad_alloc& e) {
    RaiseEngineException(e);
  }
  if (lines.Count() == 0) return;
  if (lines.Strings(0).empty() || lines.Strings(0)[0] != '#')
    throw EOLAPCubeRead(ERR_MICRO_CALCCONTEXT);
  load_contemporary(&lines);
}

void TCalcContext::Load(const AnsiString& file_name) {
  TFileStream stream(file_name, fmOpenRead | fmShareDenyWrite);
  Load(&stream);
}

void TCalcContext::load_contemporary(TStrings* given) {
  TStringList split;
  split_breaks(given, &split);
  TStrings* const lines = &split;
  const int count = lines->Count();
  for (int i = 0; i < count; ++i) {
    // A function's text is kept trimmed: its first line is told from a
    // comment or a constant as it will read back once saved.
    const AnsiString line = Trim(lines->Strings(i));
    if (is_comment(line) || line.empty()) continue;
    AnsiString name;
    AnsiString value;
    if (match_constant(line, name, value)) {
      constants_->Add(name, text_number(value));
      continue;
    }
    // A lone continuation would leave the text's start to the next line.
    if (line == "\\") refuse_line(i, line);
    AnsiString text = line;
    while (!text.empty() && text.back() == '\\' && i + 1 < count) {
      text.back() = '\n';
      text += lines->Strings(++i);
    }
    // A text ending in a backslash (a continuation without a next line)
    // would be saved as one that continues.
    text = TrimRight(text);
    if (!text.empty() && text.back() == '\\') refuse_line(i, lines->Strings(i));
    // Continued only onto blank lines, it is one line and reads back as such.
    if (text.find('\n') == AnsiString::npos && match_constant(text, name, value)) {
      constants_->Add(name, text_number(value));
      continue;
    }
    functions_->Add(text);
  }
}

void TCalcContext::load_obsolete(TStrings* given) {
  TStringList split;
  split_breaks(given, &split);
  TStrings* const lines = &split;
  const int count = lines->Count();
  auto line_at = [lines](int i) { return Trim(lines->Strings(i)); };
  auto is_section = [&](int i) { return !line_at(i).empty() && line_at(i)[0] == '['; };
  auto find_section = [&](const char* name) {
    for (int i = 0; i < count; ++i)
      if (is_section(i) && UpperCase(line_at(i)) == name) return i;
    return -1;
  };
  const int general = find_section("[GENERAL]");
  if (general < 0) throw EOLAPCubeRead(ERR_MICRO_CALCCONTEXT);
  AnsiString version;
  for (int i = general + 1; i < count; ++i) {
    const AnsiString line = line_at(i);
    const size_t eq = line.find('=');
    if (eq != AnsiString::npos && line.substr(0, eq) == "version") {
      version = line.substr(eq + 1);
      break;
    }
  }
  if (version != "1.0") {
    const TVarRec args[] = {version};
    throw EOLAPCubeRead(ERR_MICRO_CONTEXTVER, args, 0);
  }
  FieldsUpdate(functions_.get(), [&] {
    constants_->Clear();
    functions_->Clear();
    if (const int section = find_section("[CONSTANTS]"); section >= 0) {
      for (int i = section + 1; i < count && !is_section(i); ++i) {
        const AnsiString line = line_at(i);
        const size_t eq = line.find('=');
        const AnsiString name = eq == AnsiString::npos ? line : Trim(line.substr(0, eq));
        const AnsiString value = eq == AnsiString::npos ? AnsiString() : Trim(line.substr(eq + 1));
        constants_->Add(name, text_number(value));
      }
    }
    if (const int section = find_section("[FUNCTIONS]"); section >= 0) {
      for (int i = section + 1; i < count && !is_section(i); ++i) {
        // Saved, the context is in the current form: a line that would read
        // back there as a comment, a constant or a continued line is no
        // function that can be kept.
        const AnsiString line = line_at(i);
        AnsiString name;
        AnsiString value;
        if (is_comment(line) || match_constant(line, name, value) || (!line.empty() && line.back() == '\\'))
          refuse_line(i, line);
        functions_->Add(line);
      }
    }
  });
}
