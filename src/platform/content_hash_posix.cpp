#include <openssl/evp.h>

#include "platform/content_hash.h"
#include "platform/exception.h"

namespace tovik {

Sha256Digest Sha256(std::string_view bytes) {
  Sha256Digest digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 ||
      size != digest.size()) {
    throw Exception("SHA-256 could not be computed");
  }
  return digest;
}

}  // namespace tovik
