/*
 * Converts between bytes and Base64 by packing three bytes into a 24-bit number and cutting it
 * into four 6-bit indices, or the reverse. Encoding pads a short last group with '='; decoding
 * accepts padding only there and throws on anything else irregular. Empty input gives empty output
 * both ways.
 */
#include "orb_utils/utils/collection_extensions.hpp"

#include <stdexcept>

namespace orb_utils {

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of ALPHABET: the character's index there, or -1, so the two must change together.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

[[noreturn]] void malformed() { throw std::invalid_argument("[CollectionExtensions] Text is not valid Base64"); }
}  // namespace

std::string CollectionExtensions::Base64Encode(std::string_view text) {
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= text.size(); i += 3) {
        // Going through uint8_t stops bytes above 127 from sign-extending over their neighbours.
        // "Man" packs to 0x4D616E, giving indices 19, 22, 5, 46 and "TWFu".
        const uint32_t v = uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8 | uint8_t(text[i + 2]);
        out += ALPHABET[v >> 18 & 63];
        out += ALPHABET[v >> 12 & 63];
        out += ALPHABET[v >> 6 & 63];
        out += ALPHABET[v & 63];
    }
    const size_t rest = text.size() - i;
    // One leftover byte gives two characters and "==", two give three and "=": "M" becomes "TQ==".
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(text[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(text[i + 1])) << 8;
        out += ALPHABET[v >> 18 & 63];
        out += ALPHABET[v >> 12 & 63];
        out += rest == 2 ? ALPHABET[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string CollectionExtensions::Base64Decode(std::string_view base64) {
    if (base64.size() % 4 != 0) malformed();
    std::string out;
    out.reserve(base64.size() / 4 * 3);
    for (size_t i = 0; i < base64.size(); i += 4) {
        const bool last = i + 4 == base64.size();
        int s[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = base64[i + size_t(k)];
            // Elsewhere '=' falls through to sextet, which rejects it.
            if (c == '=' && last && k >= 2) {
                s[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) malformed();  // data after padding
            s[k] = sextet(c);
            if (s[k] < 0) malformed();
        }
        const uint32_t v = uint32_t(s[0]) << 18 | uint32_t(s[1]) << 12 | uint32_t(s[2]) << 6 | uint32_t(s[3]);
        out += char(v >> 16 & 0xff);
        // Each '=' drops one byte: "TQ==" yields only 0x4D.
        if (padding < 2) out += char(v >> 8 & 0xff);
        if (padding < 1) out += char(v & 0xff);
    }
    return out;
}

}  // namespace orb_utils
