// Archives built by hand, one header field at a time, as other tools write them: levels 0,
// 1 and 2, stored data. For readers' tests, and for damaging one field on purpose.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/codec/archive_util.h"

namespace codec_test {

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}
inline uint16_t CrcOf(const Bytes& b) { return lha::Crc16(b.data(), b.size()); }
inline void SetChecksum(Bytes& h) {
  unsigned sum = 0;
  for (size_t i = 2; i < h.size(); ++i) sum += h[i];
  h[1] = static_cast<uint8_t>(sum);
}

// A level-0 entry, stored: [size][sum][method][packed][size][time][attr][0][N][name][crc][ext].
inline Bytes Level0(const std::string& name, const Bytes& data, uint8_t attr, const Bytes& ext = {},
                    const std::string& storedMethod = "-lh0-") {
  Bytes h = {0, 0};
  for (char c : storedMethod) h.push_back(static_cast<uint8_t>(c));
  Put32(h, static_cast<uint32_t>(data.size()));
  Put32(h, static_cast<uint32_t>(data.size()));
  Put32(h, kSomeDosTime);
  h.push_back(attr);
  h.push_back(0);
  h.push_back(static_cast<uint8_t>(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  Put16(h, CrcOf(data));
  h.insert(h.end(), ext.begin(), ext.end());
  h[0] = static_cast<uint8_t>(h.size() - 2);
  SetChecksum(h);
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

// A level-1 entry, stored, with extended headers given as (type, payload).
inline Bytes Level1(const std::string& method, const std::string& name, const Bytes& data,
                    const std::vector<std::pair<uint8_t, Bytes>>& exts, char os = 'M') {
  Bytes extBytes;
  for (size_t i = 0; i < exts.size(); ++i) {
    extBytes.push_back(exts[i].first);
    extBytes.insert(extBytes.end(), exts[i].second.begin(), exts[i].second.end());
    Put16(extBytes, i + 1 < exts.size() ? static_cast<uint32_t>(exts[i + 1].second.size() + 3) : 0);
  }
  Bytes h = {0, 0};
  for (char c : method) h.push_back(static_cast<uint8_t>(c));
  Put32(h, static_cast<uint32_t>(extBytes.size() + data.size()));
  Put32(h, static_cast<uint32_t>(data.size()));
  Put32(h, kSomeDosTime);
  h.push_back(0x20);
  h.push_back(1);
  h.push_back(static_cast<uint8_t>(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  Put16(h, CrcOf(data));
  h.push_back(static_cast<uint8_t>(os));
  Put16(h, exts.empty() ? 0 : static_cast<uint32_t>(exts[0].second.size() + 3));
  h[0] = static_cast<uint8_t>(h.size() - 2);
  SetChecksum(h);
  h.insert(h.end(), extBytes.begin(), extBytes.end());
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

// A level-2 entry, stored: [size 2][method][packed][size][Unix time][0x20][2][crc][os]
// then extended headers: the header CRC (0x00) first, the name (0x01), padding bytes
// that give the header the total size asked for (none when 0), and the end.
inline Bytes Level2(const std::string& name, const Bytes& data, size_t totalSize = 0) {
  Bytes h = {0, 0};
  for (char c : std::string("-lh0-")) h.push_back(static_cast<uint8_t>(c));
  Put32(h, static_cast<uint32_t>(data.size()));
  Put32(h, static_cast<uint32_t>(data.size()));
  Put32(h, 1683376440u);  // 2023-05-06
  h.push_back(0x20);
  h.push_back(2);
  Put16(h, CrcOf(data));
  h.push_back('M');
  Put16(h, 5);
  h.push_back(0x00);
  Put16(h, 0);  // the header CRC, filled in last
  Put16(h, static_cast<uint32_t>(name.size() + 3));
  h.push_back(0x01);
  h.insert(h.end(), name.begin(), name.end());
  size_t used = h.size() + 2;  // with the final zero size
  if (totalSize > used + 3) {
    size_t pad = totalSize - used - 3;  // a comment extension (0x3F) of pad bytes
    Put16(h, static_cast<uint32_t>(pad + 3));
    h.push_back(0x3F);
    h.insert(h.end(), pad, ' ');
  }
  Put16(h, 0);
  h[0] = static_cast<uint8_t>(h.size());
  h[1] = static_cast<uint8_t>(h.size() >> 8);
  uint16_t crc = CrcOf(h);
  h[27] = static_cast<uint8_t>(crc);
  h[28] = static_cast<uint8_t>(crc >> 8);
  h.insert(h.end(), data.begin(), data.end());
  return h;
}
constexpr size_t kLevel2CrcAt = 27;  // where Level2 puts the header CRC

using Extension = std::pair<uint8_t, Bytes>;  // type, payload

// A level-2 entry of any method with the given extended headers (a header CRC, when one
// of type 0x00 is given, is filled in); the stated total is the true one plus `misstate`,
// as OS-9 tools get it wrong (a positive misstatement is a pad byte after the chain).
inline Bytes Level2With(const std::string& method, const Bytes& packed, uint32_t size, uint16_t crc,
                        const std::vector<Extension>& exts, int misstate = 0, char os = 'M') {
  Bytes h = {0, 0};
  for (char c : method) h.push_back(static_cast<uint8_t>(c));
  Put32(h, static_cast<uint32_t>(packed.size()));
  Put32(h, size);
  Put32(h, 1683376440u);
  h.push_back(0x20);
  h.push_back(2);
  Put16(h, crc);
  h.push_back(static_cast<uint8_t>(os));
  size_t crcAt = 0;
  Put16(h, exts.empty() ? 0 : static_cast<uint32_t>(exts[0].second.size() + 3));
  for (size_t i = 0; i < exts.size(); ++i) {
    h.push_back(exts[i].first);
    if (exts[i].first == 0x00) crcAt = h.size();
    h.insert(h.end(), exts[i].second.begin(), exts[i].second.end());
    Put16(h, i + 1 < exts.size() ? static_cast<uint32_t>(exts[i + 1].second.size() + 3) : 0);
  }
  for (int i = 0; i < misstate; ++i) h.push_back(0);
  const size_t stated = static_cast<size_t>(static_cast<long>(h.size()) - (misstate < 0 ? -misstate : 0));
  h[0] = static_cast<uint8_t>(stated);
  h[1] = static_cast<uint8_t>(stated >> 8);
  if (crcAt) {
    uint16_t c = lha::Crc16(h.data(), stated);
    h[crcAt] = static_cast<uint8_t>(c);
    h[crcAt + 1] = static_cast<uint8_t>(c >> 8);
  }
  h.insert(h.end(), packed.begin(), packed.end());
  return h;
}

// A level-3 entry, stored: 4-byte sizes throughout; a 0x00 extension gets the header CRC.
inline Bytes Level3(const std::string& method, const Bytes& data, const std::vector<Extension>& exts) {
  Bytes h = {4, 0};
  for (char c : method) h.push_back(static_cast<uint8_t>(c));
  Put32(h, static_cast<uint32_t>(data.size()));
  Put32(h, static_cast<uint32_t>(data.size()));
  Put32(h, 1683376440u);
  h.push_back(0x20);
  h.push_back(3);
  Put16(h, CrcOf(data));
  h.push_back('2');
  Put32(h, 0);  // total, filled in below
  Put32(h, exts.empty() ? 0 : static_cast<uint32_t>(exts[0].second.size() + 5));
  size_t crcAt = 0;
  for (size_t i = 0; i < exts.size(); ++i) {
    h.push_back(exts[i].first);
    if (exts[i].first == 0x00) crcAt = h.size();
    h.insert(h.end(), exts[i].second.begin(), exts[i].second.end());
    Put32(h, i + 1 < exts.size() ? static_cast<uint32_t>(exts[i + 1].second.size() + 5) : 0);
  }
  for (int k = 0; k < 4; ++k) h[24 + k] = static_cast<uint8_t>(h.size() >> (8 * k));
  if (crcAt) {
    uint16_t c = CrcOf(h);
    h[crcAt] = static_cast<uint8_t>(c);
    h[crcAt + 1] = static_cast<uint8_t>(c >> 8);
  }
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

inline Bytes Archive(std::initializer_list<Bytes> entries, bool endMarker = true) {
  Bytes a;
  for (const Bytes& e : entries) a.insert(a.end(), e.begin(), e.end());
  if (endMarker) a.push_back(0);
  return a;
}

// A Windows program of two sections ending at 0x800, as its PE headers say: code and
// data without a method id, a program any LHA reader may search from its first byte.
inline Bytes PeProgram() {
  Bytes p(0x800, 0);
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) p[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  p[0] = 'M';
  p[1] = 'Z';
  put(0x3C, 0x80, 4);
  p[0x80] = 'P';
  p[0x81] = 'E';
  put(0x84, 0x8664, 2);  // machine
  put(0x86, 2, 2);       // sections
  put(0x94, 0xF0, 2);    // optional header size
  const size_t table = 0x84 + 20 + 0xF0;
  const uint32_t sections[2][2] = {{0x200, 0x400}, {0x600, 0x200}};  // raw offset, raw size
  for (size_t i = 0; i < 2; ++i) {
    put(table + i * 40 + 16, sections[i][1], 4);
    put(table + i * 40 + 20, sections[i][0], 4);
  }
  std::fill(p.begin() + 0x200, p.begin() + 0x600, 0x90);
  for (size_t i = 0x600; i < 0x800; ++i) p[i] = static_cast<uint8_t>(i * 7);
  return p;
}

// What some tools keep between their program's image and the archive: settings and a
// banner, no header among them.
inline Bytes ToolDataAfterImage() {
  Bytes d = ToBytes("\x01SFX\r\n[Setup]\r\nTitle=Unpack me\r\nFolder=C:\\Temp\r\nRun=setup.exe\r\n");
  for (int i = 0; i < 300; ++i) d.push_back(static_cast<uint8_t>(0xA5 ^ i));
  return d;
}

}  // namespace codec_test
