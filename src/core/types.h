// Fixed-width integer names and the status codes returned by the low-level classes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// Result of the file, buffer, pack, scrambler, reader, surface, device, codec and typesetter
// operations. kOk (0) is success; the numbers are the design's and stay as they are. Higher-level
// operations return 1/0 (or bool) instead.
enum class StatusCode : int {
  kOk = 0,
  kSeekFailed = 1,       // also: pack buffer smaller than the entry (by name)
  kBadArgument = 2,      // bad argument or range, zero byte count
  kMissingArgument = 3,  // null buffer or argument
  kOutOfMemory = 4,
  kNoTables = 5,            // no tables or no text
  kBufferTooSmallById = 6,  // pack buffer smaller than the entry (by id)
  kNotSupported = 7,        // or no '@' command at the read position
  kBadRecordSize = 8,
  kNoDirectory = 9,
  kBadScrambleHeader = 10,
  kOutputTooSmall = 11,
  kNotOpen = 12,
  kOpenFailed = 13,  // or pack entry not found, or no path stored
  kIoFailed = 14,    // read or write failed (a short read too)
  kNoBuffer = 15,
  kEndOfData = 16,
  kWrongPackMode = 17,
  kAllEntriesWritten = 18,
  kNoSurface = 19,
  kBadState = 20,
  kNoWindowDc = 21,
  kNoDc = 23,
  kDibFailed = 24,
  kNotFound = 25,
  kNoPixels = 26,
  kUnsupportedPixelType = 27,
  kEmptyRect = 28,
  kClippedAway = 29,
  kNotBmp = 30,
  kBadBmpDepth = 31,
  kPngFailed = 32,
};

// The codes under their short names: status::kOk and so on.
namespace status {
inline constexpr StatusCode kOk = StatusCode::kOk;
inline constexpr StatusCode kSeekFailed = StatusCode::kSeekFailed;
inline constexpr StatusCode kBadArgument = StatusCode::kBadArgument;
inline constexpr StatusCode kMissingArgument = StatusCode::kMissingArgument;
inline constexpr StatusCode kOutOfMemory = StatusCode::kOutOfMemory;
inline constexpr StatusCode kNoTables = StatusCode::kNoTables;
inline constexpr StatusCode kBufferTooSmallById = StatusCode::kBufferTooSmallById;
inline constexpr StatusCode kNotSupported = StatusCode::kNotSupported;
inline constexpr StatusCode kBadRecordSize = StatusCode::kBadRecordSize;
inline constexpr StatusCode kNoDirectory = StatusCode::kNoDirectory;
inline constexpr StatusCode kBadScrambleHeader = StatusCode::kBadScrambleHeader;
inline constexpr StatusCode kOutputTooSmall = StatusCode::kOutputTooSmall;
inline constexpr StatusCode kNotOpen = StatusCode::kNotOpen;
inline constexpr StatusCode kOpenFailed = StatusCode::kOpenFailed;
inline constexpr StatusCode kIoFailed = StatusCode::kIoFailed;
inline constexpr StatusCode kNoBuffer = StatusCode::kNoBuffer;
inline constexpr StatusCode kEndOfData = StatusCode::kEndOfData;
inline constexpr StatusCode kWrongPackMode = StatusCode::kWrongPackMode;
inline constexpr StatusCode kAllEntriesWritten = StatusCode::kAllEntriesWritten;
inline constexpr StatusCode kNoSurface = StatusCode::kNoSurface;
inline constexpr StatusCode kBadState = StatusCode::kBadState;
inline constexpr StatusCode kNoWindowDc = StatusCode::kNoWindowDc;
inline constexpr StatusCode kNoDc = StatusCode::kNoDc;
inline constexpr StatusCode kDibFailed = StatusCode::kDibFailed;
inline constexpr StatusCode kNotFound = StatusCode::kNotFound;
inline constexpr StatusCode kNoPixels = StatusCode::kNoPixels;
inline constexpr StatusCode kUnsupportedPixelType = StatusCode::kUnsupportedPixelType;
inline constexpr StatusCode kEmptyRect = StatusCode::kEmptyRect;
inline constexpr StatusCode kClippedAway = StatusCode::kClippedAway;
inline constexpr StatusCode kNotBmp = StatusCode::kNotBmp;
inline constexpr StatusCode kBadBmpDepth = StatusCode::kBadBmpDepth;
inline constexpr StatusCode kPngFailed = StatusCode::kPngFailed;
}  // namespace status

// The code's name for logs and test messages ("kIoFailed"); "unknown status" for a number that
// is none of them.
const char* status_name(StatusCode code);
// The design's number of a code, for files and traces that record it.
constexpr int status_number(StatusCode code) { return static_cast<int>(code); }
// Test frameworks print a code by its name and number.
void PrintTo(StatusCode code, std::ostream* out);

// Shift-JIS (code page 932) lead bytes: 0x81-0x9F and 0xE0-0xFF start a two-byte character.
constexpr bool is_sjis_lead(u8 b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }
