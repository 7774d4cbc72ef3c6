#pragma once
// The two signature checks under verify_detached_signature, over raw messages and raw keys.
// Internal to the feed library; public only so that they can be tested against known vectors.

#include <string_view>

namespace tolvane::feed::detail {

// Strict Ed25519 (RFC 8032): a 32-byte canonical key encoding, a 64-byte signature R‖s with s
// below the group order, neither R nor the key of small order, and the equation over the message.
bool verify_ed25519(std::string_view message, std::string_view signature, std::string_view key);

// ECDSA P-256 over the SHA-256 of the message: a SEC 1 point (33-byte compressed or 65-byte
// uncompressed, on the curve), a 64-byte signature r‖s (big-endian) with r and s in 1 to n−1.
bool verify_p256_raw(std::string_view message, std::string_view signature, std::string_view point);

// True when 32 bytes are the encoding of a point of the Ed25519 curve (RFC 8032 decoding: y below
// p, a square root for x, and no odd x of 0). Points of small order count as points.
bool is_ed25519_point(std::string_view key);

}  // namespace tolvane::feed::detail
