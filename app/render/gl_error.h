#pragma once
// A GL object that could not be made (a shader that does not compile, a
// framebuffer the driver refuses). The message names the object and carries
// the driver's own words.

#include <stdexcept>

namespace qv {

class GlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qv
