// Labelling the connected areas of a grid: the Earth map tool finds
// landmasses and pockets with it, and its tests check them the same way.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// Connected components over 4-neighbours of the cells passing `member`,
// numbered in index order of their first cell; -1 elsewhere. `sizes`
// receives each component's cell count.
template <class Pred>
std::vector<int32_t> labelAreas(int64_t size, int64_t cells, Pred member, std::vector<int64_t>& sizes) {
  std::vector<int32_t> id(static_cast<std::size_t>(cells), -1);
  sizes.clear();
  std::vector<int64_t> stack;
  for (int64_t start = 0; start < cells; ++start) {
    if (id[start] >= 0 || !member(start)) continue;
    const auto label = static_cast<int32_t>(sizes.size());
    int64_t count = 0;
    id[start] = label;
    stack.push_back(start);
    while (!stack.empty()) {
      const int64_t i = stack.back();
      stack.pop_back();
      ++count;
      const int64_t x = i % size, y = i / size;
      const int64_t next[4] = {x > 0 ? i - 1 : -1, x + 1 < size ? i + 1 : -1, y > 0 ? i - size : -1,
                               y + 1 < size ? i + size : -1};
      for (int64_t j : next) {
        if (j >= 0 && id[j] < 0 && member(j)) {
          id[j] = label;
          stack.push_back(j);
        }
      }
    }
    sizes.push_back(count);
  }
  return id;
}

}  // namespace qv
