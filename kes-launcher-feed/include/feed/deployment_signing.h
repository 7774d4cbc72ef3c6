#pragma once
// Values fixed by the deployment that the signed feeds rely on: what the maker's publishing side
// signs with. Hosts and addresses live in model/deployment_addresses.h. Each value has exactly one
// home.

#include <string_view>

namespace tolvane::feed {

// The four ASCII characters that open every signed message: tag, line feed, then the document.
inline constexpr std::string_view kSigningTag = "KSM1";

// The built-in catalog and channel key: base64 of an uncompressed P-256 point (65 bytes). Only the
// public half exists in this tree; the private half stays with the release-signing machine.
inline constexpr std::string_view kBuiltinCatalogKeyText =
    "BFTheFLbJ9thYx1LAXkJeOft1tJkIOefoOWH95uJ3+N+EjSm7MyqExDVqxauzLUCrc5J44p7MTtuztAx+G3UqDc=";

// Its key id: the first 16 characters of the lower-case SHA-256 hex of the key text.
inline constexpr std::string_view kBuiltinCatalogKeyId = "e873e53ff43b7ec5";

}  // namespace tolvane::feed
