#pragma once
// Brotli streams that hold their data without compressing it, for formats that are compressed
// already: serving them then costs a copy and no decompression work.

#include <string>
#include <string_view>

namespace tovren::context {

std::string uncompressed_brotli_stream(std::string_view data);

}  // namespace tovren::context
