#include "support/pvarn/regex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "support/pvarn/utf8.h"
#include "support/verify.h"

namespace pvarn {

namespace {

constexpr unsigned char kMagic = 0x9C;
constexpr std::size_t kMaxProgram = 0x7FFF;
constexpr int kMaxGroups = 32;  // slot 0 and groups 1 to 31

// Node opcodes.
enum : unsigned char {
  END = 0,
  BOL = 1,
  EOL = 2,
  ANY = 3,
  ANYOF = 4,
  ANYBUT = 5,
  BRANCH = 6,
  BACK = 7,
  EXACTLY = 8,
  NOTHING = 9,
  STAR = 10,
  PLUS = 11,
  UANYOF = 12,   // UTF-8 mode: one character of the members
  UANYBUT = 13,  // UTF-8 mode: one character outside them
  OPEN = 20,
  CLOSE = 52,
};

// What the parser learns about a piece.
enum : int {
  WORST = 0,     // may match the empty string
  HASWIDTH = 1,  // never matches the empty string
  SIMPLE = 2,    // one character: may be repeated by STAR or PLUS
  SPSTART = 4,   // starts with * or ?
};

const char kMeta[] = "^$.[()|?+*\\";

bool is_repeat(char c) {
  return c == '*' || c == '+' || c == '?';
}

[[noreturn]] void fatal(const char* what) {
  verify_failed(what, __FILE__, __LINE__);
}

// Node access over a finished (or being emitted) program.
unsigned char op_of(const unsigned char* prog, std::size_t p) {
  return prog[p];
}

std::size_t next_of(const unsigned char* prog, std::size_t p) {
  const std::size_t offset = (std::size_t{prog[p + 1]} << 8) | prog[p + 2];
  if (offset == 0) return 0;
  return op_of(prog, p) == BACK ? p - offset : p + offset;
}

bool has_text(unsigned char op) {
  return op == EXACTLY || op == ANYOF || op == ANYBUT || op == UANYOF || op == UANYBUT;
}

const char* text_of(const unsigned char* prog, std::size_t p) {
  return reinterpret_cast<const char*>(prog + p + 3);
}

std::size_t node_size(const unsigned char* prog, std::size_t p) {
  return has_text(op_of(prog, p)) ? 3 + std::strlen(text_of(prog, p)) + 1 : 3;
}

struct compile_failure {
  int code;
};

// The width of the UTF-8 character at s[i] (i < s.size()); whether it is
// well-formed, with its code point in c.
bool read_char(std::string_view s, std::size_t i, std::size_t& width, char32_t& c) {
  std::size_t j = i;
  const bool ok = utf8::next(s, j, c);
  width = j - i;
  return ok;
}

// A byte that may begin a sequence but, where it stands, begins none: it
// matches only where it stands alone in the subject.
bool lone_lead(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t width = 0;
  char32_t c = 0;
  return b >= 0xC2 && b <= 0xF4 && !read_char(s, i, width, c);
}

void add_range(rx_class& k, char32_t lo, char32_t hi) {
  for (char32_t c = std::max<char32_t>(lo, 1); c <= hi && c < 0x80; ++c) k.bytes.set(c);
  if (hi >= 0x80) k.ranges.emplace_back(std::max<char32_t>(lo, 0x80), hi);
}

// Reads the members of a UTF-8 set (the text between "[" or "[^" and "]")
// into k when it is not null: characters, and "x-y" between two of them the
// range from the one before the '-' to the one after (a '-' first or last is
// a member). Answers null, or the '-' of a range whose ends are reversed or
// not both well-formed.
const char* read_members(std::string_view text, rx_class* k) {
  bool prev_ok = false;
  char32_t prev = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    std::size_t width = 0;
    char32_t c = 0;
    bool ok = read_char(text, i, width, c);
    i += width;
    if (ok && c == '-' && at > 0 && i < text.size()) {
      char32_t hi = 0;
      ok = read_char(text, i, width, hi);
      i += width;
      if (!prev_ok || !ok || prev > hi) return text.data() + at;
      if (k) add_range(*k, prev, hi);
      prev = hi;
      continue;
    }
    if (k && ok) add_range(*k, c, c);
    if (k && !ok) k->bytes.set(static_cast<unsigned char>(text[at]));
    prev = c;
    prev_ok = ok;
  }
  if (k) {
    auto& r = k->ranges;
    std::sort(r.begin(), r.end());
    std::size_t n = 0;
    for (const auto& range : r) {
      if (n > 0 && range.first <= r[n - 1].second + 1)
        r[n - 1].second = std::max(r[n - 1].second, range.second);
      else
        r[n++] = range;
    }
    r.resize(n);
  }
  return nullptr;
}

// Whether the character at s[i] (i < s.size()) is in k; width := its bytes.
bool class_takes(const rx_class& k, std::string_view s, std::size_t i, std::size_t& width) {
  const auto b = static_cast<unsigned char>(s[i]);
  bool in = false;
  char32_t c = 0;
  if (b < 0x80) {
    width = 1;
    in = k.bytes.test(b);
  } else if (read_char(s, i, width, c)) {
    auto after = std::upper_bound(k.ranges.begin(), k.ranges.end(), c,
                                  [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
    in = after != k.ranges.begin() && (after - 1)->second >= c;
  } else {
    in = k.bytes.test(b);
  }
  return in != k.negated;
}

// The pattern parser. The first pass (code == nullptr) only counts the
// program's size; the second emits it into a buffer of that size.
class compiler {
 public:
  compiler(const char* pattern, unsigned char* code, rx_error_callback on_error)
      : pattern_(pattern), parse_(pattern), code_(code), on_error_(on_error) {}

  // Parses the whole pattern; the flags of the top level.
  int run() {
    emit(kMagic);
    if (std::strncmp(parse_, "(?u)", 4) == 0) {
      utf8_ = true;
      parse_ += 4;
    }
    int flags = 0;
    reg(whole, &flags);
    return flags;
  }
  std::size_t size() const { return size_; }
  int groups() const { return npar_; }
  bool utf8() const { return utf8_; }

  [[noreturn]] void fail(int code, const char* message) {
    if (on_error_) on_error_(code, message, pattern_, parse_);
    throw compile_failure{code};
  }

 private:
  void emit(unsigned char b) {
    if (code_) code_[size_] = b;
    ++size_;
  }

  std::size_t node(unsigned char op) {
    const std::size_t at = size_;
    emit(op);
    emit(0);
    emit(0);
    return at;
  }

  // Moves what was emitted from at on 3 bytes further and puts a node there.
  void insert(unsigned char op, std::size_t at) {
    if (code_) {
      std::memmove(code_ + at + 3, code_ + at, size_ - at);
      code_[at] = op;
      code_[at + 1] = code_[at + 2] = 0;
    }
    size_ += 3;
  }

  // Links the last node of the chain from p to val.
  void tail(std::size_t p, std::size_t val) {
    if (!code_) return;
    std::size_t last = p;
    for (std::size_t n = next_of(code_, last); n != 0; n = next_of(code_, last)) last = n;
    const std::size_t offset = code_[last] == BACK ? last - val : val - last;
    code_[last + 1] = static_cast<unsigned char>(offset >> 8);
    code_[last + 2] = static_cast<unsigned char>(offset);
  }

  // tail on the operand of a BRANCH; nothing for other nodes.
  void optail(std::size_t p, std::size_t val) {
    if (code_ && code_[p] == BRANCH) tail(p + 3, val);
  }

  // The pattern, a group that captures ("(...)") or one that only groups
  // ("(?:...)").
  enum group_t { whole, capture, plain };

  // pattern: branches separated by '|', in parentheses unless whole.
  std::size_t reg(group_t group, int* flagp) {
    *flagp = HASWIDTH;
    std::size_t ret = 0;
    int parno = 0;
    if (group == capture) {
      if (npar_ >= kMaxGroups) fail(4, "too many ()");
      parno = npar_++;
      ret = node(static_cast<unsigned char>(OPEN + parno));
    }
    for (bool first = true;; first = false) {
      int flags = 0;
      const std::size_t br = branch(&flags);
      if (first && group != capture)
        ret = br;
      else
        tail(ret, br);
      if (!(flags & HASWIDTH)) *flagp &= ~HASWIDTH;
      *flagp |= flags & SPSTART;
      if (*parse_ != '|') break;
      ++parse_;
    }
    const std::size_t ender =
        node(static_cast<unsigned char>(group == capture ? CLOSE + parno : group == plain ? NOTHING : END));
    tail(ret, ender);
    if (code_)
      for (std::size_t br = ret; br != 0; br = next_of(code_, br)) optail(br, ender);
    if (*parse_ != (group == whole ? '\0' : ')')) fail(5, "unmatched ()");
    if (group != whole) ++parse_;
    return ret;
  }

  // branch: a BRANCH node whose operand is the chain of pieces.
  std::size_t branch(int* flagp) {
    *flagp = WORST;
    const std::size_t ret = node(BRANCH);
    std::size_t chain = 0;
    while (*parse_ != '\0' && *parse_ != '|' && *parse_ != ')') {
      int flags = 0;
      const std::size_t latest = piece(&flags);
      *flagp |= flags & HASWIDTH;
      if (chain == 0)
        *flagp |= flags & SPSTART;
      else
        tail(chain, latest);
      chain = latest;
    }
    if (chain == 0) node(NOTHING);
    return ret;
  }

  // piece: an atom and an optional repetition.
  std::size_t piece(int* flagp) {
    int flags = 0;
    const std::size_t ret = atom(&flags);
    const char op = *parse_;
    if (!is_repeat(op)) {
      *flagp = flags;
      return ret;
    }
    if (!(flags & HASWIDTH) && op != '?') fail(8, "*+ operand could be empty");
    *flagp = op == '+' ? (WORST | HASWIDTH) : (WORST | SPSTART);
    if (op == '*' && (flags & SIMPLE)) {
      insert(STAR, ret);
    } else if (op == '*') {
      // A loop: BRANCH(x BACK->loop) or BRANCH(NOTHING).
      insert(BRANCH, ret);
      optail(ret, node(BACK));
      optail(ret, ret);
      tail(ret, node(BRANCH));
      tail(ret, node(NOTHING));
    } else if (op == '+' && (flags & SIMPLE)) {
      insert(PLUS, ret);
    } else if (op == '+') {
      // x, then BRANCH(BACK->x) or BRANCH(NOTHING).
      const std::size_t loop = node(BRANCH);
      tail(ret, loop);
      tail(node(BACK), ret);
      tail(loop, node(BRANCH));
      tail(ret, node(NOTHING));
    } else {
      // BRANCH(x) or BRANCH(NOTHING).
      insert(BRANCH, ret);
      tail(ret, node(BRANCH));
      const std::size_t nothing = node(NOTHING);
      tail(ret, nothing);
      optail(ret, nothing);
    }
    ++parse_;
    if (is_repeat(*parse_)) fail(8, "nested *?+");
    return ret;
  }

  std::size_t atom(int* flagp) {
    *flagp = WORST;
    const char c = *parse_++;
    switch (c) {
      case '^':
        return node(BOL);
      case '$':
        return node(EOL);
      case '.':
        *flagp |= HASWIDTH | SIMPLE;
        if (!utf8_) return node(ANY);
        return one_character(0);
      case '[':
        *flagp |= HASWIDTH | SIMPLE;
        return utf8_ ? utf8_set() : set();
      case '(': {
        int flags = 0;
        const bool plain_group = parse_[0] == '?' && parse_[1] == ':';
        if (plain_group) parse_ += 2;
        const std::size_t ret = reg(plain_group ? plain : capture, &flags);
        *flagp |= flags & (HASWIDTH | SPSTART);
        return ret;
      }
      case '?':
      case '+':
      case '*':
        --parse_;
        fail(8, "?+* follows nothing");
      case '\\': {
        if (*parse_ == '\0') fail(9, "trailing \\");
        if (utf8_ && needs_class(parse_)) {
          *flagp |= HASWIDTH | SIMPLE;
          return one_character(char_width(parse_));
        }
        *flagp |= HASWIDTH | SIMPLE;
        return exactly(1);
      }
      default: {
        // A run of ordinary characters; a repetition applies to its last one only.
        --parse_;
        std::size_t len = std::strcspn(parse_, kMeta);
        if (utf8_) return utf8_run(len, flagp);
        if (len > 1 && is_repeat(parse_[len])) --len;
        *flagp |= HASWIDTH;
        if (len == 1) *flagp |= SIMPLE;
        return exactly(len);
      }
    }
  }

  // An EXACTLY of the len bytes at parse_.
  std::size_t exactly(std::size_t len) {
    const std::size_t ret = node(EXACTLY);
    for (std::size_t i = 0; i < len; ++i) emit(static_cast<unsigned char>(*parse_++));
    emit(0);
    return ret;
  }

  // [set] or [^set], the '[' already read.
  std::size_t set() {
    std::size_t ret;
    if (*parse_ == '^') {
      ret = node(ANYBUT);
      ++parse_;
    } else {
      ret = node(ANYOF);
    }
    if (*parse_ == ']' || *parse_ == '-') emit(static_cast<unsigned char>(*parse_++));
    while (*parse_ != '\0' && *parse_ != ']') {
      if (*parse_ != '-') {
        emit(static_cast<unsigned char>(*parse_++));
        continue;
      }
      ++parse_;
      if (*parse_ == ']' || *parse_ == '\0') {
        emit('-');
        continue;
      }
      const unsigned lo = static_cast<unsigned char>(parse_[-2]);
      const unsigned hi = static_cast<unsigned char>(*parse_);
      if (lo > hi) fail(7, "invalid [] range");
      for (unsigned ch = lo + 1; ch <= hi; ++ch) emit(static_cast<unsigned char>(ch));
      ++parse_;
    }
    emit(0);
    if (*parse_ != ']') fail(6, "unmatched []");
    ++parse_;
    return ret;
  }

  // UTF-8 mode.

  // The bytes at p that a character can span (p not at the pattern's end).
  static std::string_view char_bytes(const char* p) { return std::string_view(p, strnlen(p, 4)); }

  static std::size_t char_width(const char* p) {
    std::size_t width = 0;
    char32_t c = 0;
    read_char(char_bytes(p), 0, width, c);
    return width;
  }

  // Whether the character at p must be matched as a character: it is a lone
  // lead byte or spans several bytes (a plain byte is matched as itself).
  static bool needs_class(const char* p) { return char_width(p) > 1 || lone_lead(char_bytes(p), 0); }

  // A UANYOF of the width bytes at parse_ (a UANYBUT of none when width is
  // 0: any character).
  std::size_t one_character(std::size_t width) {
    const std::size_t ret = node(width == 0 ? UANYBUT : UANYOF);
    for (std::size_t i = 0; i < width; ++i) emit(static_cast<unsigned char>(*parse_++));
    emit(0);
    return ret;
  }

  // A run of len ordinary bytes: the characters up to the first lone lead
  // byte, or up to the last character when a repetition follows; a first
  // character that needs it is matched as a character.
  std::size_t utf8_run(std::size_t len, int* flagp) {
    const std::string_view run(parse_, len);
    const bool repeated = is_repeat(parse_[len]);
    const std::size_t first = char_width(parse_);
    *flagp |= HASWIDTH;
    if (lone_lead(run, 0) || (first > 1 && first == len && repeated)) {
      *flagp |= SIMPLE;
      return one_character(first);
    }
    std::size_t end = 0;
    std::size_t last = 0;
    while (end < len && !lone_lead(run, end)) {
      last = end;
      end += char_width(parse_ + end);
    }
    if (end == len && repeated && last > 0) end = last;
    if (end == 1) *flagp |= SIMPLE;
    return exactly(end);
  }

  // [set] or [^set] of characters, the '[' already read.
  std::size_t utf8_set() {
    const bool negated = *parse_ == '^';
    if (negated) ++parse_;
    const char* close = std::strchr(parse_ + (*parse_ == ']' ? 1 : 0), ']');
    if (!close) {
      parse_ += std::strlen(parse_);
      fail(6, "unmatched []");
    }
    if (const char* bad = read_members(std::string_view(parse_, static_cast<std::size_t>(close - parse_)), nullptr)) {
      parse_ = bad;
      fail(7, "invalid [] range");
    }
    const std::size_t ret = node(negated ? UANYBUT : UANYOF);
    while (parse_ < close) emit(static_cast<unsigned char>(*parse_++));
    emit(0);
    ++parse_;
    return ret;
  }

  const char* pattern_;
  const char* parse_;
  unsigned char* code_;
  rx_error_callback on_error_;
  std::size_t size_ = 0;
  int npar_ = 1;
  bool utf8_ = false;
};

// Start-position hints: the first character, the anchor and the must-have literal.
void find_hints(rx_program* r, int flags) {
  const unsigned char* prog = r->program;
  std::size_t scan = 1;
  if (op_of(prog, next_of(prog, scan)) != END) return;  // more than one top-level branch
  scan += 3;
  if (op_of(prog, scan) == EXACTLY)
    r->first = text_of(prog, scan)[0];
  else if (op_of(prog, scan) == BOL)
    r->anchored = true;
  if (!(flags & SPSTART)) return;
  for (; scan != 0; scan = next_of(prog, scan)) {
    if (op_of(prog, scan) != EXACTLY) continue;
    const std::size_t len = std::strlen(text_of(prog, scan));
    if (len >= static_cast<std::size_t>(r->mustlen)) {
      r->must = text_of(prog, scan);
      r->mustlen = static_cast<int>(len);
    }
  }
}

// Appends the instructions that match one character as the simple node at
// p does.
void one_char(rx_program* r, std::size_t p) {
  const unsigned char* prog = r->program;
  auto& code = r->code;
  switch (op_of(prog, p)) {
    case EXACTLY:
      code.push_back({rx_inst::byte, static_cast<unsigned char>(text_of(prog, p)[0]), 0, 0});
      return;
    case ANY:
      code.push_back({rx_inst::any, 0, 0, 0});
      return;
    case ANYOF:
    case ANYBUT: {
      std::bitset<256> members;
      for (const char* s = text_of(prog, p); *s != '\0'; ++s)
        members.set(static_cast<unsigned char>(*s));
      if (op_of(prog, p) == ANYBUT) members.flip();
      members.reset(0);  // NUL never matches
      r->sets.push_back(members);
      code.push_back({rx_inst::set, 0, static_cast<int>(r->sets.size() - 1), 0});
      return;
    }
    case UANYOF:
    case UANYBUT: {
      rx_class k;
      read_members(text_of(prog, p), &k);
      k.negated = op_of(prog, p) == UANYBUT;
      r->classes.push_back(std::move(k));
      code.push_back({rx_inst::cls, 0, static_cast<int>(r->classes.size() - 1), 0});
      for (int i = 1; i < 4; ++i) code.push_back({rx_inst::any, 0, 0, 0});
      return;
    }
    default:
      fatal("regexec(): internal foulup");
  }
}

// Derives the matcher's code from the node program: each node becomes a short
// block that ends by jumping to the block of the node's successor.
void build_code(rx_program* r, std::size_t size) {
  const unsigned char* prog = r->program;
  std::vector<int> block(size, -1);
  std::vector<std::pair<std::size_t, std::size_t>> fixups;  // (instruction, target node)
  auto& code = r->code;
  code.push_back({rx_inst::save, 0, 0, 0});
  code.push_back({rx_inst::jump, 0, 0, 0});
  fixups.emplace_back(1, 1);
  // The last instruction (a jump, or the second target of a split) goes to node.
  auto jump_to = [&](std::size_t node) {
    if (node == 0) fatal("regexec(): corrupted pointers");
    fixups.emplace_back(code.size() - 1, node);
  };
  std::size_t step = 0;
  for (std::size_t p = 1; p < size; p += step) {
    block[p] = static_cast<int>(code.size());
    const unsigned char op = op_of(prog, p);
    step = node_size(prog, p);
    if (op == STAR || op == PLUS)
      step += node_size(prog, p + 3);  // the operand is no node of its own
    const std::size_t next = next_of(prog, p);
    const int here = static_cast<int>(code.size());
    switch (op) {
      case END:
        code.push_back({rx_inst::save, 0, 1, 0});
        code.push_back({rx_inst::match, 0, 0, 0});
        continue;
      case BOL:
      case EOL:
        code.push_back({op == BOL ? rx_inst::bol : rx_inst::eol, 0, 0, 0});
        break;
      case ANY:
      case ANYOF:
      case ANYBUT:
      case UANYOF:
      case UANYBUT:
        one_char(r, p);
        break;
      case EXACTLY:
        for (const char* s = text_of(prog, p); *s != '\0'; ++s)
          code.push_back({rx_inst::byte, static_cast<unsigned char>(*s), 0, 0});
        break;
      case BACK:
      case NOTHING:
        break;
      case BRANCH:
        if (op_of(prog, next) == BRANCH) {
          // Alternatives in order: this operand, then the following BRANCH.
          code.push_back({rx_inst::split, 0, here + 1, 0});
          jump_to(next);
          code.push_back({rx_inst::jump, 0, 0, 0});
          jump_to(p + 3);
          continue;
        }
        code.push_back({rx_inst::jump, 0, 0, 0});
        jump_to(p + 3);
        continue;
      case STAR:
        // Greedy: one more repetition before going on.
        code.push_back({rx_inst::split, 0, here + 1, 0});
        one_char(r, p + 3);
        code.push_back({rx_inst::jump, 0, here, 0});
        code[static_cast<std::size_t>(here)].y = static_cast<int>(code.size());
        break;
      case PLUS:
        one_char(r, p + 3);
        code.push_back({rx_inst::split, 0, here, static_cast<int>(code.size()) + 1});
        break;
      default:
        if (op >= OPEN && op < OPEN + kMaxGroups)
          code.push_back({rx_inst::save, 0, 2 * (op - OPEN), 0});
        else if (op >= CLOSE && op < CLOSE + kMaxGroups)
          code.push_back({rx_inst::save, 0, 2 * (op - CLOSE) + 1, 0});
        else
          fatal("regexec(): memory corruption");
    }
    code.push_back({rx_inst::jump, 0, 0, 0});
    jump_to(next);
  }
  for (const auto& [inst, node] : fixups) {
    if (node >= size || block[node] < 0) fatal("regexec(): corrupted pointers");
    if (code[inst].op == rx_inst::split)
      code[inst].y = block[node];
    else
      code[inst].x = block[node];
  }
}

// Threads of the matcher at one subject position, in priority order.
class thread_list {
 public:
  thread_list(std::size_t instructions, int captures)
      : seen_(instructions, 0), captures_(captures) {}
  void clear() {
    pcs_.clear();
    caps_.clear();
    ++stamp_;
  }
  bool empty() const { return pcs_.empty(); }
  std::size_t size() const { return pcs_.size(); }
  int pc(std::size_t i) const { return pcs_[i]; }
  long* caps(std::size_t i) { return caps_.data() + i * static_cast<std::size_t>(captures_); }
  // Marks pc as reached; false when it was reached before at this position.
  bool visit(int pc) {
    if (seen_[static_cast<std::size_t>(pc)] == stamp_) return false;
    seen_[static_cast<std::size_t>(pc)] = stamp_;
    return true;
  }
  void add(int pc, const long* caps) {
    pcs_.push_back(pc);
    caps_.insert(caps_.end(), caps, caps + captures_);
  }

 private:
  std::vector<int> pcs_;
  std::vector<long> caps_;
  std::vector<unsigned> seen_;
  unsigned stamp_ = 1;
  int captures_;
};

class matcher {
 public:
  matcher(const rx_program& r, const char* subject)
      : r_(r), subject_(subject), len_(std::strlen(subject)), text_(subject, len_) {}

  // The offsets of the leftmost match with the best priority, or false.
  bool run(std::vector<long>& found) {
    const std::size_t n = r_.code.size();
    thread_list current(n, r_.captures);
    thread_list next(n, r_.captures);
    std::vector<long> fresh(static_cast<std::size_t>(r_.captures), -1);
    bool matched = false;
    std::size_t boundary = 0;  // UTF-8 mode: where the next character starts
    for (std::size_t pos = 0;; ++pos) {
      const auto c = static_cast<unsigned char>(subject_[pos]);
      const bool starts = !r_.utf8 || pos == boundary;
      if (starts && r_.utf8 && !r_.anchored && pos < len_) {
        std::size_t width = 0;
        char32_t code = 0;
        read_char(text_, pos, width, code);
        boundary += width;
      }
      if (!matched && starts && (!r_.anchored || pos == 0) &&
          (r_.first == 0 || c == static_cast<unsigned char>(r_.first))) {
        std::fill(fresh.begin(), fresh.end(), -1);
        add(current, 0, fresh.data(), pos);
      }
      next.clear();
      for (std::size_t i = 0; i < current.size(); ++i) {
        const rx_inst& in = r_.code[static_cast<std::size_t>(current.pc(i))];
        bool step = false;
        int to = current.pc(i) + 1;
        switch (in.op) {
          case rx_inst::match:
            matched = true;
            found.assign(current.caps(i), current.caps(i) + r_.captures);
            i = current.size();  // threads of lower priority are dropped
            continue;
          case rx_inst::byte:
            step = pos < len_ && c == in.c;
            break;
          case rx_inst::any:
            step = pos < len_;
            break;
          case rx_inst::set:
            step = pos < len_ && r_.sets[static_cast<std::size_t>(in.x)].test(c);
            break;
          case rx_inst::cls: {
            // A character of w bytes goes on to the last w - 1 "any" after cls.
            std::size_t width = 0;
            step = pos < len_ && class_takes(r_.classes[static_cast<std::size_t>(in.x)], text_, pos, width);
            to += 4 - static_cast<int>(width);
            break;
          }
          default:
            break;
        }
        if (step) add(next, to, current.caps(i), pos + 1);
      }
      std::swap(current, next);
      if (pos >= len_ || (current.empty() && (matched || r_.anchored))) break;
    }
    return matched;
  }

 private:
  struct job {
    int pc;
    int slot;  // >= 0: restore caps[slot] to old
    long old;
  };

  // Adds the thread at pc and everything it reaches without reading, in
  // priority order; a pc reached before at this position is not added again.
  void add(thread_list& list, int pc0, long* caps, std::size_t pos) {
    stack_.clear();
    stack_.push_back({pc0, -1, 0});
    while (!stack_.empty()) {
      const job j = stack_.back();
      stack_.pop_back();
      if (j.slot >= 0) {
        caps[j.slot] = j.old;
        continue;
      }
      int pc = j.pc;
      while (list.visit(pc)) {
        const rx_inst& in = r_.code[static_cast<std::size_t>(pc)];
        if (in.op == rx_inst::jump) {
          pc = in.x;
        } else if (in.op == rx_inst::split) {
          stack_.push_back({in.y, -1, 0});
          pc = in.x;
        } else if (in.op == rx_inst::save) {
          if (in.x < r_.captures) {
            stack_.push_back({0, in.x, caps[in.x]});
            caps[in.x] = static_cast<long>(pos);
          }
          ++pc;
        } else if (in.op == rx_inst::bol) {
          if (pos != 0) break;
          ++pc;
        } else if (in.op == rx_inst::eol) {
          if (pos != len_) break;
          ++pc;
        } else {
          list.add(pc, caps);
          break;
        }
      }
    }
  }

  const rx_program& r_;
  const char* subject_;
  std::size_t len_;
  std::string_view text_;
  std::vector<job> stack_;
};

const char* op_name(unsigned char op, char* buf, std::size_t size) {
  static const char* const names[] = {"END",     "BOL",  "EOL",  "ANY",    "ANYOF",  "ANYBUT", "BRANCH",
                                      "BACK",    "EXACTLY", "NOTHING", "STAR", "PLUS", "UANYOF", "UANYBUT"};
  if (op <= UANYBUT) return names[op];
  if (op >= OPEN && op < OPEN + kMaxGroups)
    std::snprintf(buf, size, "OPEN%d", op - OPEN);
  else if (op >= CLOSE && op < CLOSE + kMaxGroups)
    std::snprintf(buf, size, "CLOSE%d", op - CLOSE);
  else
    fatal("regdump(): corrupted opcode");
  return buf;
}

}  // namespace

int rx_compile(rx_program* r, const char* pattern, rx_error_callback on_error) {
  if (!r || !pattern) {
    if (on_error) on_error(1, "NULL argument", pattern, nullptr);
    return 1;
  }
  std::unique_ptr<unsigned char, decltype(&std::free)> buffer(nullptr, &std::free);
  try {
    compiler counter(pattern, nullptr, on_error);
    counter.run();
    const std::size_t size = counter.size();
    if (size >= kMaxProgram) counter.fail(2, "regexp too big");
    buffer.reset(static_cast<unsigned char*>(std::malloc(size)));
    if (!buffer) counter.fail(3, "out of space");
    compiler emitter(pattern, buffer.get(), on_error);
    const int flags = emitter.run();
    r->program = buffer.release();
    r->captures = 2 * emitter.groups();
    r->utf8 = emitter.utf8();
    find_hints(r, flags);
    build_code(r, size);
  } catch (const compile_failure& f) {
    return f.code;
  }
  return 0;
}

void rx_free_program(rx_program* r) {
  if (!r) return;
  std::free(r->program);
  *r = rx_program{};
}

int regexec(const rx_program* r, const char* subject, int count, reg_match* slots) {
  if (!r || !subject) fatal("regexec(): NULL parameter");
  if (!r->program || r->program[0] != kMagic) fatal("regexec(): corrupted program");
  if (r->must && !std::strstr(subject, r->must)) return 0;
  std::vector<long> found;
  if (!matcher(*r, subject).run(found)) return 0;
  for (int i = 0; slots && i < count; ++i) {
    const std::size_t start = 2 * static_cast<std::size_t>(i);
    if (i < kMaxGroups && static_cast<int>(start) + 1 < r->captures && found[start] >= 0 &&
        found[start + 1] >= 0)
      slots[i] = {found[start], found[start + 1]};
    else
      slots[i] = {-1, -1};
  }
  return 1;
}

void rx_print_error(int code, const char* message, const char* pattern, const char* position) {
  const long at = pattern && position ? static_cast<long>(position - pattern) : -1;
  std::fprintf(stderr, "Regerror: %s (code %d)  Regexp: \"%s\"  At pos: %ld\n",
               message ? message : "", code, pattern ? pattern : "", at);
}

void regdump(const rx_program* r) {
  const unsigned char* prog = r->program;
  char name[16];
  for (std::size_t p = 1;; p += node_size(prog, p)) {
    const unsigned char op = op_of(prog, p);
    std::printf("%2d:%s", static_cast<int>(p), op_name(op, name, sizeof name));
    std::printf("(%d)", static_cast<int>(next_of(prog, p)));
    if (has_text(op)) std::fputs(text_of(prog, p), stdout);
    std::putchar('\n');
    if (op == END) break;
  }
  if (r->first != 0) std::printf("start `%c' ", r->first);
  if (r->anchored) std::printf("anchored ");
  if (r->utf8) std::printf("utf8 ");
  if (r->must) std::printf("must have \"%s\"", r->must);
  std::putchar('\n');
}

}  // namespace pvarn
