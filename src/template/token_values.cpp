/*
 * Turns storage and type codes into words by comparison; an empty result is what makes PutValue
 * raise an internal error.
 */
#include "template/token_values.h"

#include "base/area.h"

namespace vostel {

std::string_view StorageWord(std::uint8_t storage) {
  if (storage == AS_MSG) return "*.msg";
  if (storage == AS_SQUISH) return "squish";
  return {};
}

std::string_view AreaTypeWord(std::uint8_t type) {
  if (type == AT_ECHOMAIL) return "echomail";
  if (type == AT_NETMAIL) return "netmail";
  if (type >= AT_MATRIX && type <= AT_MATRIX_LAST) return "matrix";
  return {};
}

}  // namespace vostel
