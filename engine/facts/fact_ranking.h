// Ranking by value (KVOLAP::Ranking) and the ranking of a parent's children
// by one fact (KVOLAP::FactRanking).
//
// The items live in storage the caller provides (on its stack for small
// counts), so ranking a level allocates nothing per value. Values that are
// not finite (NaN, error values, infinities) come after every finite one.
#pragma once

namespace KVOLAP {

class DPoint;
class FactDescriptor;

class Ranking {
 public:
  struct item_t {
    double value;
    int index;
  };

  // Over `count` items at `items`, which the caller owns.
  Ranking(item_t* items, int count) : items_(items), count_(count) {}

  // Moves the items whose value is not finite behind the others and sorts
  // the finite ones by ascending value; items of equal values, and those
  // that are not finite, follow their indexes (the members' natural order).
  void order();

 protected:
  item_t* items_;
  int count_;
};

class FactRanking : public Ranking {
 public:
  FactRanking(FactDescriptor& fact, item_t* items, int count)
      : Ranking(items, count), fact_(fact) {}

  // Writes, for each child of `parent`, its 0-based ascending rank by the
  // fact's value at ranks[child's group index]. REQUIRES: count = the number
  // of the parent's children.
  void rank(const DPoint& parent, int* ranks);

 protected:
  FactDescriptor& fact() const { return fact_; }

 private:
  FactDescriptor& fact_;
};

}  // namespace KVOLAP
