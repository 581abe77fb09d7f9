/*
 * Turns status codes into readable text for messages and test output: a switch maps a code to the
 * spelling of its enumerator, and the stream printer adds the number to that name.
 */
#include "core/types.h"

#include <ostream>

// Returns a string literal, so the pointer is never null, stays valid for the whole run and must
// not be freed. The switch has no default label, which lets compilers warn when an enumerator has
// no case here.
const char* status_name(StatusCode code) {
  switch (code) {
    case StatusCode::kOk: return "kOk";
    case StatusCode::kSeekFailed: return "kSeekFailed";
    case StatusCode::kBadArgument: return "kBadArgument";
    case StatusCode::kMissingArgument: return "kMissingArgument";
    case StatusCode::kOutOfMemory: return "kOutOfMemory";
    case StatusCode::kNoTables: return "kNoTables";
    case StatusCode::kBufferTooSmallById: return "kBufferTooSmallById";
    case StatusCode::kNotSupported: return "kNotSupported";
    case StatusCode::kBadRecordSize: return "kBadRecordSize";
    case StatusCode::kNoDirectory: return "kNoDirectory";
    case StatusCode::kBadScrambleHeader: return "kBadScrambleHeader";
    case StatusCode::kOutputTooSmall: return "kOutputTooSmall";
    case StatusCode::kNotOpen: return "kNotOpen";
    case StatusCode::kOpenFailed: return "kOpenFailed";
    case StatusCode::kIoFailed: return "kIoFailed";
    case StatusCode::kNoBuffer: return "kNoBuffer";
    case StatusCode::kEndOfData: return "kEndOfData";
    case StatusCode::kWrongPackMode: return "kWrongPackMode";
    case StatusCode::kAllEntriesWritten: return "kAllEntriesWritten";
    case StatusCode::kNoSurface: return "kNoSurface";
    case StatusCode::kBadState: return "kBadState";
    case StatusCode::kNoWindowDc: return "kNoWindowDc";
    case StatusCode::kNoDc: return "kNoDc";
    case StatusCode::kDibFailed: return "kDibFailed";
    case StatusCode::kNotFound: return "kNotFound";
    case StatusCode::kNoPixels: return "kNoPixels";
    case StatusCode::kUnsupportedPixelType: return "kUnsupportedPixelType";
    case StatusCode::kEmptyRect: return "kEmptyRect";
    case StatusCode::kClippedAway: return "kClippedAway";
    case StatusCode::kNotBmp: return "kNotBmp";
    case StatusCode::kBadBmpDepth: return "kBadBmpDepth";
    case StatusCode::kPngFailed: return "kPngFailed";
  }
  // Reached by a value that matches no case, such as an integer cast to the enum; without this
  // return the function would run off its end.
  return "unknown status";
}

// GoogleTest looks up this name and signature to print a value in a failed assertion. The number
// tells apart codes that share the fallback text. The stream pointer must not be null.
void PrintTo(StatusCode code, std::ostream* out) {
  *out << status_name(code) << " (" << status_number(code) << ")";
}
