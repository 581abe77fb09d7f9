// Code page 932 (Shift-JIS as Microsoft defines it) and the text comparisons the engine uses.
// Every engine string is CP932 bytes; conversion happens only at the platform's edges.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// CP932 -> UTF-8 with Microsoft's table (81 60 is U+FF5E, the NEC and IBM extensions included).
// A byte sequence with no mapping, or a lone lead byte at the end, becomes U+FFFD.
std::string cp932_to_utf8(std::string_view cp932);
// UTF-8 -> CP932; a character with no CP932 form becomes '?'.
std::string utf8_to_cp932(std::string_view utf8);

// Comparison without regard to case: ASCII letters fold only where they stand as single-byte
// characters; the second byte of a two-byte character is compared as it is (83 41 != 83 61).
// Negative, 0 or positive like strcmp. A null argument orders before any text.
int compare_nocase(const char* a, const char* b);
int compare_nocase_n(const char* a, const char* b, std::size_t n);  // at most n bytes
bool equal_nocase(std::string_view a, std::string_view b);

}  // namespace plat
