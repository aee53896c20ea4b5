// Demonstration of what the library can do so far.
#include <cstdio>

#include "support/olap_exception.h"
#include "support/pvarn/smart_ptr.h"

namespace {

class Sample : public PRefCounted {
 public:
  explicit Sample(int v) : value(v) {}
  int value;
};

}  // namespace

int main() {
  PTDirectSmartPtr<Sample> a(new Sample(42));
  PTDirectSmartPtr<Sample> b = a;
  std::printf("Zerva Cube demonstration\n");
  std::printf("shared object value %d held %d times\n", a->value, a.instances());
  try {
    throw KVOLAP::limits_error(0x1000001, "Too many facts");
  } catch (const std::out_of_range& e) {
    std::printf("engine error caught as out_of_range: %s (code 0x%x)\n", e.what(),
                dynamic_cast<const KVOLAP::olap_exception&>(e).code());
  }
  return 0;
}
