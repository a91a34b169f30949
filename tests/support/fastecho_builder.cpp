/*
 * Lays out the file in one growing byte string: zeroed header, extension blocks, node records,
 * then area records. Integers go in little-endian and text is copied into zero-filled fields, both
 * at offsets the caller must have allocated already. Patches overwrite the assembled bytes and the
 * cut comes last, so a patch can change any field and a cut can drop patched bytes.
 */
#include "fastecho_builder.h"

#include <algorithm>

namespace fetest {
namespace {

constexpr std::size_t kHeaderSize = 4644;

void Put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Text longer than `room` is truncated, and text that fills it gets no terminating zero; shorter
// text leaves the zeros already there.
void PutString(std::string& b, std::size_t at, std::size_t room, const std::string& s) {
  std::copy_n(s.begin(), std::min(room, s.size()), b.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::string EncodeAreaRecord(const Area& a, std::uint16_t revision, std::size_t size) {
  std::string r;
  if (revision == 4) {
    r.assign(160, '\0');
    PutString(r, 0x00, 41, a.tag);
    r[0x29] = static_cast<char>(a.type);
    Put16(r, 0x2C, a.renmax);
    // The group sits in the upper five bits, so group 3 is stored as 0x18.
    r[0x2E] = static_cast<char>((a.group & 0x1F) << 3);
    r[0x2F] = static_cast<char>(a.storage & 0x07);
    Put16(r, 0x30, a.rendays);
    PutString(r, 0x3A, 56, a.path);
    PutString(r, 0x72, 46, a.desc);
    return r;
  }
  r.assign(190, '\0');
  PutString(r, 0x00, 61, a.tag);
  r[0x3D] = static_cast<char>(a.group);
  // Storage takes the low half of the byte and type the high half: squish (2) netmail (1) gives
  // 0x12.
  r[0x3E] = static_cast<char>((a.storage & 0x0F) | ((a.type & 0x0F) << 4));
  Put16(r, 0x4C, a.rendays);
  Put16(r, 0x4E, a.renmax);
  PutString(r, 0x52, 56, a.path);
  PutString(r, 0x8A, 52, a.desc);
  // A size above 190 pads the record with 0xDD; a smaller one cuts off its end.
  r.resize(size, static_cast<char>(0xDD));
  return r;
}

std::string BuildFastEcho(const FastEchoPlan& plan) {
  std::string out(kHeaderSize, '\0');
  Put16(out, 0x0000, plan.revision);
  Put16(out, 0x0006, plan.node_count);
  Put16(out, 0x0008, plan.area_count.value_or(static_cast<std::uint16_t>(plan.areas.size())));
  Put16(out, 0x1216, plan.area_record_size);
  Put16(out, 0x121E, plan.node_size);
  std::uint32_t total = 0;
  // Each block costs its data plus a 6-byte header, a 2-byte id and a 4-byte length, so 10 data
  // bytes count as 16.
  for (const ExtensionBlock& e : plan.extensions) total += e.length + 6;
  Put32(out, 0x1220, plan.extension_size.value_or(total));
  for (const ExtensionBlock& e : plan.extensions) {
    std::string block(6, '\0');
    Put16(block, 0, e.id);
    Put32(block, 2, e.length);
    out += block;
    out.append(e.length, static_cast<char>(0xEE));
  }
  std::size_t node_size = plan.revision == 4 ? 282 : plan.node_size;
  out.append(static_cast<std::size_t>(plan.node_count) * node_size, static_cast<char>(0xCC));
  std::size_t record_size = plan.revision == 4 ? 160 : plan.area_record_size;
  for (const Area& a : plan.areas) out += EncodeAreaRecord(a, plan.revision, record_size);
  for (const Patch& p : plan.patches) {
    // A patch reaching past the end first grows the file with zeros.
    if (out.size() < p.offset + p.bytes.size()) out.resize(p.offset + p.bytes.size(), '\0');
    std::copy(p.bytes.begin(), p.bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(p.offset));
  }
  if (plan.cut && *plan.cut < out.size()) out.resize(*plan.cut);
  return out;
}

}  // namespace fetest
