// Fixed-width integer names and the status codes returned by the low-level classes.
#pragma once
#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// Result of the file, buffer, pack, scrambler, reader, surface, device, codec and typesetter
// operations. 0 is success; higher-level operations return 1/0 instead.
using StatusCode = int;

namespace status {
inline constexpr StatusCode kOk = 0;
inline constexpr StatusCode kSeekFailed = 1;          // also: pack buffer smaller than the entry (by name)
inline constexpr StatusCode kBadArgument = 2;         // bad argument or range, zero byte count
inline constexpr StatusCode kMissingArgument = 3;     // null buffer or argument
inline constexpr StatusCode kOutOfMemory = 4;
inline constexpr StatusCode kNoTables = 5;            // no tables or no text
inline constexpr StatusCode kBufferTooSmallById = 6;  // pack buffer smaller than the entry (by id)
inline constexpr StatusCode kNotSupported = 7;        // or no '@' command at the read position
inline constexpr StatusCode kBadRecordSize = 8;
inline constexpr StatusCode kNoDirectory = 9;
inline constexpr StatusCode kBadScrambleHeader = 10;
inline constexpr StatusCode kOutputTooSmall = 11;
inline constexpr StatusCode kNotOpen = 12;
inline constexpr StatusCode kOpenFailed = 13;         // or pack entry not found, or no path stored
inline constexpr StatusCode kIoFailed = 14;           // read or write failed (a short read too)
inline constexpr StatusCode kNoBuffer = 15;
inline constexpr StatusCode kEndOfData = 16;
inline constexpr StatusCode kWrongPackMode = 17;
inline constexpr StatusCode kAllEntriesWritten = 18;
inline constexpr StatusCode kNoSurface = 19;
inline constexpr StatusCode kBadState = 20;
inline constexpr StatusCode kNoWindowDc = 21;
inline constexpr StatusCode kNoDc = 23;
inline constexpr StatusCode kDibFailed = 24;
inline constexpr StatusCode kNotFound = 25;
inline constexpr StatusCode kNoPixels = 26;
inline constexpr StatusCode kUnsupportedPixelType = 27;
inline constexpr StatusCode kEmptyRect = 28;
inline constexpr StatusCode kClippedAway = 29;
inline constexpr StatusCode kNotBmp = 30;
inline constexpr StatusCode kBadBmpDepth = 31;
inline constexpr StatusCode kPngFailed = 32;
}  // namespace status

// Shift-JIS (code page 932) lead bytes: 0x81-0x9F and 0xE0-0xFF start a two-byte character.
constexpr bool is_sjis_lead(u8 b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }
