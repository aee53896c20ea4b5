/*
 * Keeps a compile error whose two texts are reference-counted objects shared between copies of the
 * record. Each method that replaces a text secures the new one before it releases the old one.
 */
#include "engine/formula/calc_last_error.h"

namespace KVOLAP {

CalcLastError::CalcLastError()
    : message_(doh_new_string(nullptr)), token_text_(doh_new_string(nullptr)) {}

CalcLastError::CalcLastError(const CalcLastError& other)
    : code_(other.code_),
      location_(other.location_),
      message_(other.message_),
      token_text_(other.token_text_) {
  doh_incref(message_);
  doh_incref(token_text_);
}

CalcLastError& CalcLastError::operator=(const CalcLastError& other) {
  if (this != &other) {
    // The increments come first because two records may share a text: after a copy, deleting first
    // could free the object about to be taken over.
    doh_incref(other.message_);
    doh_incref(other.token_text_);
    doh_delete(message_);
    doh_delete(token_text_);
    code_ = other.code_;
    location_ = other.location_;
    message_ = other.message_;
    token_text_ = other.token_text_;
  }
  return *this;
}

CalcLastError::~CalcLastError() {
  doh_delete(message_);
  doh_delete(token_text_);
}

void CalcLastError::reset() {
  DOH* empty = doh_new_string(nullptr);
  // One empty string fills both fields, so it needs a second reference beside the one it was
  // created with.
  doh_incref(empty);
  doh_delete(message_);
  doh_delete(token_text_);
  code_ = 0;
  location_ = calccomp_location_t{};
  message_ = empty;
  token_text_ = empty;
}

void CalcLastError::record(int code, const calccomp_location_t& location, const char* message,
                           DOH* token_text) {
  DOH* text = token_text ? token_text : doh_none();
  // The caller keeps its own reference; this one belongs to the record and is balanced by the
  // delete in a later replacement or the destructor.
  doh_incref(text);
  DOH* new_message = doh_new_string(message);
  doh_delete(message_);
  doh_delete(token_text_);
  code_ = code;
  location_ = location;
  message_ = new_message;
  token_text_ = text;
}

}  // namespace KVOLAP
