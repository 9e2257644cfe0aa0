// SPDX-License-Identifier: MIT
#include "compose/metadata/bmff_metadata.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace ornalume {

namespace {

// Cap on the "meta" box body held in memory: 16 << 20 bytes (16 MiB). A larger "meta" box ends the
// read with the result empty: no EXIF, no XMP and no size.
constexpr uint64_t kLargestMetaBox = 16u << 20;
// Cap on one item's bytes, summed over all its extents: 4 << 20 bytes (4 MiB). itemData refuses
// any item that would grow past it.
constexpr uint64_t kLargestItem = 4u << 20;

// A bounds-checked big-endian cursor over bytes in memory.
class Cursor {
 public:
  // The span is only viewed, so the bytes must outlive the cursor and every span or string_view it
  // hands out.
  explicit Cursor(std::span<const uint8_t> data) : data_(data) {}
  // Ok turns false at the first short read and stays false; every read after that returns zero or
  // empty.
  bool Ok() const { return ok_; }
  size_t Left() const { return data_.size() - pos_; }
  size_t Pos() const { return pos_; }
  // Reads `bytes` bytes big-endian. For example, 0x01 0x02 with bytes 2 gives 258. Zero bytes
  // reads nothing and returns 0 with Ok unchanged, which the iloc reader relies on for absent
  // fields.
  uint64_t Uint(size_t bytes) {
    if (bytes > 8 || Left() < bytes) {
      ok_ = false;
      // Parking at the end makes Left() zero, so loops bounded by Left() stop as well.
      pos_ = data_.size();
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
      v = (v << 8) | data_[pos_ + i];
    pos_ += bytes;
    return v;
  }
  uint32_t U32() { return static_cast<uint32_t>(Uint(4)); }
  uint16_t U16() { return static_cast<uint16_t>(Uint(2)); }
  uint8_t U8() { return static_cast<uint8_t>(Uint(1)); }
  std::string_view FourCc() {
    if (Left() < 4) {
      ok_ = false;
      pos_ = data_.size();
      return {};
    }
    const std::string_view s(reinterpret_cast<const char*>(data_.data() + pos_), 4);
    pos_ += 4;
    return s;
  }
  // Collects bytes up to a NUL and steps past it. If the data runs out first, it returns what was
  // there and leaves Ok untouched.
  std::string CString() {
    std::string s;
    while (pos_ < data_.size() && data_[pos_] != 0)
      s.push_back(static_cast<char>(data_[pos_++]));
    if (pos_ < data_.size())
      ++pos_;
    return s;
  }
  std::span<const uint8_t> Take(size_t n) {
    if (Left() < n) {
      ok_ = false;
      pos_ = data_.size();
      return {};
    }
    const auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Both the type view and the body span point into the buffer the box was listed from.
struct Box {
  std::string_view type;
  std::span<const uint8_t> body;
};

// The boxes in data, in order; stops at the first that does not fit.
std::vector<Box> Children(std::span<const uint8_t> data) {
  std::vector<Box> boxes;
  Cursor c(data);
  // Eight bytes is the smallest header (a 32-bit size plus the type), so a shorter tail is
  // ignored.
  while (c.Left() >= 8) {
    const size_t start = c.Pos();
    uint64_t size = c.U32();
    const std::string_view type = c.FourCc();
    // A size of 1 means a 64-bit size follows the type. A size of 0 means the box runs to the end
    // of data, counted from the box's start.
    if (size == 1)
      size = c.Uint(8);
    else if (size == 0)
      size = data.size() - start;
    // The size counts the header, which is 8 bytes, or 16 with a 64-bit size. A box of size 24
    // with an 8-byte header therefore has a 16-byte body.
    const size_t header = c.Pos() - start;
    // A size smaller than its own header, or a body longer than what remains, ends the listing;
    // the boxes found before it are kept.
    if (!c.Ok() || size < header || size - header > c.Left())
      break;
    boxes.push_back({type, c.Take(static_cast<size_t>(size - header))});
  }
  return boxes;
}

// Returns the first box of that type, pointing into `boxes`; the pointer is valid only while that
// vector lives unchanged.
const Box* Find(const std::vector<Box>& boxes, std::string_view type) {
  for (const Box& b : boxes) {
    if (b.type == type)
      return &b;
  }
  return nullptr;
}

struct Extent {
  uint64_t offset = 0;
  uint64_t length = 0;
};
struct Location {
  int method = 0;  // 0 file offsets, 1 offsets into "idat"
  std::vector<Extent> extents;
};

// Maps item id to location. The header holds a version byte, 3 flag bytes, then 4-bit widths for
// offset, length, base and index. Any width other than 0, 4 or 8 gives an empty map, and a
// repeated id keeps its last entry.
std::map<uint32_t, Location> ReadIloc(std::span<const uint8_t> body) {
  std::map<uint32_t, Location> items;
  Cursor c(body);
  const uint8_t version = c.U8();
  c.Uint(3);
  const uint8_t sizes1 = c.U8();
  const uint8_t sizes2 = c.U8();
  // For example, sizes1 0x44 gives 4-byte offsets and 4-byte lengths, and sizes2 0x00 gives no
  // base offset (Uint(0) reads 0).
  const size_t offsetSize = sizes1 >> 4;
  const size_t lengthSize = sizes1 & 15;
  const size_t baseSize = sizes2 >> 4;
  // The index width counts only in versions 1 and 2; in version 0 those four bits are ignored.
  const size_t indexSize = (version == 1 || version == 2) ? (sizes2 & 15) : 0;
  const auto allowed = [](size_t size) { return size == 0 || size == 4 || size == 8; };
  if (!allowed(offsetSize) || !allowed(lengthSize) || !allowed(baseSize) || !allowed(indexSize))
    return {};
  const size_t extentSize = indexSize + offsetSize + lengthSize;
  // Item count and item ids are 16-bit before version 2 and 32-bit from it on.
  const uint32_t count = version < 2 ? c.U16() : c.U32();
  for (uint32_t i = 0; i < count && c.Ok(); ++i) {
    const uint32_t id = version < 2 ? c.U16() : c.U32();
    Location loc;
    // The construction method is the low 4 bits of a 16-bit field that only versions 1 and 2
    // carry.
    if (version == 1 || version == 2)
      loc.method = c.U16() & 15;
    c.U16();  // data reference index
    const uint64_t base = c.Uint(baseSize);
    const uint16_t extents = c.U16();
    // Extents must be there in full; ones of no bytes at all could only repeat one another.
    if (extents > c.Left() / std::max<size_t>(extentSize, 1) || (extentSize == 0 && extents > 1))
      return {};
    for (uint16_t e = 0; e < extents && c.Ok(); ++e) {
      c.Uint(indexSize);
      const uint64_t offset = c.Uint(offsetSize);
      const uint64_t length = c.Uint(lengthSize);
      // Base plus offset must not wrap past uint64; a wrapping extent rejects the whole table.
      if (offset > UINT64_MAX - base)
        return {};
      loc.extents.push_back({base + offset, length});
    }
    // An item whose entry ran past the end is dropped, and the loop then stops because Ok stays
    // false.
    if (c.Ok())
      items[id] = std::move(loc);
  }
  return items;
}

}  // namespace

// Returns nullopt only when the "ftyp" check fails. Once a HEIF or AVIF brand is seen it returns a
// result, and any later missing or out-of-bounds part just leaves the remaining fields empty.
std::optional<BmffMetadata> ReadBmffMetadata(const ReadAt& read, uint64_t fileSize) {
  // The "ftyp" box with a HEIF or AVIF brand among its major and compatible brands.
  std::array<uint8_t, 8> head{};
  if (fileSize < 16 || !read(0, head.size(), head.data()))
    return std::nullopt;
  const uint64_t ftypSize = Cursor(head).U32();
  // At least 16 bytes (header, major brand and minor version), at most 4096, and inside the file.
  if (std::string_view(reinterpret_cast<const char*>(head.data() + 4), 4) != "ftyp" || ftypSize < 16 ||
      ftypSize > 4096 || ftypSize > fileSize)
    return std::nullopt;
  std::vector<uint8_t> ftyp(static_cast<size_t>(ftypSize));
  if (!read(0, ftyp.size(), ftyp.data()))
    return std::nullopt;
  bool heif = false;
  // The major brand is at 8, the minor version at 12 is skipped, and compatible brands follow from
  // 16 in steps of 4. With ftypSize 24 this visits offsets 8 and 16.
  for (size_t at = 8; at + 4 <= ftyp.size(); at += at == 8 ? 8 : 4) {
    const std::string_view brand(reinterpret_cast<const char*>(ftyp.data() + at), 4);
    for (std::string_view known :
         {"mif1", "msf1", "heic", "heix", "heim", "heis", "hevc", "hevx", "avif", "avis"})
      heif = heif || brand == known;
  }
  if (!heif)
    return std::nullopt;

  BmffMetadata result;
  // The top-level boxes' headers, up to "meta".
  std::vector<uint8_t> meta;
  // Walks the top-level boxes after "ftyp", reading only their headers until "meta".
  uint64_t at = ftypSize;
  while (at + 8 <= fileSize) {
    std::array<uint8_t, 16> header{};
    // Sixteen bytes cover a 64-bit size. Within 16 bytes of the end only 8 are read, so a size of
    // 1 there fails Uint(8) and ends the walk.
    const size_t headerSize = at + 16 <= fileSize ? 16 : 8;
    if (!read(at, headerSize, header.data()))
      return result;
    Cursor c(std::span<const uint8_t>(header.data(), headerSize));
    uint64_t size = c.U32();
    const std::string_view type = c.FourCc();
    size_t skip = 8;
    if (size == 1) {
      size = c.Uint(8);
      skip = 16;
      if (!c.Ok())
        return result;
    } else if (size == 0) {
      size = fileSize - at;
    }
    // This rejects a header claiming fewer bytes than itself and a box past the end. Since size is
    // at least 8, `at` always advances, so the loop ends.
    if (size < skip || size > fileSize - at)
      return result;
    if (type == "meta") {
      if (size - skip > kLargestMetaBox)
        return result;
      meta.resize(static_cast<size_t>(size - skip));
      if (!read(at + skip, meta.size(), meta.data()))
        return result;
      break;
    }
    at += size;
  }
  // "meta" is a full box: its first 4 bytes (version and flags) are skipped before listing
  // children. If no "meta" was found, the buffer is empty and the result stays empty.
  if (meta.size() < 4)
    return result;
  const std::vector<Box> boxes = Children(std::span<const uint8_t>(meta).subspan(4));

  // Without "pitm", primary stays 0. Then only a metadata item that references item 0 counts as
  // describing the primary.
  uint32_t primary = 0;
  if (const Box* pitm = Find(boxes, "pitm")) {
    Cursor c(pitm->body);
    const uint8_t version = c.U8();
    c.Uint(3);
    primary = version == 0 ? c.U16() : c.U32();
  }

  // Items of type "Exif" and XMP ("mime" of type application/rdf+xml).
  std::vector<uint32_t> exifItems;
  std::vector<uint32_t> xmpItems;
  bool primaryIsGrid = false;
  if (const Box* iinf = Find(boxes, "iinf")) {
    Cursor c(iinf->body);
    const uint8_t version = c.U8();
    c.Uint(3);
    // The entry count is 16-bit in version 0 and 32-bit otherwise. It is only skipped; the entries
    // are listed by their box sizes instead.
    c.Uint(version == 0 ? 2 : 4);
    if (c.Ok()) {
      for (const Box& infe : Children(iinf->body.subspan(c.Pos()))) {
        if (infe.type != "infe")
          continue;
        Cursor e(infe.body);
        const uint8_t v = e.U8();
        e.Uint(3);
        // Only entry versions 2 and 3 carry an item type: version 2 has a 16-bit id, version 3 a
        // 32-bit one.
        if (v < 2)
          continue;
        const uint32_t id = v == 2 ? e.U16() : e.U32();
        e.U16();  // protection index
        const std::string_view type = e.FourCc();
        e.CString();  // name
        if (!e.Ok())
          continue;
        // A "mime" entry's content type is a second NUL-terminated string after the name.
        if (id == primary)
          primaryIsGrid = type == "grid";
        if (type == "Exif")
          exifItems.push_back(id);
        else if (type == "mime" && e.CString() == "application/rdf+xml")
          xmpItems.push_back(id);
      }
    }
  }
  // Metadata items describe an image through "cdsc" references; one that describes the primary
  // image wins, else the first.
  std::map<uint32_t, std::vector<uint32_t>> describes;
  if (const Box* iref = Find(boxes, "iref"); iref != nullptr && iref->body.size() >= 4) {
    // A nonzero version byte makes every id in the references 32-bit, otherwise 16-bit.
    const bool wide = iref->body[0] != 0;
    for (const Box& ref : Children(iref->body.subspan(4))) {
      if (ref.type != "cdsc")
        continue;
      Cursor r(ref.body);
      // Each "cdsc" holds a from-id, a 16-bit count, then that many target ids. A repeated from-id
      // appends to its list.
      const uint32_t from = static_cast<uint32_t>(r.Uint(wide ? 4 : 2));
      const uint16_t count = r.U16();
      for (uint16_t i = 0; i < count && r.Ok(); ++i)
        describes[from].push_back(static_cast<uint32_t>(r.Uint(wide ? 4 : 2)));
    }
  }
  // Example: with EXIF items [5, 7], describes[7] = {1} and primary 1, the pick is 7. With no such
  // match it is 5, and an empty list gives nullopt.
  const auto pick = [&](const std::vector<uint32_t>& items) -> std::optional<uint32_t> {
    for (uint32_t id : items) {
      const auto it = describes.find(id);
      if (it != describes.end() &&
          std::find(it->second.begin(), it->second.end(), primary) != it->second.end())
        return id;
    }
    return items.empty() ? std::nullopt : std::optional<uint32_t>(items.front());
  };

  // A missing or malformed "iloc" leaves no locations, so itemData fails for every item.
  const std::map<uint32_t, Location> locations =
      Find(boxes, "iloc") ? ReadIloc(Find(boxes, "iloc")->body) : std::map<uint32_t, Location>{};
  const Box* idat = Find(boxes, "idat");
  // Appends the item's extents to `out` in order. It returns false for an unknown item, a method
  // other than 0 or 1, method 1 without "idat", an extent out of range, or a total past
  // kLargestItem. After a false return `out` may hold part of the item.
  const auto itemData = [&](uint32_t id, std::vector<uint8_t>& out) {
    const auto it = locations.find(id);
    if (it == locations.end() || (it->second.method != 0 && it->second.method != 1) ||
        (it->second.method == 1 && idat == nullptr))
      return false;
    for (const Extent& e : it->second.extents) {
      // Method 0 extents are bounded by the file, method 1 extents by the "idat" body.
      const uint64_t limit = it->second.method == 0 ? fileSize : (idat ? idat->body.size() : 0);
      if (e.offset > limit)
        return false;
      // A length of 0 means up to the limit: offset 100 in a 1000-byte file gives 900 bytes.
      const uint64_t length = e.length == 0 ? limit - e.offset : e.length;
      if (length > limit - e.offset || out.size() + length > kLargestItem)
        return false;
      const size_t start = out.size();
      out.resize(start + static_cast<size_t>(length));
      if (it->second.method == 0) {
        if (!read(e.offset, static_cast<size_t>(length), out.data() + start))
          return false;
      } else {
        std::copy_n(idat->body.begin() + static_cast<std::ptrdiff_t>(e.offset), length, out.begin() + start);
      }
    }
    return true;
  };
  if (const auto id = pick(exifItems)) {
    std::vector<uint8_t> block;
    // The item starts with the offset from its fifth byte to the TIFF header.
    if (itemData(*id, block) && block.size() >= 4) {
      // An offset of 6, for example, skips 4 + 6 = 10 bytes to reach the TIFF header.
      const uint64_t offset = Cursor(block).U32();
      // The offset must leave at least one byte after it, otherwise exif stays empty.
      if (offset < block.size() - 4)
        result.exif.assign(block.begin() + 4 + static_cast<std::ptrdiff_t>(offset), block.end());
    }
  }
  if (const auto id = pick(xmpItems)) {
    // A partly gathered XMP item is cleared rather than kept.
    if (!itemData(*id, result.xmp))
      result.xmp.clear();
  }

  // The primary image's size from its properties: "ispe", with a quarter turn from "irot".
  const Box* iprp = Find(boxes, "iprp");
  if (iprp == nullptr)
    return result;
  const std::vector<Box> properties = Children(iprp->body);
  const Box* ipco = Find(properties, "ipco");
  const Box* ipma = Find(properties, "ipma");
  if (ipco == nullptr || ipma == nullptr)
    return result;
  // Indices in "ipma" are 1-based positions in this list; 0 means no property.
  const std::vector<Box> list = Children(ipco->body);
  Cursor c(ipma->body);
  const uint8_t version = c.U8();
  // Flag bit 0 selects 16-bit associations with a 15-bit index; otherwise they are 8 bits with a
  // 7-bit index. The top bit is dropped in both cases.
  const uint32_t flags = static_cast<uint32_t>(c.Uint(3));
  const uint32_t entries = c.U32();
  int width = 0;
  int height = 0;
  bool turned = false;
  for (uint32_t i = 0; i < entries && c.Ok(); ++i) {
    const uint32_t id = version < 1 ? c.U16() : c.U32();
    const uint8_t count = c.U8();
    for (uint8_t k = 0; k < count && c.Ok(); ++k) {
      const uint32_t index = (flags & 1) != 0 ? (c.U16() & 0x7FFF) : (c.U8() & 0x7F);
      // Only the primary item's associations are used, and a later "ispe" overrides an earlier
      // one.
      if (id != primary || index == 0 || index > list.size())
        continue;
      const Box& p = list[index - 1];
      if (p.type == "ispe") {
        Cursor s(p.body);
        // "ispe" is a full box: version and flags are skipped, then come 32-bit width and height.
        s.U32();
        const uint32_t w = s.U32();
        const uint32_t h = s.U32();
        if (s.Ok() && w > 0 && h > 0 && w <= INT32_MAX && h <= INT32_MAX)
          width = static_cast<int>(w), height = static_cast<int>(h);
      } else if (p.type == "irot" && !p.body.empty()) {
        // Only the low bit is kept because an odd number of quarter turns swaps width and height,
        // while an even number does not.
        turned = (p.body[0] & 1) != 0;
      }
    }
  }
  // A grid's own description gives the size of the picture it puts together (libheif writes its
  // "ispe" as shown, which a reader turning by "irot" would turn twice).
  if (primaryIsGrid) {
    // The grid payload is read as a version byte and a flags byte, two more skipped bytes, then
    // the output width and height: 32-bit when flag bit 0 is set, else 16-bit.
    std::vector<uint8_t> grid;
    // A grid whose description cannot be read yields no size at all, rather than the "ispe" one.
    width = height = 0;
    if (itemData(primary, grid)) {
      Cursor g(grid);
      g.U8();
      const uint8_t gridFlags = g.U8();
      g.U16();
      const size_t field = (gridFlags & 1) != 0 ? 4 : 2;
      const uint64_t w = g.Uint(field);
      const uint64_t h = g.Uint(field);
      if (g.Ok() && w > 0 && h > 0 && w <= INT32_MAX && h <= INT32_MAX)
        width = static_cast<int>(w), height = static_cast<int>(h);
    }
  }
  // Example: "ispe" 4032 x 3024 with an odd "irot" gives width 3024 and height 4032. When no size
  // was found the result keeps 0 x 0.
  if (width > 0) {
    result.width = turned ? height : width;
    result.height = turned ? width : height;
  }
  return result;
}

}  // namespace ornalume
