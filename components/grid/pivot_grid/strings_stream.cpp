#include "components/grid/pivot_grid/strings_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/classes/strings.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/font.h"

strings_stream_t::strings_stream_t(TStrings* l) : list(l) {
  last = list ? list->Count() - 1 : -1;
  length = last >= 0 ? static_cast<int>(list->Strings(0).size()) : 0;
}

namespace {

void next_line(strings_stream_t& s) {
  ++s.index;
  s.length = static_cast<int>(s.list->Strings(s.index).size());
  s.pos = 0;
}

}  // namespace

int read_strings(strings_stream_t& s, char* buffer, int room) {
  if (!s.list || s.index > s.last) return 0;
  if (s.pos >= s.length + 2) {
    if (s.index >= s.last) return 0;
    next_line(s);
  }
  int count = 0;
  while (room > 0) {
    if (s.pos < s.length) {
      const AnsiString line = s.list->Strings(s.index);
      const int n = std::min(room, static_cast<int>(line.size()) - s.pos);
      if (n > 0) std::memcpy(buffer + count, line.data() + s.pos, static_cast<size_t>(n));
      s.pos += std::max(n, 0);
      count += std::max(n, 0);
      room -= std::max(n, 0);
      if (s.pos < s.length) break;  // the line did not fit (or shrank)
    }
    if (s.index >= s.last) break;  // no break after the last line
    if (room > 0 && s.pos == s.length) {
      buffer[count++] = '\r';
      ++s.pos;
      --room;
    }
    if (room > 0 && s.pos == s.length + 1) {
      buffer[count++] = '\n';
      ++s.pos;
      --room;
    }
    if (s.pos < s.length + 2) break;  // the LF is owed to the next call
    next_line(s);
  }
  return count;
}

DWORD strings_stream_callback(DWORD_PTR cookie, uint8_t* buffer, LONG count, LONG* done) {
  try {
    // One byte is kept for the terminating zero when the buffer has room for it.
    const int room = count > 1 ? static_cast<int>(count) - 1 : static_cast<int>(std::max<LONG>(count, 0));
    const int read = read_strings(*reinterpret_cast<strings_stream_t*>(cookie), reinterpret_cast<char*>(buffer), room);
    if (done) *done = read;
    if (read < count) buffer[read] = 0;
    return 0;
  } catch (...) {
    if (done) *done = 0;
    return 1;
  }
}

UINT stream_strings_in(strings_stream_t& state, HWND window, TStrings* list) {
  // A list given for this call stands in for the state's own; the state is
  // put back as it was.
  struct Restore {
    strings_stream_t& target;
    strings_stream_t saved;
    bool active;
    ~Restore() {
      if (active) target = saved;
    }
  } restore{state, state, list != nullptr};
  if (list) state = strings_stream_t(list);

  const AnsiString first = state.list && state.list->Count() > 0 ? state.list->Strings(0) : AnsiString();
  const UINT format = first.size() >= 5 && first.compare(2, 3, "rtf") == 0 ? SF_RTF : SF_TEXT;
  // The window is shared by header and footer: each text sets the mode it
  // needs, so a plain text before never turns a rich one into plain text.
  SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  SendMessage(window, EM_SETTEXTMODE, format == SF_TEXT ? TM_PLAINTEXT : TM_RICHTEXT, 0);
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&state);
  es.pfnCallback = &strings_stream_callback;
  SendMessage(window, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
  if (es.dwError != 0 && format == SF_TEXT) throw Exception("Error rtf string loading.");
  return format;
}

CHARFORMAT charformat_of(const TFont& font) {
  CHARFORMAT cf;
  cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
  cf.yHeight = font.Size() * 20;  // points to twips, whatever the device
  cf.crTextColor = ColorToRGB(font.Color());
  cf.bCharSet = font.Charset();
  const AnsiString& name = font.Name();
  std::memcpy(cf.szFaceName, name.data(), std::min(name.size(), sizeof(cf.szFaceName) - 1));
  const struct {
    TFontStyle style;
    DWORD bit;
  } styles[] = {{fsBold, CFE_BOLD}, {fsItalic, CFE_ITALIC}, {fsUnderline, CFE_UNDERLINE}};
  for (const auto& s : styles) {
    if (!font.Style().Contains(s.style)) continue;
    cf.dwMask |= s.bit;
    cf.dwEffects |= s.bit;
  }
  return cf;
}
