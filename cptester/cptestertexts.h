#pragma once
// The texts of the CP tester window in English, Russian and Italian, by
// object name, in the order the language switch sets them.

#include "base/windowtexts.h"

#include <cstddef>

extern const CaptionRow kCPTesterTexts[];
extern const std::size_t kCPTesterTextCount;
