// The reading of icon files the drawing backends share beyond Icon.h.
#pragma once

#include <string_view>

#include "platform/Handles.h"

namespace plat {

// The size of the largest image of an icon file; 0 x 0 when the bytes are no
// icon file.
SIZE LargestIconSize(std::string_view bytes);

}  // namespace plat
