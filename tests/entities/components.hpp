#pragma once

#include <string>

namespace entities_test {

struct Position {
    float x = 0, y = 0;
};
struct Velocity {
    float x = 0, y = 0;
};
struct Name {
    std::string value = "unnamed";
};
struct Tag {};     // flag
struct Marked {};  // flag

}  // namespace entities_test
