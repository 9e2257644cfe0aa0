// SPDX-License-Identifier: MIT
#include "compose/codec/output_metadata.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <string_view>

#include "compose/codec/exif_orientation.h"
#include "compose/colour_profile.h"
#include "compose/metadata/exiv2_setup.h"

namespace ornalume {

namespace {

constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp2 = 0xE2;
constexpr uint8_t kApp13 = 0xED;
constexpr uint8_t kApp14 = 0xEE;
// The most payload one JPEG segment can carry: its two-byte length counts itself, so 65535 - 2.
constexpr size_t kMaxSegment = 65533;

// Each header is the exact byte prefix with its NULs, which is why the lengths are given
// explicitly; without them the views would end at the first zero.
constexpr std::string_view kExifHeader("Exif\0\0", 6);
constexpr std::string_view kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kExtendedXmpHeader("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr std::string_view kIccHeader("ICC_PROFILE\0", 12);
constexpr std::string_view kMpfHeader("MPF\0", 4);
constexpr std::string_view kPhotoshopHeader("Photoshop 3.0\0", 14);

// A segment matches only with the right marker and at least the header's bytes at its start, so a
// segment shorter than its header never matches.
bool Starts(const JpegSegment& s, uint8_t marker, std::string_view header) {
  return s.marker == marker && s.data.size() >= header.size() &&
         std::equal(header.begin(), header.end(), s.data.begin());
}

template <class Bytes>
std::span<const uint8_t> After(const Bytes& data, size_t skip) {
  // A skip past the end yields an empty span rather than an out-of-range subspan.
  return std::span<const uint8_t>(data.data(), data.size()).subspan(std::min(skip, data.size()));
}

// MM order reads big-endian, II little-endian; e.g. bytes 00 00 00 08 read as 8 big-endian. The
// caller must make sure at+3 is in range.
uint32_t Read32(std::span<const uint8_t> b, size_t at, bool bigEndian) {
  return bigEndian ? uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3]
                   : uint32_t{b[at + 3]} << 24 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 1]} << 8 | b[at];
}

// Whether the EXIF block has a second IFD, which is by definition the thumbnail's.
bool HasThumbnail(std::span<const uint8_t> tiff) {
  if (tiff.size() < 8 || !((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M')))
    return false;
  const bool big = tiff[0] == 'M';
  const uint32_t ifd0 = Read32(tiff, 4, big);
  // The offset must leave room for the two-byte entry count; e.g. a 100-byte block accepts ifd0 up
  // to 98.
  if (ifd0 > tiff.size() - 2)
    return false;
  const uint32_t count =
      big ? uint32_t{tiff[ifd0]} << 8 | tiff[ifd0 + 1] : uint32_t{tiff[ifd0 + 1]} << 8 | tiff[ifd0];
  // Each entry is 12 bytes and the next-IFD offset follows them, e.g. ifd0 8 with 10 entries puts
  // it at 130; 64-bit sums keep a large count from wrapping.
  const uint64_t next = uint64_t{ifd0} + 2 + uint64_t{count} * 12;
  if (next + 4 > tiff.size())
    return false;
  // A nonzero next-IFD offset counts as a thumbnail; what it points at is not checked.
  return Read32(tiff, static_cast<size_t>(next), big) != 0;
}

// Only the top-level property name is judged (EditXmp cuts off indexes and paths), so GPSLatitude
// in the EXIF namespace matches, as does anything under LocationShown.
bool IsLocationProperty(std::string_view ns, std::string_view property) {
  auto in = [property](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), property) != names.end();
  };
  if (ns == "http://ns.adobe.com/exif/1.0/")
    return property.starts_with("GPS");
  if (ns == "http://ns.adobe.com/photoshop/1.0/")
    return in({"City", "State", "Country"});
  if (ns == "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/")
    return in({"Location", "CountryCode", "City", "ProvinceState", "CountryName"});
  if (ns == "http://iptc.org/std/Iptc4xmpExt/2008-02-29/")
    return in({"LocationCreated", "LocationShown"});
  return false;
}

// Every property in these namespaces is dropped when the gain map is, not just selected ones.
bool IsGainMapNamespace(std::string_view ns) {
  return ns == "http://ns.adobe.com/hdr-gain-map/1.0/" ||
         ns == "http://ns.google.com/photos/1.0/container/" ||
         ns == "http://ns.google.com/photos/1.0/container/item/";
}

// IPTC datasets that name a place: content location code and name, city, sub-location,
// province or state, country code and country.
bool IsLocationDataset(uint8_t record, uint8_t dataset) {
  constexpr std::array<uint8_t, 7> kPlaces = {26, 27, 90, 92, 95, 100, 101};
  // Datasets of any other record are kept whatever their number.
  return record == 2 && std::find(kPlaces.begin(), kPlaces.end(), dataset) != kPlaces.end();
}

// First-directory tags of a camera's EXIF that describe a picture's layout and storage (or point
// to other blocks) rather than the photo: the output's own stand in their place.
bool IsPictureStructureTag(uint16_t tag) {
  constexpr std::array<uint16_t, 35> kStructure = {
      0x00FE, 0x00FF, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x010A, 0x0111, 0x0112, 0x0115, 0x0116,
      0x0117, 0x011A, 0x011B, 0x011C, 0x0128, 0x012D, 0x013D, 0x0142, 0x0143, 0x0144, 0x0145, 0x014A,
      0x0152, 0x0153, 0x0201, 0x0202, 0x0211, 0x0212, 0x0213, 0x0214, 0x02BC, 0x83BB, 0x8773};
  return std::find(kStructure.begin(), kStructure.end(), tag) != kStructure.end();
}

void Append(std::vector<uint8_t>& to, std::string_view bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace

// These names are also the only spellings ParseMetadataMode accepts.
const char* MetadataModeName(MetadataMode mode) {
  switch (mode) {
    case MetadataMode::kNoLocation:
      return "no-location";
    case MetadataMode::kNone:
      return "none";
    case MetadataMode::kKeep:
    // An out-of-range value reads as keep.
    default:
      return "keep";
  }
}

bool ParseMetadataMode(std::string_view name, MetadataMode& mode) {
  // Tries each value from 0 to kMetadataModeCount-1, so the enumerators must run from zero without
  // gaps; with no match, mode is left unchanged.
  for (int i = 0; i < kMetadataModeCount; ++i) {
    if (name == MetadataModeName(static_cast<MetadataMode>(i))) {
      mode = static_cast<MetadataMode>(i);
      return true;
    }
  }
  return false;
}

std::vector<uint8_t> EditExif(std::span<const uint8_t> tiff, bool dropLocation) {
  // Empty means failure to every caller; a block under 8 bytes has no TIFF header, and one over a
  // segment's payload could not be written back into one.
  if (tiff.size() < 8 || tiff.size() > kMaxSegment)
    return {};
  try {
    PrepareExiv2();
    Exiv2::ExifData data;
    const Exiv2::ByteOrder order =
        Exiv2::ExifParser::decode(data, tiff.data(), static_cast<uint32_t>(tiff.size()));
    // A block that decodes to no tags is treated the same as one that fails to decode.
    if (order == Exiv2::invalidByteOrder || data.empty())
      return {};
    if (dropLocation) {
      for (auto it = data.begin(); it != data.end();) {
        // Both the GPS tags and the first directory's pointer to them go.
        if (it->groupName() == "GPSInfo" || it->key() == "Exif.Image.GPSTag")
          it = data.erase(it);
        else
          ++it;
      }
    }
    // The thumbnail is removed on every call, which is why BuildOutputMetadata sends blocks with a
    // thumbnail here even when no places are dropped.
    Exiv2::ExifThumb(data).erase();
    const auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // Orientation, where present, becomes 1; a block without the tag gets none added.
    if (orientation != data.end())
      orientation->setValue("1");
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, data);
    // The rewritten block must still fit one APP1 together with the six-byte Exif header.
    if (blob.size() + kExifHeader.size() > kMaxSegment)
      return {};
    return std::vector<uint8_t>(blob.begin(), blob.end());
  } catch (...) {
    // exiv2 throws its own errors and the standard ones for damaged data; either way the block
    // cannot be read.
    return {};
  }
}

std::string EditXmp(std::string_view packet, bool dropLocation, bool dropGainMap) {
  try {
    PrepareExiv2();
    Exiv2::XmpData data;
    // Empty is returned when the packet cannot be parsed, holds no properties, or cannot be
    // written; the caller reads empty as failure.
    if (Exiv2::XmpParser::decode(data, std::string(packet)) != 0 || data.empty())
      return {};
    for (auto it = data.begin(); it != data.end();) {
      const std::string ns = Exiv2::XmpProperties::ns(it->groupName());
      const std::string tag = it->tagName();
      // Cut at the first [ or /, so e.g. LocationShown[1]/Iptc4xmpExt:City is judged as
      // LocationShown.
      const std::string_view property = std::string_view(tag).substr(0, tag.find_first_of("[/"));
      if ((dropLocation && IsLocationProperty(ns, property)) || (dropGainMap && IsGainMapNamespace(ns)))
        it = data.erase(it);
      else
        ++it;
    }
    std::string out;
    // A packet left with no properties after the removals also gives empty.
    if (data.empty() || Exiv2::XmpParser::encode(out, data, Exiv2::XmpParser::useCompactFormat) != 0)
      return {};
    return out;
  } catch (...) {
    return {};
  }
}

// Walks IPTC datasets, each a 0x1C marker, record, number, two-byte length and data, copying all
// but the place datasets; any damage returns empty, so no partly checked list is kept.
std::vector<uint8_t> EditIptc(std::span<const uint8_t> datasets) {
  std::vector<uint8_t> out;
  size_t at = 0;
  while (at < datasets.size()) {
    // Padding after the last dataset is allowed; anything else not starting with the tag marker
    // is damage.
    if (datasets[at] != 0x1C) {
      if (std::all_of(datasets.begin() + static_cast<std::ptrdiff_t>(at), datasets.end(),
                      [](uint8_t b) { return b == 0; }))
        break;
      return {};
    }
    // Five bytes is the smallest dataset head.
    if (datasets.size() - at < 5)
      return {};
    const uint8_t record = datasets[at + 1];
    const uint8_t number = datasets[at + 2];
    size_t head = 5;
    uint64_t size = uint64_t{datasets[at + 3]} << 8 | datasets[at + 4];
    // E.g. length bytes 80 02 say the size follows in two more bytes, making the head seven bytes.
    if (size & 0x8000) {  // an extended dataset: the next bytes give its length
      const size_t lengthBytes = size & 0x7FFF;
      // Zero or more than four length bytes, or fewer bytes left than announced, count as damage.
      if (lengthBytes == 0 || lengthBytes > 4 || datasets.size() - at - 5 < lengthBytes)
        return {};
      size = 0;
      for (size_t i = 0; i < lengthBytes; ++i)
        size = size << 8 | datasets[at + 5 + i];
      head += lengthBytes;
    }
    // Compared against the bytes remaining, so a huge size cannot overflow the end computed next.
    if (size > datasets.size() - at - head)
      return {};
    const size_t end = at + head + static_cast<size_t>(size);
    // Each kept dataset is copied whole, head included, so the output is the input minus the place
    // datasets.
    if (!IsLocationDataset(record, number))
      out.insert(out.end(), datasets.begin() + static_cast<std::ptrdiff_t>(at),
                 datasets.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  return out;
}

// Returns true with the file unchanged when the EXIF is unreadable or empty; false, with why set,
// only when the TIFF itself cannot be opened, rewritten or read back.
bool AddExifToTiff(EncodedBytes& file, std::span<const uint8_t> exif, std::string& why) {
  try {
    PrepareExiv2();
    Exiv2::ExifData source;
    // A block exiv2 cannot read has nothing it could write either; a TIFF has no place to keep
    // it unread, as a JPEG's segment would, so the output goes without it.
    bool readable = exif.size() >= 8 && exif.size() <= kMaxSegment;
    try {
      readable =
          readable && Exiv2::ExifParser::decode(source, exif.data(), static_cast<uint32_t>(exif.size())) !=
                          Exiv2::invalidByteOrder;
    } catch (const Exiv2::AnyError&) {
      readable = false;
    }
    if (!readable || source.empty())
      return true;
    // The encoded TIFF is opened in memory so the source tags can be merged into the EXIF exiv2
    // finds there.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
    if (image.get() == nullptr || image->imageType() != Exiv2::ImageType::tiff) {
      why = "the file cannot be read back";
      return false;
    }
    image->readMetadata();
    Exiv2::ExifData& target = image->exifData();
    for (const Exiv2::Exifdatum& d : source) {
      const bool firstDirectory = d.groupName() == "Image";
      // The pointers to the EXIF and GPS directories are exiv2's to write.
      if ((firstDirectory && (IsPictureStructureTag(d.tag()) || d.tag() == 0x8769 || d.tag() == 0x8825)) ||
          d.groupName() == "Thumbnail" || target.findKey(Exiv2::ExifKey(d.key())) != target.end())
        continue;
      target.add(d);
    }
    // The XMP packet as it was written, not exiv2's rendering of it.
    image->writeXmpFromPacket(true);
    // writeMetadata rewrites the in-memory file; its io is then reopened and read out whole to
    // replace file.
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0) {
      why = "the file cannot be read back";
      return false;
    }
    const size_t size = io.size();
    EncodedBytes written(size);
    const size_t read = size > 0 ? io.read(written.data(), static_cast<long>(size)) : 0;
    io.close();
    // A short or empty read leaves file as it was.
    if (read != size || size == 0) {
      why = "the file cannot be read back";
      return false;
    }
    file.swap(written);
    return true;
  } catch (const std::bad_alloc&) {
    why = "out of memory";
    return false;
  } catch (const std::exception& e) {
    why = std::string("cannot write the EXIF: ") + e.what();
    return false;
  } catch (...) {
    why = "cannot write the EXIF";
    return false;
  }
}

// Walks the 8BIM resources after the Photoshop 3.0 header and returns the data of resource 0x0404;
// a malformed resource or none found gives empty.
std::vector<uint8_t> IptcOfPhotoshopSegment(std::span<const uint8_t> app13) {
  if (app13.size() < kPhotoshopHeader.size() ||
      !std::equal(kPhotoshopHeader.begin(), kPhotoshopHeader.end(), app13.begin()))
    return {};
  size_t at = kPhotoshopHeader.size();
  // Twelve bytes is the least a resource takes: signature, id, the smallest padded name and the
  // size.
  while (app13.size() - at >= 12) {
    if (!std::equal(app13.begin() + static_cast<std::ptrdiff_t>(at),
                    app13.begin() + static_cast<std::ptrdiff_t>(at) + 4, "8BIM"))
      return {};
    const unsigned id = unsigned{app13[at + 4]} << 8 | app13[at + 5];
    // E.g. an empty name takes 2 bytes and a three-letter one 4.
    const size_t nameBytes = (size_t{app13[at + 6]} + 2) & ~size_t{1};  // length byte, name, even
    size_t pos = at + 6 + nameBytes;
    if (app13.size() < pos + 4)
      return {};
    const uint32_t size = Read32(app13, pos, true);
    pos += 4;
    if (size > app13.size() - pos)
      return {};
    if (id == 0x0404)
      return std::vector<uint8_t>(app13.begin() + static_cast<std::ptrdiff_t>(pos),
                                  app13.begin() + static_cast<std::ptrdiff_t>(pos + size));
    // Resource data is padded to even as well, e.g. a 5-byte payload advances 6 bytes.
    at = pos + size + (size & 1);
  }
  return {};
}

// The reverse of IptcOfPhotoshopSegment: the header, then one 8BIM resource with id 0x0404, an
// empty name and a big-endian size, then the datasets padded to even.
std::vector<uint8_t> PhotoshopSegmentOfIptc(std::span<const uint8_t> datasets) {
  const uint32_t size = static_cast<uint32_t>(datasets.size());
  const uint8_t head[] = {'8',
                          'B',
                          'I',
                          'M',
                          0x04,
                          0x04,
                          0,
                          0,
                          static_cast<uint8_t>(size >> 24),
                          static_cast<uint8_t>(size >> 16),
                          static_cast<uint8_t>(size >> 8),
                          static_cast<uint8_t>(size)};
  std::vector<uint8_t> out(kPhotoshopHeader.begin(), kPhotoshopHeader.end());
  out.reserve(out.size() + sizeof head + datasets.size() + 1);
  out.insert(out.end(), std::begin(head), std::end(head));
  out.insert(out.end(), datasets.begin(), datasets.end());
  if (size & 1)
    out.push_back(0);
  return out;
}

std::vector<JpegSegment> IccSegments(std::span<const uint8_t> profile) {
  // 14 bytes of each segment go to the 12-byte ICC header plus the sequence number and the chunk
  // count, leaving 65519 bytes of profile; e.g. a 100000-byte profile makes two chunks.
  constexpr size_t kPerChunk = kMaxSegment - 14;
  const size_t chunks = (profile.size() + kPerChunk - 1) / kPerChunk;
  // An empty profile, or one needing more than the 255 chunks a one-byte count can name, gives no
  // segments.
  if (chunks == 0 || chunks > 255)
    return {};
  std::vector<JpegSegment> out;
  for (size_t i = 0; i < chunks; ++i) {
    JpegSegment s{kApp2, {}};
    Append(s.data, kIccHeader);
    s.data.push_back(static_cast<uint8_t>(i + 1));
    s.data.push_back(static_cast<uint8_t>(chunks));
    const size_t begin = i * kPerChunk;
    const size_t end = std::min(profile.size(), begin + kPerChunk);
    s.data.insert(s.data.end(), profile.begin() + static_cast<std::ptrdiff_t>(begin),
                  profile.begin() + static_cast<std::ptrdiff_t>(end));
    out.push_back(std::move(s));
  }
  return out;
}

OutputMetadata BuildOutputMetadata(const SourceInfo& source, MetadataMode mode) {
  OutputMetadata out;
  // Only kNone stops metadata here; kNoLocation keeps it but filters places.
  const bool keepAny = mode != MetadataMode::kNone;
  const bool dropLocation = mode == MetadataMode::kNoLocation;
  const bool gainMapLeftOut = std::find(source.left_out.begin(), source.left_out.end(),
                                        ExtraPicture::kGainMap) != source.left_out.end();

  // The profile follows the pixels: sRGB's after a conversion, the photo's own while they are in
  // it. A JPEG's own sRGB profile travels with the rest of its metadata as it always did.
  bool replaceIcc = false;
  bool pixelsNeedIcc = false;
  if (source.colour_converted) {
    out.icc = SrgbProfile();
    replaceIcc = pixelsNeedIcc = true;
  } else if (!source.icc_profile.empty()) {
    // A profile ColourTransform can convert to sRGB counts as one the pixels depend on, so it is
    // kept even under kNone.
    pixelsNeedIcc = ColourTransform::ToSrgb(source.icc_profile).has_value();
    if (pixelsNeedIcc || keepAny)
      out.icc = source.icc_profile;
  }

  bool iccWritten = false;
  // The chunks of out.icc go in at most once, where the first ICC segment of the source stood.
  auto writeIcc = [&] {
    if (iccWritten || out.icc.empty())
      return;
    iccWritten = true;
    for (JpegSegment& s : IccSegments(out.icc))
      out.jpeg_segments.push_back(std::move(s));
  };
  // Segment order is kept: each source segment is copied, replaced or dropped where it stands.
  for (const JpegSegment& s : source.segments) {
    if (Starts(s, kApp2, kIccHeader)) {
      if (replaceIcc) {
        writeIcc();  // sRGB's chunks in place of the first of the photo's own
      } else if (keepAny || pixelsNeedIcc) {
        out.jpeg_segments.push_back(s);
        // Records that out.icc's chunks went in this way, so the fallback below does not add them
        // a second time.
        iccWritten = iccWritten || !out.icc.empty();
      }
      continue;
    }
    if (Starts(s, kApp2, kMpfHeader))
      continue;  // its offsets name pictures the output does not hold
    if (Starts(s, kApp14, "Adobe")) {
      out.jpeg_segments.push_back(s);  // how the samples are coded, not metadata
      continue;
    }
    // Under kNone only the ICC and Adobe segments get past this point.
    if (!keepAny)
      continue;
    if (Starts(s, kApp1, kExifHeader)) {
      const std::span<const uint8_t> tiff = After(s.data, kExifHeader.size());
      // A block is rewritten only when places must go or it carries a thumbnail; otherwise it is
      // copied byte for byte.
      if (!dropLocation && !HasThumbnail(tiff)) {
        out.jpeg_segments.push_back(s);
        continue;
      }
      const std::vector<uint8_t> edited = EditExif(tiff, dropLocation);
      if (edited.empty()) {
        // With places to drop, a block exiv2 cannot read is left out, since its GPS tags could not
        // be removed.
        if (!dropLocation)
          out.jpeg_segments.push_back(s);  // unreadable to exiv2: kept as it came
        continue;
      }
      JpegSegment app1{kApp1, {}};
      Append(app1.data, kExifHeader);
      app1.data.insert(app1.data.end(), edited.begin(), edited.end());
      out.jpeg_segments.push_back(std::move(app1));
      continue;
    }
    if (Starts(s, kApp1, kXmpHeader)) {
      const std::span<const uint8_t> packet = After(s.data, kXmpHeader.size());
      const std::string_view text(reinterpret_cast<const char*>(packet.data()), packet.size());
      // A plain text search decides whether exiv2 has to parse the packet to remove the gain map.
      const bool dropGainMap = gainMapLeftOut && text.find("hdr-gain-map") != std::string_view::npos;
      if (!dropLocation && !dropGainMap) {
        out.jpeg_segments.push_back(s);
        continue;
      }
      const std::string edited = EditXmp(text, dropLocation, dropGainMap);
      // An edited packet too large for one segment is left out.
      if (edited.empty() || edited.size() + kXmpHeader.size() > kMaxSegment) {
        if (!dropLocation && edited.empty())
          out.jpeg_segments.push_back(s);
        continue;
      }
      JpegSegment app1{kApp1, {}};
      Append(app1.data, kXmpHeader);
      Append(app1.data, edited);
      out.jpeg_segments.push_back(std::move(app1));
      continue;
    }
    if (Starts(s, kApp1, kExtendedXmpHeader)) {
      // The continuation of a packet too large for one segment: read only in whole, so it cannot
      // be cleaned of places piece by piece.
      if (!dropLocation)
        out.jpeg_segments.push_back(s);
      continue;
    }
    if (Starts(s, kApp13, kPhotoshopHeader)) {
      if (!dropLocation) {
        out.jpeg_segments.push_back(s);
        continue;
      }
      // Only the IPTC resource is carried: Photoshop keeps copies of EXIF and XMP in others.
      const std::vector<uint8_t> iptc = EditIptc(IptcOfPhotoshopSegment(s.data));
      if (!iptc.empty())
        out.jpeg_segments.push_back({kApp13, PhotoshopSegmentOfIptc(iptc)});
      continue;
    }
    out.jpeg_segments.push_back(s);  // comments and other application segments
  }
  // Reached when the source had no ICC segments to replace or copy, yet out.icc must travel with
  // the pixels.
  if (!iccWritten && (replaceIcc || pixelsNeedIcc)) {
    // A source that kept its profile elsewhere (HEIF, PNG, TIFF, WebP): after the EXIF and XMP.
    const auto afterApp1 = std::find_if(out.jpeg_segments.begin(), out.jpeg_segments.end(),
                                        [](const JpegSegment& s) { return s.marker != kApp1; });
    // The first non-APP1 segment marks the spot, e.g. with EXIF, XMP and a comment the chunks go
    // before the comment; a list that starts with another marker gets them first.
    const size_t at = static_cast<size_t>(afterApp1 - out.jpeg_segments.begin());
    std::vector<JpegSegment> icc = IccSegments(out.icc);
    out.jpeg_segments.insert(out.jpeg_segments.begin() + static_cast<std::ptrdiff_t>(at), icc.begin(),
                             icc.end());
  }
  // The same choice as plain blocks, for outputs that keep them in their own places.
  for (const JpegSegment& s : out.jpeg_segments) {
    if (out.exif.empty() && Starts(s, kApp1, kExifHeader)) {
      std::vector<uint8_t> app1 = s.data;
      // Only this copy is set to normal orientation; the JPEG segment keeps its own value.
      SetExifOrientationToNormal(app1);
      out.exif.assign(app1.begin() + static_cast<std::ptrdiff_t>(kExifHeader.size()), app1.end());
    } else if (out.xmp.empty() && Starts(s, kApp1, kXmpHeader)) {
      const std::span<const uint8_t> packet = After(s.data, kXmpHeader.size());
      out.xmp.assign(packet.begin(), packet.end());
    } else if (out.iptc.empty() && Starts(s, kApp13, kPhotoshopHeader)) {
      // If this segment yields no IPTC, iptc stays empty and a later Photoshop segment may still
      // fill it.
      out.iptc = IptcOfPhotoshopSegment(s.data);
    }
  }
  return out;
}

}  // namespace ornalume
