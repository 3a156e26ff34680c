// What the ini functions need of the backend: a file replaced whole. Readers
// of the path see the old content or the new, never a part; the backend
// writes the new content beside the old, flushes it and puts it in place in
// one step.
#pragma once

#include <string_view>

namespace plat {

bool ReplaceFileContents(std::u16string_view path, std::string_view bytes);

}  // namespace plat
