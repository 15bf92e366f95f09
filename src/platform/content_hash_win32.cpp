// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>

#include "platform/content_hash.h"
#include "platform/exception.h"

namespace tovik {

namespace {

// NTSTATUS codes of zero and above report success or information, and negative ones report errors.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// The provider and the hash object of one computation, closed on every way out.
class THashObjects {
 public:
  // When the hash cannot be created, Close still releases the provider opened just before, because
  // a destructor never runs for a constructor that throws.
  THashObjects() {
    if (!Succeeded(
            ::BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !Succeeded(::BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0))) {
      Close();
      throw Exception("SHA-256 could not be computed");
    }
  }
  ~THashObjects() { Close(); }
  THashObjects(const THashObjects&) = delete;
  THashObjects& operator=(const THashObjects&) = delete;

  BCRYPT_HASH_HANDLE Hash() const { return hash_; }

 private:
  void Close() {
    // The hash is destroyed before its provider is closed, the reverse of the order they were made
    // in.
    if (hash_ != nullptr) ::BCryptDestroyHash(hash_);
    if (algorithm_ != nullptr) ::BCryptCloseAlgorithmProvider(algorithm_, 0);
    hash_ = nullptr;
    algorithm_ = nullptr;
  }

  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace

Sha256Digest Sha256(std::string_view bytes) {
  THashObjects objects;
  // BCryptHashData takes at most a ULONG of bytes a call.
  constexpr std::size_t kChunk = 1u << 30;
  // For 3 GiB of input the loop hashes three chunks of 1 GiB; empty input skips the loop and
  // finishes the hash of no bytes.
  for (std::size_t offset = 0; offset < bytes.size(); offset += kChunk) {
    const auto size = static_cast<ULONG>(std::min(kChunk, bytes.size() - offset));
    auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + offset));
    if (!Succeeded(::BCryptHashData(objects.Hash(), data, size, 0))) {
      throw Exception("SHA-256 could not be computed");
    }
  }
  Sha256Digest digest{};
  if (!Succeeded(::BCryptFinishHash(objects.Hash(), digest.data(), digest.size(), 0))) {
    throw Exception("SHA-256 could not be computed");
  }
  return digest;
}

}  // namespace tovik
