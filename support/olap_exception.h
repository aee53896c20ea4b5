// The engine's exceptions.
//
// Every engine error is a KVOLAP::olap_exception (an integer code) and at the
// same time one of the standard exceptions, so callers can catch either. The
// code's high bits name the family, its low 16 bits the error within it.
#pragma once

#include <stdexcept>
#include <string>

namespace KVOLAP {

// Code families.
enum : int {
  kInvalidArgumentFamily = 0x10000,
  kDomainErrorFamily = 0x20000,
  kOutOfRangeFamily = 0x40000,
  kStorageFamily = 0x80000,
  kLogicErrorFamily = 0x100000,
  kCalculationFamily = 0x400000,
  kCsvFamily = 0x800000,
  kLimitsFamily = 0x1000000,
};

class olap_exception {
 public:
  virtual ~olap_exception() = default;
  virtual const char* what() const noexcept = 0;
  int code() const { return code_; }

 protected:
  explicit olap_exception(int code) : code_(code) {}
  olap_exception(const olap_exception&) = default;
  olap_exception& operator=(const olap_exception&) = default;

 private:
  int code_;
};

template <class E>
class olap_error : public olap_exception, public E {
 public:
  olap_error(int code, const std::string& message) : olap_exception(code), E(message) {}
  const char* what() const noexcept override { return E::what(); }
};

class field_error : public olap_error<std::domain_error> {
 public:
  field_error(int code, const std::string& message, std::string field)
      : olap_error(code, message), field_(std::move(field)) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

class limits_error : public olap_error<std::out_of_range> {
 public:
  using olap_error::olap_error;
};

class internal_error : public olap_error<std::logic_error> {
 public:
  using olap_error::olap_error;
};

class bad_operation : public internal_error {
 public:
  using internal_error::internal_error;
};

class algorithm_error : public olap_error<std::runtime_error> {
 public:
  using olap_error::olap_error;
};

// An error of the formula engine; carries its calculation error number.
class calc_error : public algorithm_error {
 public:
  static constexpr int kCode = 0x400004;
  calc_error(int error, const std::string& message)
      : algorithm_error(kCode, message), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

class codegen_error : public calc_error {
 public:
  using calc_error::calc_error;
};

class context_error : public calc_error {
 public:
  using calc_error::calc_error;
};

class storage_error : public olap_error<std::runtime_error> {
 public:
  using olap_error::olap_error;
};

// Its message carries the compression library's error.
class storage_zlib_error : public storage_error {
 public:
  using storage_error::storage_error;
};

}  // namespace KVOLAP
