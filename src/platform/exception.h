// The root of every error the tools raise, and the platform's own errors.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace tovik {

// Every layer derives its exception classes from this one; each carries one
// message text, which is what the user is shown.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A file that does not exist or cannot be opened.
class EFOpenError : public Exception {
  using Exception::Exception;
};

// A file that exists but is a FIFO, socket or device, which is never read:
// the open of a FIFO waits for a writer, the read of a device may never end.
class ENotRegularFile : public EFOpenError {
 public:
  explicit ENotRegularFile(const std::string& path)
      : EFOpenError(path + " is not a regular file") {}
};

// A failed read or write on a file or on the console.
class EInOutError : public Exception {
  using Exception::Exception;
};

// A stream that ends before the bytes asked for.
class EReadError : public Exception {
  using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception {
 public:
  using Exception::Exception;
  // "List index out of bounds (index)": a 0-based index, -1 for one below 0.
  static EListError OutOfBounds(std::int64_t index) {
    return EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
};

}  // namespace tovik
